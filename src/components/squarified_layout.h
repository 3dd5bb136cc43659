#pragma once

#include <QRectF>
#include <optional>
#include <span>
#include <vector>

// The squarified treemap layout (Bruls, Huizing and van Wijk), shared by the ledger's asset maps
// and the fund map. Pure geometry: no widget, no painting.
namespace treemap {

// Lays `weights` out in `area`, in input order (rows are filled in the order given, never
// sorted). Result i is the rectangle of weight i; its area is proportional to the weight. A
// weight that is not positive, or not a finite number, gets no block: a null QRectF. Weights of any
// magnitude up to the largest finite double are laid out (their sum need not be finite).
//
// With `min_area` > 0 every block gets at least that many square pixels: blocks below it are
// raised to it and the others shrink in proportion, so the blocks still fill `area` exactly and
// every block stays inside it. When the blocks cannot all get `min_area` (their count times
// `min_area` exceeds the area) the floor is lowered to what the area holds: every block gets the
// same share of it. The result is one rectangle per weight whenever `area` is not empty and some
// weight counts; otherwise it is empty (std::nullopt) and the caller chooses another layout.
std::optional<std::vector<QRectF>> squarified_layout(std::span<const double> weights, const QRectF &area,
                                                     double min_area = 0);

// The areas the blocks get: each positive finite weight's share of `total_area`, with the floor
// of `min_area` applied (and lowered) as above; 0 for a weight that gets no block. Empty when
// `total_area` is not a positive number or no weight counts.
std::optional<std::vector<double>> fitted_areas(std::span<const double> weights, double total_area,
                                                double min_area = 0);

// Lays out areas (square pixels, all positive, summing to the rectangle's area) in order.
std::vector<QRectF> squarify_areas(std::span<const double> areas, const QRectF &area);

} // namespace treemap
