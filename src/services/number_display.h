#pragma once

#include <QString>

namespace services {

// The display text of a number a page computed or a record holds: its shortest round-trip form,
// keeping ".0" for whole values, in exponent form below 1e-4 and from 1e16 ("1e-05", "1e+16"),
// as every figure read from the service is shown.
QString number_display(double value);

} // namespace services
