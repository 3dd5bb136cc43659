#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "components/loader_thread.h"
#include "services/market.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class FeedView;
class QAreaSeries;
class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QNetworkReply;
class QValueAxis;

// The intraday chart of the Shanghai Composite index (000001) on the market overview page: the
// price of one trading day as a filled area over the trading minutes (0 = 09:30, 120 = 11:30 and
// 13:00, 240 = 15:00) and the volume change per minute as red/green bars below. The day comes from
// the service's trade-date list; both routes are asked and the one answering last is shown. The
// routes' requests go out from a loader thread of the widget's own, where their replies are parsed
// and read into the chart's points; only the drawing is left to the window's thread. The loader
// thread is stopped and waited for before the widget goes. While a load runs the charts say so;
// when the trade dates or both routes fail, the charts are covered by the failure and a click on it
// loads again (FeedView).
class ShanghaiCompositeIndexTrendWidget : public BasicWidget
{
    Q_OBJECT

public:
    using Rows = QList<services::IntradayRow>;

    static const QString CHART_BG_COLOR;
    static const QString AREA_GRADIENT_START;
    static const QString AREA_GRADIENT_END;
    static const QString LINE_COLOR;
    static const QString AXIS_LABEL_COLOR;
    static constexpr int AXIS_LABEL_FONT_SIZE = 10;
    static const QString VOLUME_UP_COLOR;
    static const QString VOLUME_DOWN_COLOR;
    static constexpr int MINUTE_SLOTS = 241; // minute offsets 0..240
    // The lowest the volume bars' plot gets, and the edge above and below it in its view.
    static constexpr int VOLUME_PLOT_MIN = 48;
    static constexpr int VOLUME_EDGE = 2;

    explicit ShanghaiCompositeIndexTrendWidget(QWidget *parent = nullptr);
    ~ShanghaiCompositeIndexTrendWidget() override;

    // Starts a load (trade dates, then both routes for the chosen day); a load supersedes the one
    // before it, whose requests still on the wire are aborted at once.
    void refresh();

    // The load of the charts (what they say in place).
    FeedView *feed_view() const { return feed_; }

    // --- the series, usable on their own ---
    // The day to show from the trade-date moments: the latest day not after `now`; before 09:30 of
    // that day the next entry of the list, when there is one. A day listed twice is its own next
    // entry, so it is chosen again.
    static std::optional<QDate> choose_trade_day(const QList<QDateTime> &date_list, const QDateTime &now);
    static bool is_valid_trading_time(const QDateTime &qdt);
    static int time_to_minutes_offset(const QDateTime &qdt);
    // (minute offset, price) of route 1 and route 2; a row outside the trading hours or without a
    // price is skipped.
    static QList<QPointF> parse_em_data_points(const Rows &data_list);
    static QList<QPointF> parse_sina_data_points(const Rows &data_list);
    // (minute offset, volume difference): route 1 previous − current (0 when the previous is not
    // above 0); route 2 current − previous, negated when the price fell (the reply's first row its
    // volume).
    static QList<QPointF> parse_em_volume_data(const Rows &data_list);
    static QList<QPointF> parse_sina_volume_data(const Rows &data_list);

    // Draws one route's records into both charts (as a route reply does).
    void show_route(const QDate &day, const QString &source, const Rows &records);

    QDateTime sh_index_date;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    QChart *volume_chart = nullptr;
    QChartView *volume_chart_view = nullptr;

private:
    // What a route's reply draws: the price points and the volume entries.
    struct RouteSeries
    {
        QList<QPointF> prices;
        QList<QPointF> volumes;
    };
    using RouteCall =
        std::function<QNetworkReply *(QObject *context, services::Handler<Rows>, services::FailureHandler)>;

    static RouteSeries route_series(const QString &source, const Rows &records);
    void draw_route(const QDate &day, const QString &source, const RouteSeries &series);

    void init_ui();
    void build_empty_trend_chart();
    // Puts the volume bars' plot under the price plot, as wide, and as high as its view allows.
    void align_volume_plot();

    // Aborts the routes' requests still waiting or on the wire (on the loader thread).
    void abort_routes();
    void request_query_trade_date();
    void request_query_szzs_index_trend(const QDate &day, const QString &symbol, const QString &period,
                                        const QString &start_date, const QString &end_date);
    void request_query_shanghai_index_trend(const QDate &day, const QString &req_date);
    void request_shang_hai_index_from_em(const QDate &day);
    void request_shang_hai_index_from_sina(const QDate &day);
    // A route's request, sent from the loader thread as call(loader, ...): its current
    // records are read there and drawn by draw_route; a `data` of another shape shows the day without
    // rows. The route's request still in flight in `slot` (touched on the loader thread only) is
    // aborted.
    void send_route_request(const QDate &day, const QString &source, const QString &progress_text,
                            QPointer<QNetworkReply> ShanghaiCompositeIndexTrendWidget::*slot, RouteCall call);
    void handle_calc_last_trade_date(const QList<QDateTime> &date_list);
    void update_chart_title(const QDate &day, const QString &source);

    void render_chart(const QList<QPointF> &data_points);
    void render_volume_chart(const QList<QPointF> &volume_data);
    void clear_chart();
    void clear_volume_chart();
    void setup_axes(const QList<double> &values);
    void setup_volume_axes(qreal highest);
    // Gives the bars of `set` new heights.
    static void replace_values(QBarSet *set, const QList<qreal> &values);

    QAreaSeries *area_series_ = nullptr;
    QLineSeries *upper_series_ = nullptr;
    QLineSeries *lower_series_ = nullptr;
    QValueAxis *axis_x_ = nullptr;
    // The volume bars of the last render (nullptr when none are drawn).
    QBarSet *rising_set_ = nullptr;
    QBarSet *falling_set_ = nullptr;
    QValueAxis *volume_axis_y_ = nullptr;

    RequestGeneration generation_;
    FeedView *feed_ = nullptr;
    QPointer<QNetworkReply> trade_date_reply_;
    // On the loader thread only.
    QPointer<QNetworkReply> route1_reply_;
    QPointer<QNetworkReply> route2_reply_;
    // The routes' requests are made from its context (see LoaderThread).
    LoaderThread loader_thread_{this, QStringLiteral("intraday_loader")};
};
