#pragma once

#include <QByteArray>

// Reply bodies in tests are written with single quotes, so they read without escapes; q() turns
// them into the double quotes of JSON ("{'code':200}" gives {"code":200}).
inline QByteArray q(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
