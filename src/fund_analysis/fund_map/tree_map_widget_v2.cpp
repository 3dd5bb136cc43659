#include "fund_analysis/fund_map/tree_map_widget_v2.h"

#include "components/squarified_layout.h"
#include "components/trend_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

constexpr double min_company_area = 2000;
constexpr double min_company_side = 20;
constexpr double title_height = 18;
constexpr double min_fund_area_width = 30;
constexpr double min_fund_area_height = 20;
constexpr double min_fund_area = 200;
constexpr double min_fund_side = 5;
// A fund's drawn rectangle keeps this much each way where its cell has room for it, however the
// gap has to shrink for that.
constexpr double drawn_fund_side = 6;

// `a` + `b`, held at the largest finite double: sizes of 1e308 add up to a finite total.
double finite_sum(double a, double b)
{
    const double sum = a + b;
    return std::isfinite(sum) ? sum : std::numeric_limits<double>::max();
}

// The fund's side inside its cell [start, start + extent]: inset by `gap` where that leaves more
// than `min_fund_side` pixels; else the gap shrinks so that the fund keeps `drawn_fund_side` pixels,
// centred, or the whole cell where the cell is smaller than that. A fund never leaves its cell, so
// funds never overlap and each is found under the pointer within its own cell.
void fund_span(double start, double extent, double gap, double &pos, double &size)
{
    extent = std::max(0.0, extent);
    if (extent - 2 * gap > min_fund_side) {
        pos = start + gap;
        size = extent - 2 * gap;
        return;
    }
    size = std::min(extent, std::max(extent - 2 * gap, drawn_fund_side));
    pos = start + (extent - size) / 2;
}

// The thinnest side among the cells of the weights that count (positive and finite).
double thinnest_cell(std::span<const double> weights, const std::vector<QRectF> &cells)
{
    double thinnest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < cells.size() && i < weights.size(); ++i) {
        if (std::isfinite(weights[i]) && weights[i] > 0)
            thinnest = std::min({thinnest, cells[i].width(), cells[i].height()});
    }
    return thinnest;
}

// The squarified cells of `weights` (in their order) in `area`, each at least `min_area` where
// the area holds that. Laid out in the given order, a small cell in a row beside a large one can
// come out as a thin strip; where a cell is thinner than `min_side`, the weights are laid out
// again largest first (as the squarified layout is meant to run), and the layout whose thinnest
// cell is the thicker is taken. This is on purpose: a fund drawn as a sliver a pixel wide can be
// neither read nor hovered, and the cells still come back in the items' order, so the rest of
// the map pairs items and cells by position as before.
std::optional<std::vector<QRectF>> cells_of(std::span<const double> weights, const QRectF &area,
                                            double min_area, double min_side)
{
    auto best = treemap::squarified_layout(weights, area, min_area);
    if (!best)
        return best;
    double best_side = thinnest_cell(weights, *best);
    if (best_side >= min_side)
        return best;
    // Where the minimum areas overflow, every cell has the same area: no order does better.
    std::size_t count = 0;
    for (double w : weights)
        count += std::isfinite(w) && w > 0;
    if (static_cast<double>(count) * min_area >= area.width() * area.height())
        return best;

    std::vector<std::size_t> order(weights.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto weight = [&](std::size_t i) {
        return std::isfinite(weights[i]) && weights[i] > 0 ? weights[i] : 0.0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weight(a) > weight(b); });
    std::vector<double> sorted(weights.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        sorted[k] = weights[order[k]];
    if (const auto largest_first = treemap::squarified_layout(sorted, area, min_area)) {
        std::vector<QRectF> cells(weights.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            cells[order[k]] = (*largest_first)[k];
        const double side = thinnest_cell(weights, cells);
        if (side > best_side) {
            best = std::move(cells);
            best_side = side;
        }
    }
    return best;
}

// `base`.darker(factor) for a positive `factor`, `base`.lighter(-factor) for a negative one. The
// funds of a company take a few dozen shades of one colour: each is worked out once.
QColor shade(const QColor &base, int factor)
{
    static std::unordered_map<quint64, QColor> shades;
    const quint64 key = (quint64(base.rgba()) << 32) | quint32(factor);
    const auto found = shades.find(key);
    if (found != shades.end())
        return found->second;
    const QColor colour = factor > 0 ? base.darker(factor) : base.lighter(-factor);
    if (shades.size() < 4096)
        shades.emplace(key, colour);
    return colour;
}

// Writes one line to the standard output at once (the layout's failure lines).
void print_line(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The block of `rect` inset by `inset` on every side, or, where that leaves less than `min_side`,
// `min_side` (at most the rectangle's own extent) centred in it: a block never leaves its rectangle.
void place(double rx, double ry, double rdx, double rdy, double inset, double min_side, double &x, double &y,
           double &w, double &h)
{
    auto axis = [&](double start, double extent, double &pos, double &size) {
        extent = std::max(0.0, extent);
        if (extent - 2 * inset >= min_side) {
            pos = start + inset;
            size = extent - 2 * inset;
        } else {
            size = std::min(min_side, extent);
            pos = start + (extent - size) / 2;
        }
    };
    axis(rx, rdx, x, w);
    axis(ry, rdy, y, h);
}

// One side of a fund's rectangle: [lo, hi], or where that is shorter than `min_side`, `min_side`
// centred on it; then moved (and cut, never below `min_side`) to lie within [fit_lo, fit_hi]. Where
// that range itself is shorter than `min_side`, `min_side` centred on it.
void fit_span(double lo, double hi, double min_side, double fit_lo, double fit_hi, double &pos, double &size)
{
    const double room = fit_hi - fit_lo;
    if (!(room >= min_side)) {
        size = min_side;
        pos = (fit_lo + fit_hi - size) / 2;
        return;
    }
    size = std::min(std::max(hi - lo, min_side), room);
    pos = std::clamp((lo + hi - size) / 2, fit_lo, fit_hi - size);
}

} // namespace

const QList<QColor> TreemapWidgetV2::COMPANY_COLORS = {
    QColor("#1f77b4"), QColor("#ff7f0e"), QColor("#2ca02c"), QColor("#d62728"),
    QColor("#9467bd"), QColor("#8c564b"), QColor("#e377c2"), QColor("#7f7f7f"),
    QColor("#bcbd22"), QColor("#17becf"), QColor("#aec7e8"), QColor("#ffbb78"),
};

TreemapWidgetV2::TreemapWidgetV2(const Rows &raw_data, QWidget *parent)
    : QWidget(parent), title_font(QStringLiteral("Microsoft YaHei"), 10, QFont::Bold),
      fund_font(QStringLiteral("Microsoft YaHei"), 9, QFont::Normal),
      small_font(QStringLiteral("Microsoft YaHei"), 8, QFont::Normal)
{
    _raw_data = raw_data;
    setMouseTracking(true);
    // Every paint covers the whole widget: nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QString());
    setMinimumSize(400, 300);
    if (!_raw_data.isEmpty())
        process_data();
}

// ---- data -------------------------------------------------------------------------------------

QColor TreemapWidgetV2::get_company_color(int index) const
{
    return COMPANY_COLORS.at(index % COMPANY_COLORS.size());
}

void TreemapWidgetV2::process_data()
{
    companies_.clear();
    companies_.reserve(_raw_data.size());
    int i = 0;
    for (const services::CompanyScale &row : std::as_const(_raw_data)) {
        const QColor color = get_company_color(i);
        const QString fund_company = row.company.value_or(QStringLiteral("未知公司"));
        CompanyBlock block;
        block.color = color;
        block.funds.reserve(row.funds.size());
        bool any_sized = false;
        double actual = 0.0;
        for (const services::FundScale &fund : row.funds) {
            FundItem item;
            item.name = fund.name.value_or(QStringLiteral("未命名"));
            // A fund without a size is laid out as the smallest; its size is never shown.
            item.sized = fund.size && std::isfinite(*fund.size) && *fund.size > 0;
            item.size = item.sized ? *fund.size : 0.01;
            item.company = fund_company;
            item.company_color = color;
            if (item.sized) {
                any_sized = true;
                actual = finite_sum(actual, item.size);
            }
            block.funds.append(item);
        }
        if (block.funds.isEmpty())
            block.funds.append(FundItem{QStringLiteral("无数据"), 0.01, fund_company, color, true, false});
        // A stated size that is a positive number counts (0 or less, as for a fund, is none); else
        // the sum of the funds that have a size.
        const bool declared_known =
            row.company_size && std::isfinite(*row.company_size) && *row.company_size > 0;
        const double declared = declared_known ? *row.company_size : actual;
        block.sized = any_sized || declared_known;
        // Funds whose sizes add up past the largest double count as the largest; a company of no
        // known size keeps the weight of the smallest block.
        block.total_size =
            block.sized ? std::clamp(std::max(actual, declared), 0.01, std::numeric_limits<double>::max())
                        : 0.01;
        block.name = row.company.value_or(QStringLiteral("公司%1").arg(i + 1));
        companies_.append(std::move(block));
        ++i;
    }
    layout_dirty_ = true;
    reported_failures_.clear();
    drop_static_map();
}

void TreemapWidgetV2::after_change(bool auto_refresh)
{
    emit data_updated();
    if (auto_refresh) {
        calculate_layout();
        update();
    }
}

bool TreemapWidgetV2::set_data(const Rows &data, bool auto_refresh)
{
    _raw_data = data;
    process_data();
    selected_item_.reset();
    hovered_item_.reset();
    after_change(auto_refresh);
    return true;
}

void TreemapWidgetV2::show_funds(bool show_status, bool auto_refresh)
{
    show_funds_status = show_status;
    process_data();
    selected_item_.reset();
    hovered_item_.reset();
    after_change(auto_refresh);
}

void TreemapWidgetV2::append_company(const services::CompanyScale &company_data, bool auto_refresh)
{
    _raw_data.append(company_data);
    process_data();
    after_change(auto_refresh);
}

bool TreemapWidgetV2::remove_company(const QString &company_name, bool auto_refresh)
{
    Rows kept;
    for (const services::CompanyScale &row : std::as_const(_raw_data)) {
        if (row.company_is_text && row.company == company_name)
            continue;
        kept.append(row);
    }
    if (kept.size() == _raw_data.size())
        return false;
    _raw_data = std::move(kept);
    process_data();
    // Positions shift with the removed rows: keep only references that still point at a fund.
    if (hovered_item_ && !item(*hovered_item_))
        hovered_item_.reset();
    if (selected_item_ && !item(*selected_item_))
        selected_item_.reset();
    after_change(auto_refresh);
    return true;
}

bool TreemapWidgetV2::modify_fund_size(const QString &company_name, const QString &fund_name, double new_size,
                                       bool auto_refresh)
{
    for (services::CompanyScale &row : _raw_data) {
        if (row.company.value_or(QString()) != company_name || !row.record)
            continue;
        for (services::FundScale &fund : row.funds) {
            if (fund.name.value_or(QString()) != fund_name || !fund.record)
                continue;
            fund.size =
                std::isfinite(new_size) && new_size > 0 ? std::optional<double>(new_size) : std::nullopt;
            double sum = 0.0;
            for (const services::FundScale &other : std::as_const(row.funds))
                sum = finite_sum(sum, other.size.value_or(0.0));
            row.company_size = sum;
            process_data();
            after_change(auto_refresh);
            return true;
        }
    }
    return false;
}

std::optional<FundItem> TreemapWidgetV2::get_selected_fund() const
{
    const FundItem *fund = selected_item_ ? item(*selected_item_) : nullptr;
    if (!fund)
        return std::nullopt;
    return *fund;
}

void TreemapWidgetV2::clear_selection()
{
    selected_item_.reset();
    update();
}

const FundItem *TreemapWidgetV2::item(const ItemRef &ref) const
{
    if (ref.block < 0 || ref.block >= companies_.size())
        return nullptr;
    const CompanyBlock &block = companies_.at(ref.block);
    if (ref.fund < 0 || ref.fund >= block.funds.size())
        return nullptr;
    return &block.funds.at(ref.fund);
}

// ---- layout -----------------------------------------------------------------------------------

QList<LayoutRect> TreemapWidgetV2::grid_layout(int count, double x, double y, double w, double h, double gap)
{
    QList<LayoutRect> rects;
    if (count <= 0)
        return rects;
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    const int rows = std::max(1, static_cast<int>(std::ceil(static_cast<double>(count) / cols)));
    const double cell_w = w / cols;
    const double cell_h = h / rows;
    rects.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int col = i % cols;
        const int row = i / cols;
        rects.append({x + col * cell_w + gap, y + row * cell_h + gap, cell_w - 2 * gap, cell_h - 2 * gap});
    }
    return rects;
}

void TreemapWidgetV2::ensure_layout()
{
    if (layout_dirty_)
        calculate_layout();
}

void TreemapWidgetV2::log_layout_failure(const QString &line)
{
    // A failure that persists is written once, not at every layout; new data may write it again.
    if (reported_failures_.contains(line))
        return;
    reported_failures_.insert(line);
    print_line(line);
}

void TreemapWidgetV2::calculate_layout()
{
    layout_dirty_ = false;
    drop_static_map();
    if (companies_.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const double avail_width = width() - 2.0 * margin;
    const double avail_height = height() - 2.0 * margin;
    if (avail_width <= 0 || avail_height <= 0)
        return;
    std::vector<double> weights;
    weights.reserve(static_cast<size_t>(companies_.size()));
    double sum = 0.0;
    for (const CompanyBlock &block : std::as_const(companies_)) {
        weights.push_back(block.total_size);
        sum = finite_sum(sum, block.total_size);
    }
    if (!(sum > 0))
        return;
    ++layout_count_;

    // Companies below the minimum area are raised to it and the others shrink in proportion, so
    // every block stays inside the map; where the minimum areas do not all fit, the companies
    // share the map equally.
    const QRectF area(margin, margin, avail_width, avail_height);
    QList<LayoutRect> rects;
    // A block needs room for its title band and a fund area of 30 x 20 inside its gaps.
    const double company_side =
        2 * gap + std::max(2 * gap + min_fund_area_width, title_height + gap + min_fund_area_height);
    const auto squarified = cells_of(weights, area, min_company_area, company_side);
    if (squarified) {
        rects.reserve(static_cast<qsizetype>(squarified->size()));
        for (const QRectF &r : *squarified)
            rects.append({r.x(), r.y(), r.width(), r.height()});
    } else {
        log_layout_failure(QStringLiteral("Company layout error: no room for the companies in the map"));
        rects =
            grid_layout(static_cast<int>(companies_.size()), margin, margin, avail_width, avail_height, gap);
    }

    const qsizetype n = std::min(companies_.size(), rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        CompanyBlock &block = companies_[i];
        const LayoutRect &r = rects.at(i);
        place(r.x, r.y, r.dx, r.dy, gap, min_company_side, block.x, block.y, block.width, block.height);
        calculate_fund_layout(block);
    }
}

void TreemapWidgetV2::calculate_fund_layout(CompanyBlock &company)
{
    if (company.funds.isEmpty())
        return;
    const double inner_x = company.x + gap;
    const double inner_y = company.y + title_height;
    const double inner_w = company.width - 2.0 * gap;
    const double inner_h = company.height - title_height - gap;
    // The funds' area: below the title band, `gap` inside the block's other sides. A block without
    // that much room (narrower than 38 or lower than 42 pixels) still lays its funds out, in at
    // least `min_fund_side` each way within the block where the block allows, so each is drawn and
    // can be hovered and clicked.
    double area_x = 0;
    double area_y = 0;
    double area_w = 0;
    double area_h = 0;
    fit_span(inner_x, inner_x + inner_w, min_fund_side, company.x, company.x + company.width, area_x, area_w);
    fit_span(inner_y, inner_y + inner_h, min_fund_side, company.y, company.y + company.height, area_y,
             area_h);
    if (company.funds.size() == 1) {
        FundItem &fund = company.funds.first();
        fund.x = area_x;
        fund.y = area_y;
        fund.width = area_w;
        fund.height = area_h;
        return;
    }
    std::vector<double> weights;
    weights.reserve(static_cast<size_t>(company.funds.size()));
    double sum = 0.0;
    for (const FundItem &fund : std::as_const(company.funds)) {
        weights.push_back(fund.size);
        sum = finite_sum(sum, fund.size);
    }
    if (!(sum > 0))
        std::fill(weights.begin(), weights.end(), 1.0);

    // Funds below the minimum area are raised to it and the others shrink in proportion; where the
    // minimum areas do not all fit (thousands of funds in one block), the funds share the area
    // equally. Either way each fund gets a cell of its own inside the funds' area, so every fund
    // is drawn, however many there are.
    const QRectF area(area_x, area_y, area_w, area_h);
    QList<LayoutRect> rects;
    const auto squarified = cells_of(weights, area, min_fund_area, drawn_fund_side);
    if (squarified) {
        rects.reserve(static_cast<qsizetype>(squarified->size()));
        for (const QRectF &r : *squarified)
            rects.append({r.x(), r.y(), r.width(), r.height()});
    } else {
        log_layout_failure(
            QStringLiteral("Fund layout error for %1: no room for its funds in the block").arg(company.name));
        // The grid's cells come inset by `gap`: its fallback cells are taken whole.
        rects = grid_layout(static_cast<int>(company.funds.size()), area_x, area_y, area_w, area_h, 0);
    }
    const qsizetype n = std::min(company.funds.size(), rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        FundItem &fund = company.funds[i];
        const LayoutRect &r = rects.at(i);
        fund_span(r.x, r.dx, gap, fund.x, fund.width);
        fund_span(r.y, r.dy, gap, fund.y, fund.height);
    }
}

void TreemapWidgetV2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    calculate_layout();
    update();
}

// ---- painting ---------------------------------------------------------------------------------

QString TreemapWidgetV2::fixed_text(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    if (!std::isfinite(value * scale))
        return trend_chart::figure_text(value, decimals); // far beyond any fraction: nothing to round
    const int old_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value * scale) / scale; // an exact half goes to even
    std::fesetround(old_mode);
    const QString fixed = QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
    return fixed.size() <= trend_chart::figure_chars ? fixed : trend_chart::figure_text(value, decimals);
}

QString TreemapWidgetV2::size_text(double size)
{
    // Sizes come in 亿元, as the company titles read them: a fund's size is written in 亿 from 1亿
    // on and in whole 万 below, so that a company and its funds are written in one unit (read as a
    // count of 万, a fund of 274.08亿 would show as 274万 under a title in 亿).
    if (size >= 1.0)
        return fixed_text(size, 2) + QStringLiteral("亿");
    return fixed_text(size * 10000.0, 0) + QStringLiteral("万");
}

void TreemapWidgetV2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (companies_.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(QStringLiteral("#FFFFFF")));
        painter.setPen(QColor(QStringLiteral("#999999")));
        painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 14));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("暂无数据"));
        return;
    }
    ensure_layout();
    const QPixmap &map = static_map();
    painter.drawPixmap(QPointF(0, 0), map, QRectF(QPointF(0, 0), QSizeF(size()) * map.devicePixelRatio()));
    if (!show_funds_status)
        return;
    // The hovered and the selected fund: their place is drawn again, clipped, in paint order, so
    // whatever overlaps them comes out as a full paint would give it.
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<ItemRef> selected =
        selected_item_ == hovered_item_ ? std::optional<ItemRef>() : selected_item_;
    for (const std::optional<ItemRef> &ref : {hovered_item_, selected}) {
        if (!ref)
            continue;
        const FundItem *fund = item(*ref);
        if (!fund)
            continue;
        const QRect area = fund_paint_rect(*fund) & rect();
        if (area.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        draw_map(painter, area, true);
        painter.restore();
    }
}

const QPixmap &TreemapWidgetV2::static_map()
{
    const qreal ratio = devicePixelRatioF();
    const bool fonts_same = static_map_fonts_[0] == title_font && static_map_fonts_[1] == fund_font &&
                            static_map_fonts_[2] == small_font;
    if (static_map_valid_ && static_map_size_ == size() && static_map_ratio_ == ratio && fonts_same)
        return static_map_;
    // The picture is kept at the largest size the map has had and drawn again into its top left
    // corner: a window dragged narrower and wider again reuses it, where a new pixmap at every
    // size would pay for its fresh memory page by page at its first drawing.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (static_map_.devicePixelRatio() != ratio || static_map_.width() < pixels.width() ||
        static_map_.height() < pixels.height()) {
        const QSize kept = static_map_.devicePixelRatio() == ratio ? static_map_.size() : QSize();
        static_map_ = QPixmap(pixels.expandedTo(kept));
        static_map_.setDevicePixelRatio(ratio);
    }
    {
        QPainter painter(&static_map_);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_map(painter, QRect(), false);
    }
    static_map_valid_ = true;
    static_map_size_ = size();
    static_map_ratio_ = ratio;
    static_map_fonts_[0] = title_font;
    static_map_fonts_[1] = fund_font;
    static_map_fonts_[2] = small_font;
    ++static_paint_count_;
    return static_map_;
}

QRect TreemapWidgetV2::fund_paint_rect(const FundItem &fund)
{
    // A border of up to two pixels around the rectangle (a small fund's), smoothed at its edge.
    return QRectF(fund.x, fund.y, fund.width, fund.height).adjusted(-2, -2, 2, 2).toAlignedRect();
}

void TreemapWidgetV2::draw_map(QPainter &painter, const QRect &area, bool with_states)
{
    const bool whole = area.isEmpty();
    painter.fillRect(whole ? rect() : area, QColor(QStringLiteral("#FFFFFF")));
    auto touches = [&](double x, double y, double w, double h) {
        return whole || QRectF(x, y, w, h).adjusted(-2, -2, 2, 2).toAlignedRect().intersects(area);
    };
    for (const CompanyBlock &block : std::as_const(companies_)) {
        if (touches(block.x, block.y, block.width, block.height))
            draw_company(painter, block);
    }
    if (!show_funds_status)
        return;
    // Funds are filled on whole pixels, without smoothing: thousands of small smoothed fills cost
    // far more, and edges on whole pixels keep small funds crisp.
    const bool smoothing = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int b = 0; b < companies_.size(); ++b) {
        const CompanyBlock &block = companies_.at(b);
        // Funds lie inside their block.
        if (!touches(block.x, block.y, block.width, block.height))
            continue;
        for (int f = 0; f < block.funds.size(); ++f) {
            const FundItem &fund = block.funds.at(f);
            if (!whole && !fund_paint_rect(fund).intersects(area))
                continue;
            const ItemRef ref{b, f};
            if (with_states && (hovered_item_ == ref || selected_item_ == ref))
                continue;
            draw_fund(painter, fund, false, false);
        }
    }
    if (with_states)
        draw_marked_funds(painter, area);
    painter.setRenderHint(QPainter::Antialiasing, smoothing);
}

void TreemapWidgetV2::draw_marked_funds(QPainter &painter, const QRect &area)
{
    const bool whole = area.isEmpty();
    // The selected and the hovered fund last, so that their borders show whole over their
    // neighbours.
    const std::optional<ItemRef> selected_only =
        selected_item_ == hovered_item_ ? std::optional<ItemRef>() : selected_item_;
    for (const std::optional<ItemRef> &ref : {selected_only, hovered_item_}) {
        const FundItem *fund = ref ? item(*ref) : nullptr;
        if (!fund)
            continue;
        if (whole || fund_paint_rect(*fund).intersects(area))
            draw_fund(painter, *fund, hovered_item_ == ref, selected_item_ == ref);
    }
}

void TreemapWidgetV2::update_fund(const std::optional<ItemRef> &ref)
{
    const FundItem *fund = ref ? item(*ref) : nullptr;
    if (fund)
        update(fund_paint_rect(*fund) & rect());
}

QString TreemapWidgetV2::title_text(const CompanyBlock &company)
{
    // A company of no known size (no stated size, no fund with one) is titled "--".
    return company.name + QStringLiteral(" (") +
           (company.sized ? fixed_text(company.total_size, 0) + QStringLiteral("亿") : QStringLiteral("--")) +
           QStringLiteral(")");
}

void TreemapWidgetV2::draw_company(QPainter &painter, const CompanyBlock &company)
{
    const QRectF company_rect(company.x, company.y, company.width, company.height);
    // The light tint of the company colour (alpha 30 over the white background), blended here and
    // drawn opaque: blending it over the whole map at every drawing costs far more. Blocks do not
    // overlap, so the picture is the same.
    const QColor &c = company.color;
    auto tinted = [](int channel) { return 255 + (channel - 255) * 30 / 255; };
    painter.fillRect(company_rect, QColor(tinted(c.red()), tinted(c.green()), tinted(c.blue())));
    const QRectF title_rect(company.x, company.y, company.width, title_height);
    painter.fillRect(title_rect, company.color);
    painter.setPen(Qt::white);
    painter.setFont(title_font);
    // The scale of companies and funds alike comes in 亿元: the title writes it in 亿, and so does
    // a fund's size text (size_text), so that a company and its funds read in one unit.
    const QString title = title_text(company);
    // A title wider than its block is elided at the end.
    const QRectF text_rect = title_rect.adjusted(4, 0, -4, 0);
    const QString shown_title =
        QFontMetricsF(title_font, this).elidedText(title, Qt::ElideRight, std::max(0.0, text_rect.width()));
    painter.save();
    painter.setClipRect(text_rect, Qt::IntersectClip); // within a clip already set
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, shown_title);
    painter.restore();
    // The border, 2 pixels wide on the block's edge, filled as a frame rather than stroked.
    QPainterPath frame;
    frame.addRect(company_rect.adjusted(-1, -1, 1, 1));
    frame.addRect(company_rect.adjusted(1, 1, -1, -1));
    painter.fillPath(frame, company.color.darker(150));
}

void TreemapWidgetV2::draw_fund(QPainter &painter, const FundItem &fund, bool hovered, bool selected)
{
    // Every fund is drawn, however small its cell: the layout gives each one a rectangle of its
    // own, so even the funds of a block holding thousands show, with their hover and selection.
    if (!(fund.width > 0) || !(fund.height > 0))
        return;
    const QRectF rect(fund.x, fund.y, fund.width, fund.height);
    const double size_factor = std::min(1.0, fund.size / 2000.0);
    QColor color = size_factor > 0.5
                       ? shade(fund.company_color, 100 + static_cast<int>((size_factor - 0.5) * 30))
                       : shade(fund.company_color, -(100 + static_cast<int>((0.5 - size_factor) * 40)));
    if (hovered)
        color = color.lighter(120);
    if (selected)
        color = QColor(QStringLiteral("#FFD700"));
    // The border (white and 1 pixel wide, or dark and 2 wide for the hovered and the selected
    // fund) centred on the rectangle's edge: filled under the fund's colour rather than stroked.
    const bool marked = hovered || selected;
    const bool small = rect.width() < drawn_fund_side || rect.height() < drawn_fund_side;
    if (small && !marked) {
        // Small funds fill their cells side by side: each cell on whole pixels (neighbours share
        // their edges), the colour with a white line at its right and bottom, so that one white
        // line always parts two neighbours.
        const QRect cell(QPoint(qRound(rect.left()), qRound(rect.top())),
                         QPoint(qRound(rect.right()) - 1, qRound(rect.bottom()) - 1));
        if (cell.isEmpty())
            return;
        painter.fillRect(cell, Qt::white);
        const QRect coloured = cell.adjusted(0, 0, cell.width() > 1 ? -1 : 0, cell.height() > 1 ? -1 : 0);
        painter.fillRect(coloured, color);
        return;
    }
    // A small fund that is hovered or selected keeps its whole cell for its colour (the gold of a
    // selection too), with the dark border wholly around it.
    const double half = marked ? 1.0 : 0.5;
    const double outside = marked && small ? 2.0 : half;
    painter.fillRect(rect.adjusted(-outside, -outside, outside, outside),
                     marked ? QColor(QStringLiteral("#333333")) : QColor(Qt::white));
    painter.fillRect(small ? rect : rect.adjusted(half, half, -half, -half), color);
    draw_fund_label(painter, fund);
}

TreemapWidgetV2::FundLabel TreemapWidgetV2::fund_label(const FundItem &fund) const
{
    FundLabel label;
    const QRectF rect(fund.x, fund.y, fund.width, fund.height);
    if (rect.width() < 35 || rect.height() < 18)
        return label;
    // Measured on this widget, as the painter will draw them.
    const QFontMetricsF name_metrics(fund_font, this);
    const QFontMetricsF size_metrics(small_font, this);
    const double text_width = rect.width() - 6;
    // Across, the advance; down, the ink (a line's leading may be clipped, its glyphs not).
    auto fits = [](const QFontMetricsF &metrics, const QString &text, const QRectF &place) {
        return metrics.horizontalAdvance(text) <= place.width() &&
               metrics.tightBoundingRect(text).height() <= place.height();
    };
    auto elided_name = [&](const QRectF &place) {
        const QString text = name_metrics.elidedText(fund.name, Qt::ElideRight, text_width);
        // Only an ellipsis left, or the glyphs do not fit the height: the name is left out.
        if (text.isEmpty() || text == QStringLiteral("…") || !fits(name_metrics, text, place))
            return QString();
        return text;
    };

    if (rect.height() > 35) {
        // The name in the upper half, the size in the lower half.
        const QRectF upper(rect.x() + 3, rect.y() + 3, rect.width() - 6, rect.height() / 2 - 2);
        const QString name = elided_name(upper);
        if (!name.isEmpty()) {
            label.name = name;
            label.name_rect = upper;
            label.size_rect =
                QRectF(rect.x() + 3, rect.y() + rect.height() / 2, rect.width() - 6, rect.height() / 2 - 3);
            const QString size = fund.sized ? size_text(fund.size) : QString();
            if (!size.isEmpty() && fits(size_metrics, size, label.size_rect))
                label.size = size;
            return label;
        }
    }
    // The name alone.
    label.name_rect = QRectF(rect.x() + 2, rect.y() + 2, rect.width() - 4, rect.height() - 4);
    label.name = elided_name(label.name_rect);
    return label;
}

void TreemapWidgetV2::draw_fund_label(QPainter &painter, const FundItem &fund)
{
    const FundLabel label = fund_label(fund);
    if (label.name.isEmpty() && label.size.isEmpty())
        return;
    painter.setPen(Qt::white);
    if (!label.name.isEmpty()) {
        painter.setFont(fund_font);
        const int flags = label.size_rect.isEmpty() ? Qt::AlignCenter | Qt::TextWordWrap
                                                    : Qt::AlignCenter | Qt::TextWordWrap | Qt::AlignVCenter;
        painter.drawText(label.name_rect, flags, label.name);
    }
    if (!label.size.isEmpty()) {
        painter.setFont(small_font);
        painter.drawText(label.size_rect, Qt::AlignCenter, label.size);
    }
}

// ---- pointer ----------------------------------------------------------------------------------

std::optional<TreemapWidgetV2::ItemRef> TreemapWidgetV2::hit_test(const QPointF &pos) const
{
    const double px = pos.x();
    const double py = pos.y();
    for (int b = static_cast<int>(companies_.size()) - 1; b >= 0; --b) {
        const CompanyBlock &block = companies_.at(b);
        // Funds lie inside their block: a block the point misses holds none of them.
        if (px < block.x || px > block.x + block.width || py < block.y || py > block.y + block.height)
            continue;
        for (int f = static_cast<int>(block.funds.size()) - 1; f >= 0; --f) {
            const FundItem &fund = block.funds.at(f);
            if (fund.width <= 0 || fund.height <= 0)
                continue;
            if (fund.x <= px && px <= fund.x + fund.width && fund.y <= py && py <= fund.y + fund.height)
                return ItemRef{b, f};
        }
    }
    return std::nullopt;
}

QString TreemapWidgetV2::tooltip_text(const ItemRef &ref) const
{
    const FundItem *fund = item(ref);
    if (!fund)
        return {};
    // The share within the fund's own block, among the funds that have a size, of the sizes
    // divided by the largest so that the sum stays finite (two funds of 1e308 hold 50.0% each). A
    // fund without a size has no share.
    const QList<FundItem> &funds = companies_.at(ref.block).funds;
    double largest = 0.0;
    for (const FundItem &other : funds) {
        if (other.sized)
            largest = std::max(largest, other.size);
    }
    double total = 0.0;
    for (const FundItem &other : funds) {
        if (other.sized)
            total += largest > 0 ? other.size / largest : 0.0;
    }
    const QString share = fund->sized && total > 0 && largest > 0
                              ? fixed_text(fund->size / largest / total * 100.0, 1) + QStringLiteral("%")
                              : QStringLiteral("--");
    return QStringLiteral("<b>") + fund->name.toHtmlEscaped() + QStringLiteral("</b><br/>规模: ") +
           (fund->sized ? size_text(fund->size) : QStringLiteral("--")) + QStringLiteral("<br/>所属: ") +
           fund->company.toHtmlEscaped() + QStringLiteral("<br/>占公司: ") + share;
}

void TreemapWidgetV2::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<ItemRef> found = hit_test(event->position().toPoint());
    if (found == hovered_item_)
        return;
    update_fund(hovered_item_);
    hovered_item_ = found;
    update_fund(hovered_item_);
    if (found) {
        emit fund_hovered(*item(*found));
        const QString tooltip = tooltip_text(*found);
        setToolTip(tooltip);
        QToolTip::showText(event->globalPosition().toPoint(), tooltip, this);
    } else {
        setToolTip(QString());
        QToolTip::hideText();
    }
}

void TreemapWidgetV2::mousePressEvent(QMouseEvent *)
{
    if (!hovered_item_ || !item(*hovered_item_))
        return;
    update_fund(selected_item_);
    selected_item_ = hovered_item_;
    emit fund_selected(*item(*selected_item_));
    update_fund(selected_item_);
}

void TreemapWidgetV2::mouseDoubleClickEvent(QMouseEvent *)
{
    clear_selection();
}
