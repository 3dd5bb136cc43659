#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include "common/clock.h"
#include "common/json_read.h"
#include "market_index/market_feed.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLinearGradient>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <string_view>

using json = ShanghaiCompositeIndexTrendWidget::json;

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
const QString ROW_TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A trade-date text: "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" with an optional fraction of 1 to 6
// digits. The moment it stands for (a plain date: its midnight).
std::optional<QDateTime> trade_date_time(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), DAY_FORMAT);
    if (!day.isValid())
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return QDateTime(day, QTime(0, 0));
    QString fraction = match.captured(5);
    fraction = fraction.leftJustified(3, QLatin1Char('0')).left(3);
    const QTime time(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                     fraction.toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

// The number written by `count` digits of `text` from `from` (false when one is not a digit).
bool read_digits(std::string_view text, std::size_t from, std::size_t count, int *value)
{
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A date "yyyy-MM-dd" and a time "HH:mm:ss", every field at its full width.
bool read_plain(std::string_view date, std::string_view time, QDate *day, QTime *clock)
{
    if (date.size() != 10 || time.size() != 8 || date[4] != '-' || date[7] != '-' || time[2] != ':' ||
        time[5] != ':')
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!read_digits(date, 0, 4, &y) || !read_digits(date, 5, 2, &mo) || !read_digits(date, 8, 2, &d) ||
        !read_digits(time, 0, 2, &h) || !read_digits(time, 3, 2, &mi) || !read_digits(time, 6, 2, &sec))
        return false;
    *day = QDate(y, mo, d);
    *clock = QTime(h, mi, sec);
    return day->isValid() && clock->isValid();
}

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

// Reads the times of route rows ("yyyy-MM-dd HH:mm:ss", local time) for one reply. On a day the
// local clock is not put forward or back every valid time of day is a valid local time, so a text
// in the plain form is read by its fields; any other text, or a day with a change of clock, goes
// through the full date-time parser.
class RowTimes
{
public:
    // The time of day of a route row in the trading hours, or nothing when it has no usable time.
    std::optional<QTime> of(const json &row, bool route1)
    {
        std::optional<QTime> time;
        if (route1) {
            const std::string *text = text_of(row, "时间");
            if (!text)
                return std::nullopt;
            const std::string_view view(*text);
            if (!(view.size() == 19 && view[10] == ' ' && read(view.substr(0, 10), view.substr(11), &time)))
                time = parsed(QString::fromStdString(*text));
        } else {
            const std::string *date = text_of(row, "price_date");
            const std::string *clock = text_of(row, "price_time");
            if (!date || !clock)
                return std::nullopt;
            if (!read(*date, *clock, &time))
                time =
                    parsed(QString::fromStdString(*date) + QLatin1Char(' ') + QString::fromStdString(*clock));
        }
        if (!time || !trading_minute(*time))
            return std::nullopt;
        return time;
    }

private:
    // A non-empty text under `key`.
    static const std::string *text_of(const json &row, const char *key)
    {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
            return nullptr;
        return &it->get_ref<const std::string &>();
    }

    // The plain form on a steady day; false leaves the text to the full parser.
    bool read(std::string_view date, std::string_view clock, std::optional<QTime> *time)
    {
        QDate day;
        QTime read_time;
        if (!read_plain(date, clock, &day, &read_time) || !steady(day))
            return false;
        *time = read_time;
        return true;
    }

    static std::optional<QTime> parsed(const QString &text)
    {
        const QDateTime qdt = QDateTime::fromString(text, ROW_TIME_FORMAT);
        if (!qdt.isValid())
            return std::nullopt;
        return qdt.time();
    }

    // Whether local time runs at one offset from midnight to midnight on `day`.
    bool steady(const QDate &day)
    {
        if (day != day_) {
            const QDateTime start(day, QTime(0, 0));
            const QDateTime end(day.addDays(1), QTime(0, 0));
            day_ = day;
            steady_ = start.isValid() && end.isValid() && start.time() == QTime(0, 0) &&
                      end.time() == QTime(0, 0) && start.offsetFromUtc() == end.offsetFromUtc();
        }
        return steady_;
    }

    QDate day_;
    bool steady_ = false;
};

// A price: present and a number (a row without one is not plotted).
std::optional<double> price_of(const json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end())
        return std::nullopt;
    return market_feed::figure(row, key);
}

QList<QPointF> parse_points(const json &data_list, bool route1)
{
    QList<QPointF> points;
    if (!data_list.is_array())
        return points;
    points.reserve(int(data_list.size()));
    RowTimes times;
    for (const json &row : data_list) {
        if (!row.is_object())
            continue;
        const auto time = times.of(row, route1);
        if (!time)
            continue;
        const auto price = price_of(row, route1 ? "收盘" : "price");
        if (!price)
            continue;
        points.append(QPointF(minutes_offset(*time), *price));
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

    auto *layout = new QVBoxLayout;
    layout->addWidget(chart_view, 3);
    layout->addWidget(volume_chart_view, 1);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    setLayout(layout);
}

void ShanghaiCompositeIndexTrendWidget::build_empty_trend_chart()
{
    chart = new QChart;
    chart->setTitle(TITLE_PREFIX + Clock::today().toString(DAY_FORMAT));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->hide();
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundBrush(QColor(CHART_BG_COLOR));
    chart_view = new QChartView(chart);
    chart_view->setBackgroundBrush(QColor(CHART_BG_COLOR));
    chart_view->setRenderHint(QPainter::Antialiasing);
}

// ---- trade date and routes ----------------------------------------------------------------

void ShanghaiCompositeIndexTrendWidget::refresh()
{
    generation_.next();
    request_query_trade_date();
}

void ShanghaiCompositeIndexTrendWidget::send_get_request(const QString &endpoint, const QUrlQuery &query,
                                                         const QString &progress_text,
                                                         const QString &error_msg,
                                                         QPointer<QNetworkReply> &slot,
                                                         std::function<void(const json &)> handler)
{
    const int stamp = generation_.current();
    auto handle = [this, stamp, error_msg, handler](const net::ReplyResult &result) {
        if (!generation_.is_current(stamp))
            return;
        if (!result.ok || market_feed::empty_payload(result.payload)) {
            const QString text = market_feed::frame_failure_text(result, error_msg);
            if (!text.isEmpty())
                emit status_bar_text_changed(text);
            return;
        }
        handler(result.payload);
    };
    QNetworkReply *reply =
        net::call(net::Endpoint::get(endpoint, query, market_feed::frame_check()), this, handle, handle);
    market_feed::connect_progress(this, reply, generation_, stamp, progress_text);
    market_feed::replace_in_flight(slot, reply);
}

void ShanghaiCompositeIndexTrendWidget::request_query_trade_date()
{
    send_get_request(QStringLiteral("/fund/trade_date"), {}, QStringLiteral("查询交易日期:"),
                     QStringLiteral("查询交易日期"), trade_date_reply_,
                     [this](const json &data) { handle_calc_last_trade_date(data); });
}

void ShanghaiCompositeIndexTrendWidget::request_query_szzs_index_trend(const QDate &day,
                                                                       const QString &symbol,
                                                                       const QString &period,
                                                                       const QString &start_date,
                                                                       const QString &end_date)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("symbol"), symbol);
    net::add_query_item(query, QStringLiteral("period"), period);
    net::add_query_item(query, QStringLiteral("start_date"), start_date);
    net::add_query_item(query, QStringLiteral("end_date"), end_date);
    send_get_request(QStringLiteral("/index/index_zh_a_hist_min_em"), query,
                     QStringLiteral("查询上证指数分时走势(线路一):"), QString(), route1_reply_,
                     [this, day](const json &data) { show_route(day, QStringLiteral("线路1"), data); });
}

void ShanghaiCompositeIndexTrendWidget::request_query_shanghai_index_trend(const QDate &day,
                                                                           const QString &req_date)
{
    send_get_request(QStringLiteral("/index/get_day_shang_zheng_trend"),
                     net::make_query({{QStringLiteral("date"), req_date}}),
                     QStringLiteral("查询上证指数分时走势(线路二):"), QString(), route2_reply_,
                     [this, day](const json &data) { show_route(day, QStringLiteral("线路2"), data); });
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

std::optional<QDate> ShanghaiCompositeIndexTrendWidget::choose_trade_day(const json &date_list,
                                                                         const QDateTime &now)
{
    if (!date_list.is_array())
        return std::nullopt;
    QList<QDate> days;
    for (const json &record : date_list) {
        const auto text = json_read::text(record, "trade_date");
        if (!text)
            continue;
        const auto moment = trade_date_time(*text);
        if (!moment || *moment > now || days.contains(moment->date()))
            continue;
        days.append(moment->date());
    }
    if (days.isEmpty())
        return std::nullopt;
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    if (now < QDateTime(days.first(), QTime(9, 30)) && days.size() > 1)
        return days.at(1);
    return days.first();
}

void ShanghaiCompositeIndexTrendWidget::handle_calc_last_trade_date(const json &date_list)
{
    const auto day = choose_trade_day(date_list, Clock::now());
    if (!day)
        return;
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
                                                   const json &records)
{
    const bool route1 = source == QStringLiteral("线路1");
    update_chart_title(day, source);
    render_chart(route1 ? parse_em_data_points(records) : parse_sina_data_points(records));
    render_volume_chart(route1 ? parse_em_volume_data(records) : parse_sina_volume_data(records));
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

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_em_data_points(const json &data_list)
{
    return parse_points(data_list, true);
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_sina_data_points(const json &data_list)
{
    return parse_points(data_list, false);
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_em_volume_data(const json &data_list)
{
    QList<QPointF> entries;
    if (!data_list.is_array())
        return entries;
    double prev_volume = 0.0;
    RowTimes times;
    for (const json &row : data_list) {
        if (!row.is_object())
            continue;
        const auto time = times.of(row, true);
        if (!time)
            continue;
        const auto volume = market_feed::figure(row, "成交量");
        if (!volume)
            continue;
        const double value = prev_volume > 0 ? prev_volume - *volume : 0.0;
        entries.append(QPointF(minutes_offset(*time), value));
        prev_volume = *volume;
    }
    return entries;
}

QList<QPointF> ShanghaiCompositeIndexTrendWidget::parse_sina_volume_data(const json &data_list)
{
    QList<QPointF> entries;
    if (!data_list.is_array())
        return entries;
    double prev_volume = 0.0;
    double prev_price = 0.0;
    int idx = -1;
    RowTimes times;
    for (const json &row : data_list) {
        ++idx;
        if (!row.is_object())
            continue;
        const auto time = times.of(row, false);
        if (!time)
            continue;
        const auto volume = market_feed::figure(row, "volume");
        const auto price = price_of(row, "price");
        if (!volume || !price)
            continue;
        double value = *volume;
        if (idx != 0) {
            value = *volume - prev_volume;
            if (*price - prev_price < 0)
                value = -value;
        }
        entries.append(QPointF(minutes_offset(*time), value));
        prev_volume = *volume;
        prev_price = *price;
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
    const double min_val = *min_it;
    const double max_val = *max_it;
    double span = max_val - min_val;
    if (!(span > 0))
        span = std::max(std::abs(max_val) * 0.01, 1.0);
    auto *axis_y = new QValueAxis;
    axis_y->setRange(min_val - 0.05 * span, max_val + 0.05 * span);
    axis_y->setLabelFormat(QStringLiteral("%.3f"));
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
        const double diff = entry.y();
        positive_values[x] = diff >= 0 ? diff : 0.0;
        negative_values[x] = diff >= 0 ? 0.0 : -diff;
    }
    const qreal highest = std::max(*std::max_element(positive_values.cbegin(), positive_values.cend()),
                                   *std::max_element(negative_values.cbegin(), negative_values.cend()));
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
