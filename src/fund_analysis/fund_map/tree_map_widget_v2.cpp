#include "fund_analysis/fund_map/tree_map_widget_v2.h"

#include "components/squarified_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QtDebug>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double min_company_area = 2000;
constexpr double min_company_side = 20;
constexpr double title_height = 18;
constexpr double min_fund_area_width = 30;
constexpr double min_fund_area_height = 20;
constexpr double min_fund_area = 200;
constexpr double min_fund_side = 5;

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
        for (const services::FundScale &fund : row.funds) {
            FundItem item;
            item.name = fund.name.value_or(QStringLiteral("未命名"));
            item.size = std::max(0.01, fund.size);
            item.company = fund_company;
            item.company_color = color;
            block.funds.append(item);
        }
        if (block.funds.isEmpty())
            block.funds.append(FundItem{QStringLiteral("无数据"), 0.01, fund_company, color});
        double actual = 0.0;
        for (const FundItem &item : std::as_const(block.funds))
            actual += item.size;
        // A stated size that is a number counts (0 when it is not finite); else the funds' sum.
        const double declared =
            row.company_size ? (std::isfinite(*row.company_size) ? *row.company_size : 0.0) : actual;
        // Funds whose sizes add up past the largest double count as the largest.
        block.total_size = std::min(std::max(actual, declared), std::numeric_limits<double>::max());
        block.name = row.company.value_or(QStringLiteral("公司%1").arg(i + 1));
        companies_.append(std::move(block));
        ++i;
    }
    layout_dirty_ = true;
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
            fund.size = std::isfinite(new_size) ? new_size : 0.0;
            double sum = 0.0;
            for (const services::FundScale &other : std::as_const(row.funds))
                sum += other.size;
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
        sum += block.total_size;
    }
    if (!(sum > 0))
        return;
    ++layout_count_;

    const QRectF area(margin, margin, avail_width, avail_height);
    QList<LayoutRect> rects;
    const auto squarified = treemap::squarified_layout(weights, area, min_company_area);
    if (squarified) {
        rects.reserve(static_cast<qsizetype>(squarified->size()));
        for (const QRectF &r : *squarified)
            rects.append({r.x(), r.y(), r.width(), r.height()});
    } else {
        qWarning().noquote() << QStringLiteral(
                                    "Company layout: %1 companies do not fit %2x%3 at their minimum "
                                    "area; laid out as a grid")
                                    .arg(companies_.size())
                                    .arg(avail_width)
                                    .arg(avail_height);
        rects =
            grid_layout(static_cast<int>(companies_.size()), margin, margin, avail_width, avail_height, gap);
    }

    int fund_fallbacks = 0;
    QString first_fallback;
    const qsizetype n = std::min(companies_.size(), rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        CompanyBlock &block = companies_[i];
        const LayoutRect &r = rects.at(i);
        place(r.x, r.y, r.dx, r.dy, gap, min_company_side, block.x, block.y, block.width, block.height);
        if (!calculate_fund_layout(block)) {
            if (fund_fallbacks++ == 0)
                first_fallback = block.name;
        }
    }
    if (fund_fallbacks > 0) {
        // One line per layout, however many companies fell back.
        qWarning().noquote() << QStringLiteral("Fund layout: %1 companies laid out as a grid (first: %2)")
                                    .arg(fund_fallbacks)
                                    .arg(first_fallback);
    }
}

bool TreemapWidgetV2::calculate_fund_layout(CompanyBlock &company)
{
    if (company.funds.isEmpty())
        return true;
    const double inner_x = company.x + gap;
    const double inner_y = company.y + title_height;
    const double inner_w = company.width - 2.0 * gap;
    const double inner_h = company.height - title_height - gap;
    // The funds' area: below the title band, `gap` inside the block's other sides. A block without
    // that much room still gives every fund at least `min_fund_side` each way, within the block
    // where the block allows, so each can be hovered and clicked.
    const bool has_room = inner_w >= min_fund_area_width && inner_h >= min_fund_area_height;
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
        return true;
    }
    std::vector<double> weights;
    weights.reserve(static_cast<size_t>(company.funds.size()));
    double sum = 0.0;
    for (const FundItem &fund : std::as_const(company.funds)) {
        weights.push_back(fund.size);
        sum += fund.size;
    }
    if (!(sum > 0))
        std::fill(weights.begin(), weights.end(), 1.0);

    const QRectF area(area_x, area_y, area_w, area_h);
    bool squarified_ok = true;
    QList<LayoutRect> rects;
    // Without room for the minimum areas the funds share what there is in proportion, whatever its
    // shape (a near-square grid would stack the funds of a thin strip onto each other).
    const auto squarified = treemap::squarified_layout(weights, area, has_room ? min_fund_area : 0.0);
    if (squarified) {
        rects.reserve(static_cast<qsizetype>(squarified->size()));
        for (const QRectF &r : *squarified)
            rects.append({r.x(), r.y(), r.width(), r.height()});
    } else {
        squarified_ok = !has_room;
        rects = grid_layout(static_cast<int>(company.funds.size()), area_x, area_y, area_w, area_h, gap);
    }
    const double max_x = area_x + area_w;
    const double max_y = area_y + area_h;
    const qsizetype n = std::min(company.funds.size(), rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        FundItem &fund = company.funds[i];
        const LayoutRect &r = rects.at(i);
        // Inset by `gap`; a cell too small for that (a grid cell of 8 pixels or less) still gives
        // `min_fund_side` centred on the cell, moved into the funds' area.
        fit_span(r.x + gap, r.x + r.dx - gap, min_fund_side, area_x, max_x, fund.x, fund.width);
        fit_span(r.y + gap, r.y + r.dy - gap, min_fund_side, area_y, max_y, fund.y, fund.height);
    }
    return squarified_ok;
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
    const int old_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value * scale) / scale; // an exact half goes to even
    std::fesetround(old_mode);
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
}

QString TreemapWidgetV2::size_text(double size)
{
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
    painter.drawPixmap(0, 0, static_map());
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
    static_map_ = QPixmap((QSizeF(size()) * ratio).toSize());
    static_map_.setDevicePixelRatio(ratio);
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
    // A border of up to two pixels is centred on the edge; one pixel more for the smoothing.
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
            draw_fund(painter, fund, with_states && hovered_item_ == ref,
                      with_states && selected_item_ == ref);
        }
    }
}

void TreemapWidgetV2::update_fund(const std::optional<ItemRef> &ref)
{
    const FundItem *fund = ref ? item(*ref) : nullptr;
    if (fund)
        update(fund_paint_rect(*fund) & rect());
}

void TreemapWidgetV2::draw_company(QPainter &painter, const CompanyBlock &company)
{
    const QRectF company_rect(company.x, company.y, company.width, company.height);
    QColor tint = company.color;
    tint.setAlpha(30);
    painter.fillRect(company_rect, tint);
    const QRectF title_rect(company.x, company.y, company.width, title_height);
    painter.fillRect(title_rect, company.color);
    painter.setPen(Qt::white);
    painter.setFont(title_font);
    const QString title_text =
        company.name + QStringLiteral(" (") + fixed_text(company.total_size, 0) + QStringLiteral("亿)");
    // A title wider than its block is elided at the end.
    const QRectF text_rect = title_rect.adjusted(4, 0, -4, 0);
    const QString shown_title = QFontMetricsF(title_font, this)
                                    .elidedText(title_text, Qt::ElideRight, std::max(0.0, text_rect.width()));
    painter.save();
    painter.setClipRect(text_rect, Qt::IntersectClip); // within a clip already set
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, shown_title);
    painter.restore();
    painter.setPen(QPen(company.color.darker(150), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(company_rect);
}

void TreemapWidgetV2::draw_fund(QPainter &painter, const FundItem &fund, bool hovered, bool selected)
{
    if (fund.width <= 5 || fund.height <= 5)
        return;
    const QRectF rect(fund.x, fund.y, fund.width, fund.height);
    const double size_factor = std::min(1.0, fund.size / 2000.0);
    QColor color = size_factor > 0.5
                       ? fund.company_color.darker(100 + static_cast<int>((size_factor - 0.5) * 30))
                       : fund.company_color.lighter(100 + static_cast<int>((0.5 - size_factor) * 40));
    if (hovered)
        color = color.lighter(120);
    if (selected)
        color = QColor(QStringLiteral("#FFD700"));
    painter.fillRect(rect, color);
    painter.setPen(hovered || selected ? QPen(QColor(QStringLiteral("#333333")), 2)
                                       : QPen(QColor(QStringLiteral("#FFFFFF")), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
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
            const QString size = size_text(fund.size);
            if (fits(size_metrics, size, label.size_rect))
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
    // The share within the fund's own block.
    double total = 0.0;
    for (const FundItem &other : companies_.at(ref.block).funds)
        total += other.size;
    const QString share =
        total > 0 ? fixed_text(fund->size / total * 100.0, 1) + QStringLiteral("%") : QStringLiteral("--");
    return QStringLiteral("<b>") + fund->name.toHtmlEscaped() + QStringLiteral("</b><br/>规模: ") +
           size_text(fund->size) + QStringLiteral("<br/>所属: ") + fund->company.toHtmlEscaped() +
           QStringLiteral("<br/>占公司: ") + share;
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
