#pragma once

#include <QString>

#include <cmath>

// Arithmetic the sample data and the routes share: rounding to the decimals the service sends, and
// a stable hash of a text, so every reply is the same on every run.
namespace sample_math {

inline double round_to(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

inline double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// FNV-1a over the UTF-16 units of `text`, started from `salt`.
inline quint32 hash_text(const QString &text, quint32 salt)
{
    quint32 h = 2166136261u ^ salt;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

} // namespace sample_math
