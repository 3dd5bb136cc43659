/*
 * Turns weights into rectangles in two steps: `fitted_areas` converts them into square pixels,
 * raising small shares to the floor, and `squarify_areas` cuts the rectangle into rows of those
 * areas. Indexes stay aligned from input to result, so a skipped entry holds 0 after the first
 * step and a null rectangle after the second. The second step relies on the areas adding up to the
 * rectangle's area, which `squarified_layout` arranges by passing width times height as the total.
 */
#include "components/squarified_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace treemap {

namespace {

bool counts(double weight)
{
    return std::isfinite(weight) && weight > 0;
}

// The worst aspect ratio of a row of areas with the given sum, smallest and largest area, laid
// along a side of length `side`.
double worst_ratio(double sum, double smallest, double largest, double side)
{
    // The row is `sum / side` thick. With areas 4 and 8 along a side of 4 it is 3 thick, the
    // smaller block is 4/3 long, and the result is max(16*8/144, 144/(16*4)) = 2.25.
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

} // namespace

std::optional<std::vector<double>> fitted_areas(std::span<const double> given, double total_area,
                                                double min_area)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(total_area > 0) || !std::isfinite(total_area))
        return std::nullopt;
    // Weights whose sum passes the largest double are taken as shares of the largest weight.
    double largest_weight = 0;
    double given_sum = 0;
    for (const double weight : given) {
        if (counts(weight)) {
            largest_weight = std::max(largest_weight, weight);
            given_sum += weight;
        }
    }
    // Two weights of 1e308 add up to infinity; divided by the largest weight both become 1, and
    // their sum is finite again. Proportions are kept either way.
    const double scale = std::isfinite(given_sum) ? 1.0 : largest_weight;
    std::vector<double> weights(given.begin(), given.end());
    for (double &weight : weights)
        weight = counts(weight) ? weight / scale : 0.0;
    std::vector<double> areas(weights.size(), 0.0);
    std::vector<bool> floored(weights.size(), false);
    std::size_t count = 0;
    double weight_sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Tests the given weight, not the scaled one: a tiny weight may have been scaled down to 0
        // and must still be counted.
        if (counts(given[i])) {
            ++count;
            weight_sum += weights[i];
        }
    }
    if (count == 0 || !std::isfinite(weight_sum))
        return std::nullopt;
    min_area = std::max(0.0, min_area);
    if (static_cast<double>(count) * min_area > total_area)
        return std::nullopt;

    // Blocks below the floor get exactly the floor; the rest share what is left in proportion to
    // their weights. Raising one block can push another below the floor, so repeat until none is.
    double free_area = total_area;
    double free_weight = weight_sum;
    for (;;) {
        bool changed = false;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (!counts(given[i]) || floored[i])
                continue;
            // Example with area 100, floor 20 and weights 10, 20, 70: the first share is 10, so it
            // is floored, leaving area 80 and weight 90. The second is now 20/90*80 = 17.8 and is
            // floored as well, leaving 60 and 70. The third gets 60.
            const double share = weights[i] / free_weight * free_area;
            if (share < min_area) {
                floored[i] = true;
                free_area -= min_area;
                free_weight -= weights[i];
                changed = true;
            }
        }
        // Each further pass needs a newly floored block, so the loop ends after at most one pass
        // more than there are blocks.
        if (!changed)
            break;
    }
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (!counts(given[i]))
            continue;
        areas[i] = floored[i] ? min_area : weights[i] / free_weight * free_area;
    }
    return areas;
}

std::vector<QRectF> squarify_areas(std::span<const double> areas, const QRectF &area)
{
    std::vector<QRectF> rects(areas.size());
    // x, y, w and h describe the part still free; each finished row is cut off its left or top
    // edge.
    double x = area.x();
    double y = area.y();
    double w = area.width();
    double h = area.height();
    const double right = area.x() + area.width();
    const double bottom = area.y() + area.height();

    std::size_t i = 0;
    while (i < areas.size()) {
        if (!(areas[i] > 0)) {
            ++i;
            continue;
        }
        // Rows run along the shorter side of the free part, which keeps the blocks closer to
        // squares.
        const double side = std::min(w, h);
        if (!(side > 0))
            break;
        // Grow the row while its worst aspect ratio improves.
        double sum = 0;
        double smallest = std::numeric_limits<double>::infinity();
        double largest = 0;
        double worst = std::numeric_limits<double>::infinity();
        std::size_t end = i;
        while (end < areas.size()) {
            const double a = areas[end];
            if (!(a > 0)) {
                ++end;
                continue;
            }
            const double next_sum = sum + a;
            const double next_smallest = std::min(smallest, a);
            const double next_largest = std::max(largest, a);
            const double next_worst = worst_ratio(next_sum, next_smallest, next_largest, side);
            // An equal ratio still joins the row. In an 8 by 4 rectangle with areas 8, 8, 16, the
            // first block gives 2, the second keeps 2, and the third would give 8, so the row
            // closes with two blocks of 4 by 2 and leaves a 4 by 4 square.
            if (sum > 0 && next_worst > worst)
                break;
            sum = next_sum;
            smallest = next_smallest;
            largest = next_largest;
            worst = next_worst;
            ++end;
        }
        // The last row takes all the remaining thickness instead of `sum / side`, so rounding
        // leaves no strip uncovered.
        const bool last_row = end >= areas.size();
        if (w >= h) {
            // A column at the left, stacked top to bottom.
            double column = last_row ? w : std::min(w, sum / h);
            double top = y;
            // `last` ends up one past the row's last positive area. That block takes whatever
            // length remains, so rounding errors do not open a gap at the end; a trailing zero
            // must not be mistaken for it.
            std::size_t last = end;
            while (last > i && !(areas[last - 1] > 0))
                --last;
            for (std::size_t k = i; k < end; ++k) {
                if (!(areas[k] > 0))
                    continue;
                const double item = k + 1 == last ? bottom - top : areas[k] / sum * h;
                rects[k] = QRectF(x, top, std::min(column, right - x), std::max(0.0, item));
                top += item;
            }
            x += column;
            w = std::max(0.0, right - x);
        } else {
            // A row at the top, laid left to right.
            double row = last_row ? h : std::min(h, sum / w);
            double left = x;
            std::size_t last = end;
            while (last > i && !(areas[last - 1] > 0))
                --last;
            for (std::size_t k = i; k < end; ++k) {
                if (!(areas[k] > 0))
                    continue;
                const double item = k + 1 == last ? right - left : areas[k] / sum * w;
                rects[k] = QRectF(left, y, std::max(0.0, item), std::min(row, bottom - y));
                left += item;
            }
            y += row;
            h = std::max(0.0, bottom - y);
        }
        i = end;
    }
    return rects;
}

std::optional<std::vector<QRectF>> squarified_layout(std::span<const double> weights, const QRectF &area,
                                                     double min_area)
{
    if (!(area.width() > 0) || !(area.height() > 0))
        return std::nullopt;
    const auto areas = fitted_areas(weights, area.width() * area.height(), min_area);
    if (!areas)
        return std::nullopt;
    return squarify_areas(*areas, area);
}

} // namespace treemap
