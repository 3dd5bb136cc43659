#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

// Display text of a JSON value: text unchanged; integer as its digits; a floating value in its
// shortest round-trip form keeping ".0" for whole values, in exponent form below 1e-4 and from
// 1e16 ("1e-05", "1e+16"); true/false as "True"/"False"; null as "None". An object or a list has
// no display text: it reads "--", never its JSON (a figure of the wrong kind shows no more than that).
QString json_text(const nlohmann::ordered_json &value);

// The text of member `key` of `object`; "None" when `object` is not an object or lacks the key.
QString json_text(const nlohmann::ordered_json &object, const char *key);

// Text of a floating value by the rule above (used by json_text; handy for computed values).
QString float_text(double value);
