#pragma once

#include "common/fund_type.h"
#include "common/request_generation.h"
#include "services/fund_history.h"
#include "services/ledger.h"
#include "services/ledger_id.h"
#include "services/ledger_trades.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class FundArchiveLookup;
class QNetworkReply;
class LoadRound;
class ViewLoad;

class QAbstractButton;
class QButtonGroup;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTreeWidget;
class QVBoxLayout;

// One holding of a ledger in detail: its figures as the holdings list gave them, its trades, its
// performance against the CSI 300 index with buy and sell markers, its daily profit, its share of
// the ledger. "详情" opens the fund's own detail window. The dialog only reads.
//
// Each read tells its load on the view its figures show in (ViewLoad): the trades list, 持有天数 (from
// the trades), 持仓占比 (from the ledger's holdings), the performance chart (the fund's series), the
// index's line under the chart and the daily profit chart. While a read runs its view says so; a
// failure is told there with its reason and a click that reads it again, and in one box at most
// while the dialog is the window the user is at.
class AssetDetailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AssetDetailDialog(const services::LedgerHolding &holding_data, QWidget *parent = nullptr);

    // Starts every load: trades, ledger holdings, the fund's net-value history (by its kind), the
    // index series and the daily profits. Called once, before the dialog runs.
    void query_data();
    // A change of `ledger` was answered: when it is the holding's ledger, its figures read "--" and
    // its trades and daily profits are covered ("载入中…") until they are read again, which starts
    // now; the holding's figures come from the ledger's holdings as they are now.
    void ledger_changed(services::LedgerId ledger);

    // One row of the fund's stored series as the chart reads it.
    struct NetValueRow
    {
        QString net_value_date;        // "YYYY-MM-DD"
        QVariant cumulative_net_value; // as stored
    };

    // One point of the performance chart: its day, the local midnight of that day in milliseconds
    // since the epoch, and the change in per cent.
    struct ChartPoint
    {
        QDate date;
        qint64 msecs = 0;
        double value = 0;
    };

    // The drawing of the performance chart: the fund line as the change from its first usable
    // cumulative net value in per cent, the trade markers and (with index entries) the index line.
    void set_chart_data_v2(const QList<NetValueRow> &net_value_list,
                           const QList<services::IndexDay> &index_list);
    // Orders the rows oldest first, cuts the index entries to their span and draws them.
    void handle_fund_history_net_value_for_chart(QList<NetValueRow> data_list);
    // "2024-01-02T00:00:00.000" (one to six fraction digits) or "2024-01-02" (midnight); invalid
    // for anything else.
    static QDateTime convert_str_to_date(const QString &date_str);
    // The date axis of both charts (label format and ticks by span); nullptr for no dates.
    static QDateTimeAxis *create_x_axis(const QList<QDateTime> &dates);
    // Draws the daily profits oldest first (entries without an ISO date or a number left out).
    void set_profit_chart_data(const QList<services::DailyProfitPoint> &daily_profit_list);

    services::LedgerHolding holding_data;
    QString fund_code;
    FundPrimaryClassification fund_primary_type = FundPrimaryClassification::UnknownFund;
    QString compare_index = QStringLiteral("sh000300");
    QList<services::IndexDay> compare_index_hist;
    QList<services::IndexDay> compare_index_list;
    QString start_net_value_date;
    QString end_net_value_date;
    QStringList buy_date_list;
    QStringList sell_date_list;

    QLabel *label_fund_abbr = nullptr;
    QLabel *label_fund_code = nullptr;
    QLabel *label_fund_type = nullptr;
    QLabel *label_market_value = nullptr;
    QLabel *label_holding_share = nullptr;
    QLabel *label_holding_cost = nullptr;
    QLabel *label_holding_days = nullptr;
    QLabel *label_holding_percent = nullptr;
    QLabel *label_holding_profit = nullptr;
    QLabel *label_holding_profit_rate = nullptr;
    QLabel *label_yesterday_profit = nullptr;
    QLabel *label_yesterday_profit_rate = nullptr;
    QLabel *label_nav = nullptr;
    QTreeWidget *transaction_tree = nullptr;
    QButtonGroup *group_fund_type = nullptr;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    // Under the chart, the line of the index's load: "载入中…" while it runs, its failure (with the
    // reason and a click that asks for it again) while the fund line above stays readable.
    QWidget *index_line = nullptr;
    QLineSeries *upper_series = nullptr;
    QLineSeries *compare_series = nullptr;
    QChart *profit_chart = nullptr;
    QChartView *profit_chart_view = nullptr;
    QLineSeries *profit_series = nullptr;

private:
    void init_ui();
    QLayout *build_title();
    QLayout *build_market_detail();
    void build_transaction_records();
    QWidget *build_performance_trend();
    void build_empty_trend_chart();
    QWidget *build_profit_detail();
    void build_empty_profit_chart();
    void on_btn_detail_clicked();
    // The figures block from holding_data; "--" in every figure.
    void show_holding_figures();
    void show_no_holding_figures();

    // The holding's ledger; nothing is asked of the ledger without one.
    std::optional<services::LedgerId> ledger() const;
    void fetch_fund_transactions(const QString &code);
    void display_fund_transactions(const QList<services::LedgerTransaction> &transactions);
    // The trades could not be read (`text`): neither could 持有天数.
    void trades_failed(const QString &text);
    void calc_holding_days(const QString &first_trade_date);
    void fetch_holdings();
    void fetch_daily_profit();

    // The chart's load: the fund's series for its kind, downloaded and stored, then drawn.
    void load_history();
    void history_failed(const services::Failure &failure);
    // The fund's series is stored and drawn as far as the store holds it: the chart's load ends.
    void history_loaded();
    // How a view tells its load's failure in place: covered (the heading, the failure with its
    // reason, the click), on one line under the chart (the failure with its reason, the click), or
    // over a figure's label ("载入失败" and the click, the failure with its reason in the tool tip).
    enum class Shape { Cover, Line, Figure };
    // Tells the failure `text` of `load`, the reason of `reply`'s transfer beside it in place: in a
    // box as well where ViewLoad's rule gives one, unless another failure of the dialog that came in
    // a box still stands (one failure, one box) or `in_place_only` (another view's load tells it).
    void load_failed(ViewLoad *load, const QString &text, QNetworkReply *reply, Shape shape = Shape::Cover,
                     bool in_place_only = false);
    // A load of `view_load` starts: its sign goes up (a failure it told goes).
    void load_started(ViewLoad *view_load);
    void join_round(ViewLoad *view_load);

    void fetch_open_fund_history_net_value(const QString &code, const QString &indicator);
    void fetch_exchange_fund_history_net_value(const QString &code, const QString &start_date,
                                               const QString &end_date);
    void fetch_fund_cumulative_net_value(const QString &code);
    void download_history(services::HistoryKind kind, const QString &code, int stamp, bool cumulative,
                          const QString &start_date = {}, const QString &end_date = {});
    void handle_history_reply(const services::StoredHistory &history, bool cumulative);
    bool update_net_value_history_local_db(const services::StoredHistory &history, bool cumulative);
    void query_fund_history_unit_net_value(const QString &duration = QStringLiteral("all"));
    void query_fund_history_cumulative_net_value(const QString &duration = QStringLiteral("all"));
    void query_exchange_fund_history_net_value();

    void fetch_query_stock_zh_index_daily(const QString &symbol);
    void handle_compare_index_hist();
    void start_fund_line();
    void draw_whole_series();
    void draw_performance(const QList<ChartPoint> &fund, const QList<ChartPoint> &index, bool with_index);
    void on_fund_type_button_clicked(QAbstractButton *button);

    bool cumulative_requested_ = false;
    bool cumulative_done_ = false;
    // The fund's overview is made sure of (stored, or asked of the service) before its window opens.
    FundArchiveLookup *archive_lookup_ = nullptr;
    // The loads of the trades list and of the daily profit chart (their signs, failures, way back).
    ViewLoad *trades_view_load_ = nullptr;
    ViewLoad *profit_view_load_ = nullptr;
    // The loads of the performance chart (the fund's series), of its index line, of 持有天数 (from
    // the trades) and of 持仓占比 (from the ledger's holdings).
    ViewLoad *chart_view_load_ = nullptr;
    ViewLoad *index_view_load_ = nullptr;
    ViewLoad *days_view_load_ = nullptr;
    ViewLoad *percent_view_load_ = nullptr;
    // One failure, one box: the round the dialog's reads join (made with the first of them).
    LoadRound *round_ = nullptr;
    // A change made the holding's figures older than the ledger's: the next holdings reply brings them.
    bool outdated_ = false;
    QString earliest_trade_; // of the trades shown
    // The reads that a change's reread replaces (the one under way is aborted).
    RequestGeneration trades_generation_;
    QPointer<QNetworkReply> trades_load_;
    RequestGeneration holdings_generation_;
    QPointer<QNetworkReply> holdings_load_;
    RequestGeneration profit_generation_;
    QPointer<QNetworkReply> profit_load_;
    RequestGeneration history_generation_;
    QPointer<QNetworkReply> history_load_;
    RequestGeneration index_generation_;
    QPointer<QNetworkReply> index_load_;
};
