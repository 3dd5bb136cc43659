#pragma once

#include <QString>

// The pass phrase from which the remembered password's key is derived (with each row's salt).
// It is made once per installation: a random 12-character text kept in
// <home>/zodururoze/config/remember.key, readable and writable by its owner only.
class RememberPassPhrase
{
public:
    RememberPassPhrase() = delete;

    static constexpr int LENGTH = 12;

    // The stored pass phrase. With `create`, a missing or malformed file is replaced by a new
    // random one. Returns a null text when none is available (no file and `create` false, or the
    // file cannot be read or written).
    static QString load(bool create);

    // Where the pass phrase is kept.
    static QString file_path();
};
