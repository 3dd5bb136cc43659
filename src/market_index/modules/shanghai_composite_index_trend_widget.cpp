#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include "common/clock.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "market_index/feed_view.h"
#include "market_index/market_feed.h"
#include "services/failure.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QLinearGradient>
#include <QNetworkReply>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

using Rows = ShanghaiCompositeIndexTrendWidget::Rows;

const QString ShanghaiCompositeIndexTrendWidget::CHART_BG_COLOR = QStringLiteral("#001C20");
const QString ShanghaiCompositeIndexTrendWidget::AREA_GRADIENT_START = QStringLiteral("#0F62FE");
const QString ShanghaiCompositeIndexTrendWidget::AREA_GRADIENT_END = QStringLiteral("#00000000");
const QString ShanghaiCompositeIndexTrendWidget::LINE_COLOR = QStringLiteral("#0F62FE");
const QString ShanghaiCompositeIndexTrendWidget::AXIS_LABEL_COLOR = QStringLiteral("#FFFFFF");
const QString ShanghaiCompositeIndexTrendWidget::VOLUME_UP_COLOR = QStringLiteral("#FF0000");
const QString ShanghaiCompositeIndexTrendWidget::VOLUME_DOWN_COLOR = QStringLiteral("#00FF00");

namespace {

const QString TITLE_PREFIX = QStringLiteral("上证指数(SH000001)-");
const QString DAY_FORMAT = QStringLiteral("yyyy-MM-dd");

// Whether a time of day falls in the trading hours the chart shows (not in the midday break).
bool trading_minute(const QTime &time)
{
    const int h = time.hour();
    const int m = time.minute();
    return !((h == 11 && m > 30) || (h > 11 && h < 13));
}

// Minutes since 09:30 on the chart's axis (the midday break left out).
int minutes_offset(const QTime &time)
{
    const int h = time.hour();
    const int m = time.minute();
    if (h < 11 || (h == 11 && m <= 30))
        return (h - 9) * 60 + (m - 30);
    if (h >= 13)
        return 120 + (h - 13) * 60 + m;
    return 120;
}

// (minute offset, price) of the rows in the trading hours that have a price.
QList<QPointF> parse_points(const Rows &data_list)
{
    QList<QPointF> points;
    points.reserve(data_list.size());
    for (const services::IntradayRow &row : data_list) {
        if (trading_minute(row.time) && row.price)
            points.append(QPointF(minutes_offset(row.time), *row.price));
    }
    return points;
}

QFont axis_font()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(ShanghaiCompositeIndexTrendWidget::AXIS_LABEL_FONT_SIZE);
    return font;
}

} // namespace

ShanghaiCompositeIndexTrendWidget::ShanghaiCompositeIndexTrendWidget(QWidget *parent) : BasicWidget(parent)
{
    init_ui();
}

ShanghaiCompositeIndexTrendWidget::~ShanghaiCompositeIndexTrendWidget()
{
    // The loader thread ends (its requests cut off, its manager gone) before anything of the widget
    // goes: nothing it posts can reach a widget that is gone.
    loader_thread_.stop();
}

void ShanghaiCompositeIndexTrendWidget::init_ui()
{
    build_empty_trend_chart();

    volume_chart = new QChart;
    volume_chart->setTheme(QChart::ChartThemeDark);
    volume_chart->setBackgroundBrush(QColor(CHART_BG_COLOR));
    volume_chart->legend()->hide();
    volume_chart_view = new QChartView(volume_chart);
    volume_chart_view->setBackgroundBrush(QColor(CHART_BG_COLOR));
    volume_chart_view->setRenderHint(QPainter::Antialiasing);
    volume_chart_view->setMaximumHeight(200);
    // The bars take their whole view but a thin edge (with a chart's usual margins, a view of 40 px
    // left a plot of 4 px), and stand under the price plot, minute under minute.
    volume_chart->setMargins(QMargins(0, VOLUME_EDGE, 0, VOLUME_EDGE));
    volume_chart->layout()->setContentsMargins(0, 0, 0, 0);
    volume_chart->setBackgroundRoundness(0);
    connect(chart, &QChart::plotAreaChanged, this, &ShanghaiCompositeIndexTrendWidget::align_volume_plot);
    connect(volume_chart, &QGraphicsWidget::geometryChanged, this,
            &ShanghaiCompositeIndexTrendWidget::align_volume_plot);

    auto *layout = new QVBoxLayout;
    // Never squeezed to a strip whose axis labels all read "…", nor to bars that cannot be told
    // apart (the log dock opening below the page, a low window): the page scrolls before the
    // charts get lower than this.
    chart_view->setMinimumHeight(180);
    volume_chart_view->setMinimumHeight(VOLUME_PLOT_MIN + 2 * VOLUME_EDGE);
    layout->addWidget(chart_view, 3);
    layout->addWidget(volume_chart_view, 1);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    setLayout(layout);
    // Both charts are covered while a load has nothing to show and when it fails.
    feed_ = new FeedView(this, 2, [this]() { refresh(); });
}

void ShanghaiCompositeIndexTrendWidget::align_volume_plot()
{
    // Both views are as wide as the widget and start at its left, so the price plot's left and
    // width are the bars' too.
    const QRectF price = chart->plotArea();
    const QSizeF whole = volume_chart->size();
    const qreal height = std::max<qreal>(0.0, whole.height() - 2 * VOLUME_EDGE);
    QRectF plot(price.left(), VOLUME_EDGE, price.width(), height);
    if (price.width() <= 0 || price.right() > whole.width())
        plot = QRectF(0, VOLUME_EDGE, whole.width(), height);
    if (volume_chart->plotArea() != plot)
        volume_chart->setPlotArea(plot);
}

void ShanghaiCompositeIndexTrendWidget::build_empty_trend_chart()
{
    chart = new QChart;
    chart->setTitle(TITLE_PREFIX + Clock::today().toString(DAY_FORMAT));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->hide();
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundBrush(QColor(CHART_BG_COLOR));
    // Margins thin enough that a low view keeps a plot whose axis labels read.
    chart->setMargins(QMargins(8, 4, 8, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart_view = new QChartView(chart);
    chart_view->setBackgroundBrush(QColor(CHART_BG_COLOR));
    chart_view->setRenderHint(QPainter::Antialiasing);
}

// ---- trade date and routes ----------------------------------------------------------------

void ShanghaiCompositeIndexTrendWidget::refresh()
{
    generation_.next();
    feed_->start();
    abort_routes();
    request_query_trade_date();
}

void ShanghaiCompositeIndexTrendWidget::abort_routes()
{
    QObject *context = loader_thread_.existing();
    if (!context)
        return;
    // The routes live on the loader thread and are aborted there, whatever becomes of the new trade
    // dates (hung, failed or without a day to show), so a hung route frees its connection now. Queued
    // before the new load's routes, which wait for the trade dates; its handlers find them superseded.
    QMetaObject::invokeMethod(
        context, [context]() { services::abort_calls(context); }, Qt::QueuedConnection);
}

void ShanghaiCompositeIndexTrendWidget::send_route_request(
    const QDate &day, const QString &source, const QString &progress_text,
    QPointer<QNetworkReply> ShanghaiCompositeIndexTrendWidget::*slot, RouteCall call)
{
    const int stamp = generation_.current();
    const int load = feed_->stamp();
    QObject *context = loader_thread_.context();
    QMetaObject::invokeMethod(
        context,
        [this, context, stamp, load, day, source, progress_text, slot, call = std::move(call)]() {
            // On the loader thread: the reply is parsed and read here; what is drawn is handed back to
            // the window's thread, whose widget waits for this thread before it goes.
            auto hand_over = [this, stamp, load, day, source](RouteSeries series) {
                QMetaObject::invokeMethod(
                    this,
                    [this, stamp, load, day, source, series = std::move(series)]() {
                        if (!generation_.is_current(stamp))
                            return;
                        feed_->answered(load);
                        draw_route(day, source, series);
                    },
                    Qt::QueuedConnection);
            };
            // The routes have no status text of their own: a `data` of another shape shows as the day
            // without rows; any other failure counts towards the charts' failure in place, told once
            // both routes have failed.
            auto hand_failure = [this, stamp, load](const services::Failure &failure) {
                QMetaObject::invokeMethod(
                    this,
                    [this, stamp, load, failure]() {
                        if (generation_.is_current(stamp))
                            feed_->failed(load, failure);
                    },
                    Qt::QueuedConnection);
            };
            QNetworkReply *reply = call(
                context, [hand_over, source](const Rows &rows) { hand_over(route_series(source, rows)); },
                [hand_over, hand_failure](const services::Failure &failure) {
                    if (failure.stage == services::Stage::Records)
                        hand_over(RouteSeries());
                    else
                        hand_failure(failure);
                });
            if (!reply)
                return;
            market_feed::replace_in_flight(this->*slot, reply);
            // A route that fails, is cut or aborted takes its progress away (told on this thread).
            ViewLoad::watch(this, reply, {}, [this, stamp]() { return generation_.is_current(stamp); });
            connect(reply, &QNetworkReply::downloadProgress, context,
                    [this, reply, stamp, progress_text](qint64 received, qint64 total) {
                        if (reply->error() != QNetworkReply::NoError)
                            return;
                        QMetaObject::invokeMethod(
                            this,
                            [this, stamp, progress_text, received, total]() {
                                if (generation_.is_current(stamp))
                                    market_feed::update_progress(this, received, total, progress_text);
                            },
                            Qt::QueuedConnection);
                    });
        },
        Qt::QueuedConnection);
}

void ShanghaiCompositeIndexTrendWidget::request_query_trade_date()
{
    const int load = feed_->stamp();
    market_feed::send_frame_request(
        this, generation_, trade_date_reply_, services::fetch_trade_dates, QStringLiteral("查询交易日期:"),
        QStringLiteral("查询交易日期"),
        [this](const QList<QDateTime> &dates) { handle_calc_last_trade_date(dates); }, {},
        [this, load](const services::Failure &failure) { feed_->failed_whole(load, failure); }, feed_);
}

void ShanghaiCompositeIndexTrendWidget::request_query_szzs_index_trend(const QDate &day,
                                                                       const QString &symbol,
                                                                       const QString &period,
                                                                       const QString &start_date,
                                                                       const QString &end_date)
{
    send_route_request(day, QStringLiteral("线路1"), QStringLiteral("查询上证指数分时走势(线路一):"),
                       &ShanghaiCompositeIndexTrendWidget::route1_reply_,
                       [symbol, period, start_date, end_date](QObject *context, services::Handler<Rows> done,
                                                              services::FailureHandler failed) {
                           return services::fetch_index_minutes(symbol, period, start_date, end_date, context,
                                                                std::move(done), std::move(failed));
                       });
}

void ShanghaiCompositeIndexTrendWidget::request_query_shanghai_index_trend(const QDate &day,
                                                                           const QString &req_date)
{
    send_route_request(
        day, QStringLiteral("线路2"), QStringLiteral("查询上证指数分时走势(线路二):"),
        &ShanghaiCompositeIndexTrendWidget::route2_reply_,
        [req_date](QObject *context, services::Handler<Rows> done, services::FailureHandler failed) {
            return services::fetch_shanghai_day_trend(req_date, context, std::move(done), std::move(failed));
        });
}

void ShanghaiCompositeIndexTrendWidget::request_shang_hai_index_from_em(const QDate &day)
{
    const QString text = day.toString(DAY_FORMAT);
    request_query_szzs_index_trend(day, QStringLiteral("000001"), QStringLiteral("1"),
                                   text + QStringLiteral(" 09:30:00"), text + QStringLiteral(" 15:30:00"));
}

void ShanghaiCompositeIndexTrendWidget::request_shang_hai_index_from_sina(const QDate &day)
{
    request_query_shanghai_index_trend(day, day.toString(DAY_FORMAT));
}

std::optional<QDate> ShanghaiCompositeIndexTrendWidget::choose_trade_day(const QList<QDateTime> &date_list,
                                                                         const QDateTime &now)
{
    // Repeated dates stay in the list: the entry after the latest is then the same day.
    QList<QDate> days;
    for (const QDateTime &moment : date_list) {
        if (moment <= now)
            days.append(moment.date());
    }
    if (days.isEmpty())
        return std::nullopt;
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    if (now < QDateTime(days.first(), QTime(9, 30)) && days.size() > 1)
        return days.at(1);
    return days.first();
}

void ShanghaiCompositeIndexTrendWidget::handle_calc_last_trade_date(const QList<QDateTime> &date_list)
{
    const auto day = choose_trade_day(date_list, Clock::now());
    if (!day) {
        // No day to show: the charts stay empty, and say nothing more.
        feed_->answered(feed_->stamp());
        return;
    }
    sh_index_date = QDateTime(*day, QTime(9, 30));
    request_shang_hai_index_from_em(*day);
    request_shang_hai_index_from_sina(*day);
}

void ShanghaiCompositeIndexTrendWidget::update_chart_title(const QDate &day, const QString &source)
{
    chart->setTitle(TITLE_PREFIX + day.toString(DAY_FORMAT) + QStringLiteral("-(") + source +
                    QStringLiteral(")"));
}

void ShanghaiCompositeIndexTrendWidget::show_route(const QDate &day, const QString &source,
                                                   const Rows &records)
{
    draw_route(day, source, route_series(source, records));
}

ShanghaiCompositeIndexTrendWidget::RouteSeries
ShanghaiCompositeIndexTrendWidget::route_series(const QString &source, const Rows &records)
{
    const bool route1 = source == QStringLiteral("线路1");
    return {route1 ? parse_em_data_points(records) : parse_sina_data_points(records),
            route1 ? parse_em_volume_data(records) : parse_sina_volume_data(records)};
}

void ShanghaiCompositeIndexTrendWidget::draw_route(const QDate &day, const QString &source,
                                                   const RouteSeries &series)
{
    update_chart_title(day, source);
    render_chart(series.prices);
    render_volume_chart(series.volumes);
}

// ---- series --------------------------------------------------------------------------------

bool ShanghaiCompositeIndexTrendWidget::is_valid_trading_time(const QDateTime &qdt)
{
    return trading_minute(qdt.time());
}

int ShanghaiCompositeIndexTrendWidget::time_to_minutes_offset(const QDateTime &qdt)
{
    return minutes_offset(qdt.time());
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_em_data_points(const Rows &data_list)
{
    return parse_points(data_list);
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_sina_data_points(const Rows &data_list)
{
    return parse_points(data_list);
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_em_volume_data(const Rows &data_list)
{
    QList<QPointF> entries;
    double prev_volume = 0.0;
    for (const services::IntradayRow &row : data_list) {
        if (!trading_minute(row.time) || !row.volume)
            continue;
        const double value = prev_volume > 0 ? prev_volume - *row.volume : 0.0;
        entries.append(QPointF(minutes_offset(row.time), value));
        prev_volume = *row.volume;
    }
    return entries;
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_sina_volume_data(const Rows &data_list)
{
    QList<QPointF> entries;
    double prev_volume = 0.0;
    double prev_price = 0.0;
    for (const services::IntradayRow &row : data_list) {
        if (!trading_minute(row.time) || !row.volume || !row.price)
            continue;
        double value = *row.volume;
        if (row.index != 0) {
            value = *row.volume - prev_volume;
            if (*row.price - prev_price < 0)
                value = -value;
        }
        entries.append(QPointF(minutes_offset(row.time), value));
        prev_volume = *row.volume;
        prev_price = *row.price;
    }
    return entries;
}

// ---- rendering -----------------------------------------------------------------------------

void ShanghaiCompositeIndexTrendWidget::clear_chart()
{
    if (area_series_) {
        // Deferred: the chart's items and animations for it go with the next event-loop pass.
        chart->removeSeries(area_series_);
        area_series_->deleteLater(); // the two line series are its children
        area_series_ = nullptr;
        upper_series_ = nullptr;
        lower_series_ = nullptr;
    }
    const auto axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        axis->deleteLater();
    }
    axis_x_ = nullptr;
}

void ShanghaiCompositeIndexTrendWidget::clear_volume_chart()
{
    rising_set_ = nullptr;
    falling_set_ = nullptr;
    volume_axis_y_ = nullptr;
    const auto series = volume_chart->series();
    for (QAbstractSeries *one : series) {
        volume_chart->removeSeries(one);
        one->deleteLater();
    }
    const auto axes = volume_chart->axes();
    for (QAbstractAxis *axis : axes) {
        volume_chart->removeAxis(axis);
        axis->deleteLater();
    }
}

void ShanghaiCompositeIndexTrendWidget::render_chart(const QList<QPointF> &data_points)
{
    clear_chart();
    if (data_points.isEmpty())
        return;
    QList<double> values;
    values.reserve(data_points.size());
    for (const QPointF &point : data_points)
        values.append(point.y());
    const double baseline = *std::min_element(values.cbegin(), values.cend()) * 0.995;

    QList<QPointF> lower;
    lower.reserve(data_points.size());
    for (const QPointF &point : data_points)
        lower.append(QPointF(point.x(), baseline));

    auto *area = new QAreaSeries;
    upper_series_ = new QLineSeries(area);
    lower_series_ = new QLineSeries(area);
    upper_series_->replace(data_points);
    lower_series_->replace(lower);
    area->setUpperSeries(upper_series_);
    area->setLowerSeries(lower_series_);

    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(AREA_GRADIENT_START));
    gradient.setColorAt(1.0, QColor(AREA_GRADIENT_END));
    area->setBrush(QBrush(gradient));
    area->setPen(QPen(QColor(LINE_COLOR), 1));

    area_series_ = area;
    chart->addSeries(area);
    setup_axes(values);
}

void ShanghaiCompositeIndexTrendWidget::setup_axes(const QList<double> &values)
{
    auto *axis_x = new QValueAxis;
    axis_x->setRange(0, 240);
    axis_x->setTickCount(5);
    axis_x->setLabelFormat(QStringLiteral("%d"));
    axis_x->setLabelsColor(QColor(AXIS_LABEL_COLOR));
    axis_x->setLabelsFont(axis_font());

    const auto [min_it, max_it] = std::minmax_element(values.cbegin(), values.cend());
    double low = *min_it;
    double high = *max_it;
    // 5 % of the span each way; a flat line takes 1 % of its value (at least 1) as its span. The
    // ends stay finite for prices near the largest double.
    trend_chart::pad_value_range(low, high, 0.05, std::max(std::abs(high) * 0.01, 1.0));
    auto *axis_y = new QValueAxis;
    axis_y->setRange(low, high);
    axis_y->setLabelFormat(QStringLiteral("%.3f"));
    trend_chart::keep_labels_short(axis_y);
    axis_y->setLabelsColor(QColor(AXIS_LABEL_COLOR));
    axis_y->setLabelsFont(axis_font());

    chart->addAxis(axis_x, Qt::AlignBottom);
    chart->addAxis(axis_y, Qt::AlignLeft);
    if (area_series_) {
        area_series_->attachAxis(axis_x);
        area_series_->attachAxis(axis_y);
    }
    axis_x_ = axis_x;
}

void ShanghaiCompositeIndexTrendWidget::render_volume_chart(const QList<QPointF> &volume_data)
{
    if (volume_data.isEmpty()) {
        clear_volume_chart();
        return;
    }
    // One slot per minute of the axis, so the bars stand under the price line; a later entry of
    // the same minute replaces an earlier one, minutes outside the axis have no bar.
    QList<qreal> positive_values(MINUTE_SLOTS, 0.0);
    QList<qreal> negative_values(MINUTE_SLOTS, 0.0);
    for (const QPointF &entry : volume_data) {
        const int x = int(entry.x());
        if (x < 0 || x >= MINUTE_SLOTS)
            continue;
        // A change between two volumes near the largest double has no finite height: the bar
        // stands at the largest.
        const double diff =
            std::clamp(entry.y(), -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        positive_values[x] = diff >= 0 ? diff : 0.0;
        negative_values[x] = diff >= 0 ? 0.0 : -diff;
    }
    // A day without any change keeps an axis of 0 to 1 rather than an empty one.
    const qreal tallest = std::max(*std::max_element(positive_values.cbegin(), positive_values.cend()),
                                   *std::max_element(negative_values.cbegin(), negative_values.cend()));
    const qreal highest = tallest > 0 ? tallest : 1.0;
    if (rising_set_ && falling_set_) {
        // The bars stay; only their heights change.
        replace_values(rising_set_, positive_values);
        replace_values(falling_set_, negative_values);
        volume_axis_y_->setRange(0, highest);
        return;
    }
    clear_volume_chart();
    auto *rising = new QBarSet(QStringLiteral("上涨"));
    rising->append(positive_values);
    rising->setColor(QColor(VOLUME_UP_COLOR));
    rising->setBorderColor(QColor(VOLUME_UP_COLOR));
    auto *falling = new QBarSet(QStringLiteral("下跌"));
    falling->append(negative_values);
    falling->setColor(QColor(VOLUME_DOWN_COLOR));
    falling->setBorderColor(QColor(VOLUME_DOWN_COLOR));
    auto *series = new QBarSeries;
    series->append(rising);
    series->append(falling);
    series->setBarWidth(0.8);
    volume_chart->addSeries(series);
    setup_volume_axes(highest);
    rising_set_ = rising;
    falling_set_ = falling;
}

void ShanghaiCompositeIndexTrendWidget::replace_values(QBarSet *set, const QList<qreal> &values)
{
    // All out, then all in: replaced one by one, the bars would be laid out again for each value.
    set->remove(0, set->count());
    set->append(values);
}

void ShanghaiCompositeIndexTrendWidget::setup_volume_axes(qreal highest)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, 240);
    axis->setTickCount(5);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setVisible(false);
    volume_chart->addAxis(axis, Qt::AlignBottom);
    // The heights have an axis of their own, from 0 to the highest bar: a bar series left to
    // scale itself only ever widens its range, so bars given lower heights later would shrink.
    auto *axis_y = new QValueAxis;
    axis_y->setRange(0, highest);
    axis_y->setVisible(false);
    volume_chart->addAxis(axis_y, Qt::AlignLeft);
    const auto series = volume_chart->series();
    for (QAbstractSeries *one : series) {
        one->attachAxis(axis);
        one->attachAxis(axis_y);
    }
    volume_axis_y_ = axis_y;
}
