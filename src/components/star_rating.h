#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one reading of a fund rating as stars, shared by the detail windows and the list pages: the
// value is cut to whole stars and held within 0..5, so any figure the service sends has a text
// (count), or, where a list shows a rating outside 0..5 as no stars, refused (exact_count).
namespace star_rating {

// Whole stars of a rating: truncated toward zero, then clamped to 0..5. No value, or a value that
// is not finite: 0.
int count(std::optional<double> rating);

// Whole stars of a rating that lies within 0..5 once truncated toward zero; nothing for any other
// value (below 0, above 5, not finite, none), for the lists that show such a rating as no stars.
std::optional<int> exact_count(std::optional<double> rating);

// Five star signs, the first `stars` (clamped to 0..5) filled: 3 gives "★★★☆☆".
QString text(int stars);

// The six texts for 0..5 stars, in order.
const QStringList &texts();

} // namespace star_rating
