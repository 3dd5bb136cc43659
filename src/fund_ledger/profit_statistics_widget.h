#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/failure.h"
#include "services/ledger_analysis.h"
#include "services/ledger_id.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AssetMapWidget;
class CustomBarChart;
class FundRatioWidget;
class GroupAssetMapWidget;
class GroupRankWidget;
class QChart;
class QChartView;
class QDateTimeAxis;
class QGridLayout;
class QLabel;
class QLineSeries;
class QNetworkReply;
class QPieSeries;
class QPushButton;
class QTabWidget;
class QValueAxis;
class StockPortfolioWidget;
class SummaryItemWidget;
class ViewLoad;

// "收益分析": four figure tiles over one ledger's holdings above nine analysis tabs (ranking by
// yesterday's profit, profit-rate and market-value trends, allocation pie, hosted fund-ratio,
// group-ranking and stock look-through widgets, a month calendar of daily profits and the asset
// maps).
//
// Each request kind carries its own generation and the ledger it was made for: a superseded reply
// or one for another ledger is dropped. The tiles and the holdings-based tabs (ranking, allocation,
// asset maps) share one holdings load, which is stale for another ledger and after a change of the
// ledger made on another page (ledger_changed_elsewhere, relayed by the ledger page): refresh() on
// any tab loads stale holdings again besides the tab's own load, and so does choosing "资产配置" or
// "资产地图"; the other tabs load their own data whenever they are chosen. A new load of a kind, and
// another ledger, abort the load of that kind still in flight, so a hung one holds no connection;
// the loads of the other kinds go on.
//
// Every tile, chart, list and map shows the current ledger's newest figures or says it has none:
// from another ledger on, after clear_figures() and after its load failed, a tile reads "--" and a
// chart or map is empty under its ViewLoad's sign ("载入中…", or the failure with a way to load again). A
// failure is also told in the status line and its box.
class ProfitStatisticsWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit ProfitStatisticsWidget(QWidget *parent = nullptr);
    ~ProfitStatisticsWidget() override;

    void set_ledger_id(services::OptionalLedgerId ledger_id);
    void refresh();
    // A reload the user did not ask for (the program's own, after a change): its failures say so on
    // this page (its status line, the failure in place of the figures), never in a box over whatever
    // page the user is on. The next load the user asks for tells its failures in a box again.
    void refresh_unasked();
    // The ledger list was not read again under "刷新" (`reason`), nor were these figures: the tiles
    // read "--" and every view of the page says so in place; a click on one runs `retry`.
    void refresh_failed(const QString &reason, std::function<void()> retry);
    // `ledger_id` was changed on another page: the holdings shown are stale (the ledger page
    // reloads the page in view).
    void ledger_changed_elsewhere(services::LedgerId ledger_id);
    // The figures shown are outdated (a change of the ledger was answered): every tile reads "--",
    // every chart, list and map empties under "载入中…" until its figures are read again, and the
    // loads still on their way (which may bring figures from before the change) are dropped.
    void clear_figures();

    services::OptionalLedgerId ledger_id;

    SummaryItemWidget *total_asset_widget = nullptr;
    SummaryItemWidget *total_profit_widget = nullptr;
    SummaryItemWidget *total_profit_rate_widget = nullptr;
    SummaryItemWidget *daily_profit_widget = nullptr;
    QTabWidget *tab_widget = nullptr;
    QWidget *profit_rank_tab = nullptr;
    QWidget *profit_trend_tab = nullptr;
    QWidget *asset_trend_tab = nullptr;
    QWidget *asset_allocation_tab = nullptr;
    QWidget *fund_ratio_tab = nullptr;
    QWidget *group_rank_tab = nullptr;
    QWidget *profit_calendar_tab = nullptr;
    QWidget *asset_map_tab = nullptr;
    QWidget *stock_portfolio_tab = nullptr;
    CustomBarChart *custom_bar_chart = nullptr;

    // Trends (tabs 1 and 2).
    QChart *profit_chart = nullptr;
    QLineSeries *line_series = nullptr;
    QDateTimeAxis *date_axis = nullptr;
    QValueAxis *value_axis = nullptr;
    QChart *asset_chart = nullptr;
    QLineSeries *asset_line_series = nullptr;
    QDateTimeAxis *asset_date_axis = nullptr;
    QValueAxis *asset_value_axis = nullptr;

    // Allocation (tab 3) and the hosted widgets.
    QPieSeries *pie_series = nullptr;
    QChart *chart = nullptr;
    FundRatioWidget *fund_ratio_widget = nullptr;
    GroupRankWidget *group_rank_widget = nullptr;
    StockPortfolioWidget *stock_portfolio_widget = nullptr;
    AssetMapWidget *asset_map_widget = nullptr;
    GroupAssetMapWidget *group_asset_map_widget = nullptr;
    QTabWidget *asset_map_sub_tab = nullptr;

    // Calendar (tab 6).
    QDate current_date;
    QLabel *month_label = nullptr;
    QPushButton *prev_month_btn = nullptr;
    QPushButton *next_month_btn = nullptr;
    QGridLayout *calendar_grid = nullptr;
    QWidget *calendar_area = nullptr; // holds the grid

    // The loads of the views this page fills itself (the hosted widgets have their own).
    ViewLoad *rank_view_load = nullptr;
    ViewLoad *profit_trend_view_load = nullptr;
    ViewLoad *asset_trend_view_load = nullptr;
    ViewLoad *allocation_view_load = nullptr;
    ViewLoad *calendar_view_load = nullptr;
    ViewLoad *asset_map_view_load = nullptr;
    ViewLoad *group_map_view_load = nullptr;

    // The fills of each reply (public for the tests and benchmarks). The tiles, the ranking, the
    // allocation pie and both asset maps leave out holdings with values of the wrong kind.
    void update_statistics(const QList<services::AnalysisHolding> &holdings);
    void update_profit_trend(const QList<services::YieldPoint> &trend_list);
    void update_asset_trend(const QList<services::MarketValuePoint> &asset_trend_data);
    void update_asset_allocation(const QList<services::AnalysisHolding> &holdings);
    void update_group_asset_map(const QList<services::AnalysisHolding> &holdings);
    void update_calendar();
    void update_daily_profit(const QList<services::DailyProfit> &daily_profit_data);
    void on_prev_month();
    void on_next_month();

    // The day cell of `date` in the grid shown (null when that day is not in the month shown).
    QWidget *day_cell(const QDate &date) const;

private:
    void init_ui();
    void init_profit_rank_tab();
    void init_profit_trend_tab();
    void init_asset_trend_tab();
    void init_asset_allocation_tab();
    void init_fund_ratio_tab();
    void init_group_rank_tab();
    void init_profit_calendar_tab();
    void init_asset_map_tab();
    void init_stock_portfolio_tab();
    void on_tab_widget_current_changed(int idx);
    void load_tab(int idx, bool from_refresh);
    // Whether the loads under way were asked by the program, not the user (no failure box).
    void set_unasked(bool unasked);
    bool unasked_ = false;
    bool has_ledger() const;
    void reset_tiles();

    void fetch_holdings();
    void fetch_profit_trend();
    void fetch_asset_trend();
    void fetch_daily_profit();
    // Starts a request of `generation` for the ledger shown: emits `start_text` and, with a ledger,
    // aborts `load` (the kind's load it replaces) and answers whether a reply is still the latest of
    // its kind for that ledger (empty without one).
    std::function<bool()> start_fetch(const QString &start_text, RequestGeneration &generation,
                                      QPointer<QNetworkReply> &load);
    // The failure handler of such a request: when still current, `mark_failed` empties the views of
    // the kind and tells the failure over them in place (their ViewLoads), one of them with its box
    // where `boxed` (a load the user asked for; ViewLoad places it); the failure's text goes to the
    // status bar.
    services::FailureHandler failure_handler(std::function<bool()> current,
                                             std::function<void(const QString &, bool boxed)> mark_failed);
    // The views the holdings fill (ranking, allocation, both maps; the tiles apart), and their
    // loads.
    void clear_holdings_views();
    QList<ViewLoad *> holdings_view_loads() const;
    // Empties a trend chart and sets its axes back (no range of earlier figures).
    void clear_trend(QLineSeries *series, QDateTimeAxis *dates, QValueAxis *values);
    // A view without figures says that they are on their way; figures shown stay until replaced.
    static void mark_loading(ViewLoad *load);
    // The loads of every view this page fills itself.
    QList<ViewLoad *> all_view_loads() const;

    // A day cell for `day` (its number, a profit of "0.00", untinted), not yet in the grid.
    QWidget *new_day_cell(int day);

    // The holdings shown are older than a change of the ledger, or not of this ledger.
    bool holdings_stale_ = true;
    // A holdings load of the current generation is under way.
    bool holdings_loading_ = false;
    // The calendar's cells, kept across months: the day cells by day of month (the first
    // shown_days_ of them in the grid), the blank ones.
    int shown_days_ = 0;
    QList<QWidget *> day_cells_;
    QList<QWidget *> blank_cells_;
    RequestGeneration holdings_generation_;
    QPointer<QNetworkReply> holdings_load_; // its load in flight
    RequestGeneration profit_trend_generation_;
    QPointer<QNetworkReply> profit_trend_load_;
    RequestGeneration asset_trend_generation_;
    QPointer<QNetworkReply> asset_trend_load_;
    RequestGeneration daily_profit_generation_;
    QPointer<QNetworkReply> daily_profit_load_;
};
