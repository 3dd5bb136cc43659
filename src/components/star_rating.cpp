/*
 * Cuts ratings to whole stars and renders them as text; `count` pulls outliers into range where
 * `exact_count` refuses them.
 */
#include "components/star_rating.h"

#include <algorithm>
#include <cmath>

namespace star_rating {

int count(std::optional<double> rating)
{
    if (!rating || !std::isfinite(*rating))
        return 0;
    // Clamped while still a double, since converting a huge value to int is undefined.
    return static_cast<int>(std::clamp(std::trunc(*rating), 0.0, 5.0));
}

std::optional<int> exact_count(std::optional<double> rating)
{
    if (!rating || !std::isfinite(*rating))
        return std::nullopt;
    const double stars = std::trunc(*rating);
    // Tested after truncation, so 5.9 gives 5 and -0.4 gives 0.
    if (stars < 0.0 || stars > 5.0)
        return std::nullopt;
    return static_cast<int>(stars);
}

QString text(int stars)
{
    return texts().at(std::clamp(stars, 0, 5));
}

const QStringList &texts()
{
    static const QStringList all = [] {
        QStringList list;
        for (int stars = 0; stars <= 5; ++stars)
            list.append(QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606)));
        return list;
    }();
    return all;
}

} // namespace star_rating
