/*
 * Builds a ledger's profit page, four figure tiles above a set of analysis tabs, and keeps its
 * views in step with the ledger shown. Setting another ledger drops the loads under way and
 * empties the views. Loading starts when a refresh or a tab choice reaches load_tab, which picks
 * the requests by tab index. Each holdings request takes a stamp from start_fetch, and its reply
 * or failure is checked against that stamp and the ledger before it touches a view. A reply that
 * passes goes through update_statistics, which fills the tiles, ranking, pie and both maps from
 * one list, so these agree with each other.
 */
#include "fund_ledger/profit_statistics_widget.h"

#include "components/custom_bar_chart.h"
#include "components/view_load.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "fund_ledger/modules/fund_ratio_widget.h"
#include "fund_ledger/modules/group_asset_map_widget.h"
#include "fund_ledger/modules/group_rank_widget.h"
#include "fund_ledger/modules/stock_portfolio_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "services/ledger.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QLineSeries>
#include <QNetworkReply>
#include <QPair>
#include <QPieSeries>
#include <QPieSlice>
#include <QSizePolicy>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A tab widget that lays its tab bar and pages out again only when their size hints changed. A
// plain one answers every layout request from inside a page (a label of the calendar taking a
// new text) by repainting itself whole, every page widget with it; here such a change repaints
// only the widgets that changed.
class SteadyTabWidget : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;

protected:
    // Swallows a layout request when the hints match those of the last one let through. Returning
    // true marks the event as handled, so QTabWidget does not see it; other event types pass on
    // unchanged.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            // The page hints and the bar's own hint are both kept, so a change in the tab bar
            // alone is also enough to lay out again.
            const Hints now{sizeHint(), minimumSizeHint(), tabBar()->sizeHint()};
            // The first request goes through whatever its hints are, as there is nothing laid out
            // yet to compare with.
            if (laid_out_ && now == hints_)
                return true;
            // Remembered before the base class handles the event, so a request that repeats these
            // hints is recognised as unchanged.
            hints_ = now;
            laid_out_ = true;
        }
        return QTabWidget::event(event);
    }

private:
    // A snapshot of what the layout depends on. The defaulted comparison covers each member, so a
    // hint added here takes part in the check without further code.
    struct Hints
    {
        QSize size;
        QSize minimum;
        QSize bar;
        bool operator==(const Hints &) const = default;
    };
    Hints hints_;
    bool laid_out_ = false;
};

} // namespace

namespace {

// Slice colours, taken in turn by update_asset_allocation. That method wraps its index at 10, so
// the number of entries here and the divisor there must change together.
const QColor slice_palette[] = {QColor(42, 130, 218), QColor(46, 204, 113), QColor(241, 196, 15),
                                QColor(231, 76, 60),  QColor(155, 89, 182), QColor(52, 73, 94),
                                QColor(22, 160, 133), QColor(142, 68, 173), QColor(243, 156, 18),
                                QColor(211, 84, 0)};

} // namespace

ProfitStatisticsWidget::ProfitStatisticsWidget(QWidget *parent) : BasicWidget(parent)
{
    init_ui();
}

ProfitStatisticsWidget::~ProfitStatisticsWidget() = default;

// Builds the tiles first, then the tabs, then the reload links. The links come last because they
// use the ViewLoad pointers that the tab builders set.
void ProfitStatisticsWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    auto *summary = new QHBoxLayout;
    summary->setContentsMargins(0, 10, 0, 0);
    summary->setSpacing(20);
    // No figure until the ledger's holdings are read (ledger_view::show_no_totals).
    const QString none = QStringLiteral("--");
    total_asset_widget = new SummaryItemWidget(QStringLiteral("总资产"), none, this);
    total_profit_widget = new SummaryItemWidget(QStringLiteral("总收益"), none, this);
    total_profit_rate_widget = new SummaryItemWidget(QStringLiteral("总收益率"), none, this);
    daily_profit_widget = new SummaryItemWidget(QStringLiteral("日收益"), none, this);
    for (SummaryItemWidget *tile :
         {total_asset_widget, total_profit_widget, total_profit_rate_widget, daily_profit_widget}) {
        tile->setMinimumWidth(150);
        summary->addWidget(tile);
    }
    summary->addStretch();
    layout->addLayout(summary);

    tab_widget = new SteadyTabWidget(this);
    // One row per tab: the member that receives the page, its object name, title, style and the
    // method that fills it. The row order is the tab index that load_tab switches on, counted from
    // 0, so moving or inserting a row means renumbering the cases there.
    const struct
    {
        QWidget **member;
        const char *name;
        const char *title;
        const char *style;
        void (ProfitStatisticsWidget::*build)();
    } tabs[] = {
        {&profit_rank_tab, "profit_rank_tab", "基金收益排行", "background-color:black;",
         &ProfitStatisticsWidget::init_profit_rank_tab},
        {&profit_trend_tab, "profit_trend_tab", "收益走势", "background-color:black;",
         &ProfitStatisticsWidget::init_profit_trend_tab},
        {&asset_trend_tab, "asset_trend_tab", "资产走势", "background-color:black;",
         &ProfitStatisticsWidget::init_asset_trend_tab},
        {&asset_allocation_tab, "asset_allocation_tab", "资产配置", "background-color:black;",
         &ProfitStatisticsWidget::init_asset_allocation_tab},
        {&fund_ratio_tab, "fund_ratio_tab", "基金占比", "background-color:#031C20;",
         &ProfitStatisticsWidget::init_fund_ratio_tab},
        {&group_rank_tab, "group_rank_tab", "分组排名", "background-color:#031C20;",
         &ProfitStatisticsWidget::init_group_rank_tab},
        {&profit_calendar_tab, "profit_calendar_tab", "收益日历", "background-color:black;",
         &ProfitStatisticsWidget::init_profit_calendar_tab},
        {&asset_map_tab, "asset_map_tab", "资产地图", "background-color:black;",
         &ProfitStatisticsWidget::init_asset_map_tab},
        {&stock_portfolio_tab, "stock_portfolio_tab", "重仓分析", "background-color:#031C20;",
         &ProfitStatisticsWidget::init_stock_portfolio_tab},
    };
    // The page must exist before its build method runs, since that method installs a layout on the
    // member. Adding the first tab makes it current, but the currentChanged connections are made
    // after this loop, so construction starts no load.
    for (const auto &tab : tabs) {
        *tab.member = new QWidget;
        (*tab.member)->setObjectName(QLatin1String(tab.name));
        (*tab.member)->setStyleSheet(QLatin1String(tab.style));
        (this->*tab.build)();
        tab_widget->addTab(*tab.member, QString::fromUtf8(tab.title));
    }
    // Only the tab in view counts for the room the page asks for: the calendar's six weeks do not
    // squash the charts of the other tabs, which keep their axes in a laptop screen's window.
    const auto room_for_current = [this](int current) {
        // An Ignored vertical policy takes a page's size hint out of the height asked for. With
        // tab 6 current, only page 6 is Preferred; after a move to tab 1 the roles swap.
        for (int i = 0; i < tab_widget->count(); ++i)
            tab_widget->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == current ? QSizePolicy::Preferred
                                                                                      : QSizePolicy::Ignored);
    };
    // Called once by hand, because the first tab became current before the connection below
    // existed.
    room_for_current(tab_widget->currentIndex());
    connect(tab_widget, &QTabWidget::currentChanged, this, room_for_current);
    connect(tab_widget, &QTabWidget::currentChanged, this,
            &ProfitStatisticsWidget::on_tab_widget_current_changed);
    layout->addWidget(tab_widget);

    // A failure clicked loads its view's figures again.
    for (ViewLoad *load : holdings_view_loads())
        load->set_reload([this] { fetch_holdings(); });
    // The trends and the calendar have a request each, so a click on one of them repeats that
    // request alone, while any of the four holdings views above repeats the load they share.
    profit_trend_view_load->set_reload([this] { fetch_profit_trend(); });
    asset_trend_view_load->set_reload([this] { fetch_asset_trend(); });
    calendar_view_load->set_reload([this] { fetch_daily_profit(); });
    // No figures before the first reply.
    for (ViewLoad *load : all_view_loads())
        load->start();
}

// Sets up the ranking chart without bars; update_statistics supplies them. The ViewLoad made here
// heads both load lists, which makes this the view that carries a failure's box.
void ProfitStatisticsWidget::init_profit_rank_tab()
{
    auto *layout = new QVBoxLayout(profit_rank_tab);
    layout->setContentsMargins(0, 5, 0, 0);
    custom_bar_chart = new CustomBarChart;
    custom_bar_chart->title = QStringLiteral("基金日收益排行");
    custom_bar_chart->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(custom_bar_chart);
    rank_view_load = ViewLoad::of(custom_bar_chart, this);
}

// Creates the pie empty, to be refilled by update_asset_allocation. The chart takes ownership of
// the series and the view takes ownership of the chart, so the two member pointers only refer to
// them and must not be deleted separately.
void ProfitStatisticsWidget::init_asset_allocation_tab()
{
    auto *layout = new QVBoxLayout(asset_allocation_tab);
    layout->setContentsMargins(0, 5, 0, 0);
    pie_series = new QPieSeries;
    chart = new QChart;
    chart->addSeries(pie_series);
    chart->setTitle(QStringLiteral("资产配置"));
    QFont title_font(QStringLiteral("Microsoft YaHei"), 12);
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    chart->setTitleBrush(QBrush(Qt::white));
    // These options are switched off for a moment in clear_holdings_views and then put back, so a
    // change here holds there too.
    chart->setAnimationOptions(QChart::AllAnimations);
    chart->setBackgroundBrush(QBrush(QColor(3, 28, 32)));
    chart->legend()->setLabelColor(Qt::white);
    auto *view = new QChartView(chart, asset_allocation_tab);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(view);
    allocation_view_load = ViewLoad::of(view, this);
}

// Hosts a widget that loads its own figures: the page passes it the ledger, tells it when to
// refresh or clear, and forwards its status text. It therefore has no ViewLoad in this page's
// lists.
void ProfitStatisticsWidget::init_fund_ratio_tab()
{
    auto *layout = new QVBoxLayout(fund_ratio_tab);
    layout->setContentsMargins(0, 5, 0, 0);
    fund_ratio_widget = new FundRatioWidget;
    connect(fund_ratio_widget, &FundRatioWidget::status_text_changed, this,
            &ProfitStatisticsWidget::status_bar_text_changed);
    layout->addWidget(fund_ratio_widget);
}

// Hosted like the fund ratio: load_tab refreshes it, and its status text leaves through this
// page's signal.
void ProfitStatisticsWidget::init_group_rank_tab()
{
    auto *layout = new QVBoxLayout(group_rank_tab);
    layout->setContentsMargins(0, 5, 0, 0);
    group_rank_widget = new GroupRankWidget;
    connect(group_rank_widget, &GroupRankWidget::status_text_changed, this,
            &ProfitStatisticsWidget::status_bar_text_changed);
    layout->addWidget(group_rank_widget);
}

void ProfitStatisticsWidget::init_stock_portfolio_tab()
{
    auto *layout = new QVBoxLayout(stock_portfolio_tab);
    layout->setContentsMargins(0, 1, 0, 0);
    stock_portfolio_widget = new StockPortfolioWidget;
    connect(stock_portfolio_widget, &StockPortfolioWidget::status_text_changed, this,
            &ProfitStatisticsWidget::status_bar_text_changed);
    layout->addWidget(stock_portfolio_widget);
}

// Nests the fund map and the group map in a tab widget of their own. Both are filled from the same
// holdings reply, so each needs a ViewLoad but neither needs a request of its own.
void ProfitStatisticsWidget::init_asset_map_tab()
{
    auto *layout = new QVBoxLayout(asset_map_tab);
    layout->setContentsMargins(0, 5, 0, 0);
    asset_map_sub_tab = new QTabWidget(asset_map_tab);
    asset_map_sub_tab->setStyleSheet(QStringLiteral(
        "QTabWidget{font:12px;}"
        "QTabWidget::panel{border:2px;}"
        "QTabWidget::tab-bar{alignment:left;}"
        "QTabBar::tab{background:#031C20;color:#cccccc;border-top-left-radius:3px;border-top-right-radius:"
        "3px;"
        "padding:2px 3px;min-width:20ex;max-width:40ex;min-height:5ex;width:100;text-align:left;"
        "border-top: 2px solid #031C20;qproperty-alignment:AlignLeft;}"
        "QTabBar::tab:hover{background:#022E2F;color:#ffffff;border-top: 2px solid #022E2F;}"
        "QTabBar::tab:selected{border-color:#0F62FE; background:#031C20; color:#0F62FE; "
        "border-top: 2px solid #0F62FE;}"));
    auto *fund_tab = new QWidget;
    fund_tab->setObjectName(QStringLiteral("fund_distribution_tab"));
    fund_tab->setStyleSheet(QStringLiteral("background-color:#031C20;"));
    auto *fund_layout = new QVBoxLayout(fund_tab);
    fund_layout->setContentsMargins(0, 0, 0, 0);
    asset_map_widget = new AssetMapWidget;
    fund_layout->addWidget(asset_map_widget);
    // Each map gets its own sign, because either may be in view when the shared load starts, ends
    // or fails.
    asset_map_view_load = ViewLoad::of(asset_map_widget, this);
    asset_map_sub_tab->addTab(fund_tab, QStringLiteral("基金分布"));
    auto *group_tab = new QWidget;
    group_tab->setObjectName(QStringLiteral("group_distribution_tab"));
    group_tab->setStyleSheet(QStringLiteral("background-color:#031C20;"));
    auto *group_layout = new QVBoxLayout(group_tab);
    group_layout->setContentsMargins(0, 0, 0, 0);
    group_asset_map_widget = new GroupAssetMapWidget(this);
    group_layout->addWidget(group_asset_map_widget);
    group_map_view_load = ViewLoad::of(group_asset_map_widget, this);
    asset_map_sub_tab->addTab(group_tab, QStringLiteral("分组分布"));
    asset_map_sub_tab->setTabPosition(QTabWidget::South);
    asset_map_sub_tab->setTabShape(QTabWidget::Triangular);
    layout->addWidget(asset_map_sub_tab);
}

bool ProfitStatisticsWidget::has_ledger() const
{
    return ledger_id.has_value();
}

void ProfitStatisticsWidget::reset_tiles()
{
    ledger_view::show_no_totals(total_asset_widget, total_profit_widget, total_profit_rate_widget,
                                daily_profit_widget);
}

// Switches the page to another ledger, or to none, and empties it where needed. It starts no load
// itself; the figures come with the next refresh or tab choice.
void ProfitStatisticsWidget::set_ledger_id(services::OptionalLedgerId id)
{
    // Must be worked out before the member is overwritten. From ledger 7 to 7 it is false and the
    // figures stay; from 7 to 8, or from 7 to none, it is true. Without a previous ledger it is
    // true even if the new id is empty too.
    const bool changed = !ledger_id || ledger_id != id;
    ledger_id = id;
    // The hosted widgets get the id before clear_figures runs, so they are cleared with the new
    // ledger already set.
    stock_portfolio_widget->set_ledger_id(id);
    fund_ratio_widget->set_ledger_id(id);
    group_rank_widget->set_ledger_id(id);
    // Replies for the previous ledger are dropped, and its figures leave every view.
    if (changed)
        clear_figures();
}

// First outdates the loads under way, then empties the views. In the other order, a late reply
// could still count as current after its view had been emptied.
void ProfitStatisticsWidget::clear_figures()
{
    holdings_generation_.supersede(holdings_load_);
    // Makes the next refresh on any tab, or a choice of tab 3 or 7, load the holdings again.
    holdings_stale_ = true;
    // Has to be reset here: the handlers of a superseded load return before they reach the flag.
    // Left true, it would make load_tab wait for a reply that is no longer accepted.
    holdings_loading_ = false;
    profit_trend_generation_.supersede(profit_trend_load_);
    asset_trend_generation_.supersede(asset_trend_load_);
    daily_profit_generation_.supersede(daily_profit_load_);
    reset_tiles();
    clear_holdings_views();
    clear_trend(line_series, date_axis, value_axis);
    clear_trend(asset_line_series, asset_date_axis, asset_value_axis);
    update_calendar();
    for (ViewLoad *load : all_view_loads()) {
        // Set before start(), so that the view counts as having no figures and shows the loading
        // sign at once instead of keeping a badge over old ones.
        load->set_has_figures(false);
        load->start();
    }
    fund_ratio_widget->clear_figures();
    group_rank_widget->clear_figures();
    stock_portfolio_widget->clear_figures();
}

// Empties the four views the holdings fill, on a change of figures and after a failed load. The
// tiles are reset separately by reset_tiles.
void ProfitStatisticsWidget::clear_holdings_views()
{
    custom_bar_chart->set_data({});
    // At once: animated, the old slices would fade out over the next figures' wait.
    const QChart::AnimationOptions animations = chart->animationOptions();
    // The options are saved and restored around the clear, so the slices of the next reply are
    // animated again.
    chart->setAnimationOptions(QChart::NoAnimation);
    pie_series->clear();
    chart->setAnimationOptions(animations);
    asset_map_widget->clear_data();
    group_asset_map_widget->clear_data();
}

// The order matters to the failure handling: the first entry is the one that gets the box.
QList<ViewLoad *> ProfitStatisticsWidget::holdings_view_loads() const
{
    return {rank_view_load, allocation_view_load, asset_map_view_load, group_map_view_load};
}

// Holds the four holdings views and the three with requests of their own. A view added to this
// page belongs here too, or clear_figures and refresh_failed pass it by.
QList<ViewLoad *> ProfitStatisticsWidget::all_view_loads() const
{
    return {rank_view_load,     profit_trend_view_load, asset_trend_view_load, allocation_view_load,
            calendar_view_load, asset_map_view_load,    group_map_view_load};
}

void ProfitStatisticsWidget::mark_loading(ViewLoad *load)
{
    // Figures of its own stay readable (a badge once the wait is noticed); a view without them says
    // at once that they are on their way.
    load->start();
}

// Marks the views as failed without having sent a request from here. Each load receives both the
// caller's retry and this page's own refresh.
void ProfitStatisticsWidget::refresh_failed(const QString &reason, std::function<void()> retry)
{
    reset_tiles();
    const std::function<void()> own = [this] { refresh(); };
    // One failure, one box: the first view brings it.
    bool boxed = true;
    // std::exchange hands over the old value and leaves false behind, so the first load is passed
    // true and the others false.
    for (ViewLoad *load : all_view_loads())
        ledger_loads::failed_with_retry(load, reason, retry, own, std::exchange(boxed, false));
}

// The refresh the user asked for. Without a ledger it does nothing, so the views keep the state
// they have.
void ProfitStatisticsWidget::refresh()
{
    if (!has_ledger())
        return;
    // Must precede load_tab, because a request copies the flag when its failure handler is made.
    set_unasked(false);
    load_tab(tab_widget->currentIndex(), true);
}

void ProfitStatisticsWidget::refresh_unasked()
{
    if (!has_ledger())
        return;
    set_unasked(true);
    load_tab(tab_widget->currentIndex(), true);
}

// Records who asked for the loads that follow and passes it on to the hosted widgets, which report
// their own failures. A request of this page already sent keeps the value it was made with.
void ProfitStatisticsWidget::set_unasked(bool unasked)
{
    unasked_ = unasked;
    // The casts to the common base give the braced list a single element type, which the loop
    // needs.
    for (LedgerModuleWidget *module : {static_cast<LedgerModuleWidget *>(fund_ratio_widget),
                                       static_cast<LedgerModuleWidget *>(group_rank_widget),
                                       static_cast<LedgerModuleWidget *>(stock_portfolio_widget)})
        if (module)
            module->set_quiet(unasked);
}

// Reacts only to the ledger on show. It empties the page but sends nothing; the figures come back
// with the next refresh.
void ProfitStatisticsWidget::ledger_changed_elsewhere(services::LedgerId changed)
{
    if (!ledger_id || *ledger_id != changed)
        return;
    // Every figure shown is from before the change, and so is what a load sent before it brings.
    clear_figures();
}

// Choosing a tab counts as a request by the user, so failures of the loads it starts may bring a
// box again.
void ProfitStatisticsWidget::on_tab_widget_current_changed(int idx)
{
    if (!has_ledger())
        return;
    set_unasked(false);
    load_tab(idx, false);
}

// Starts what the tab at this index needs, plus the shared holdings where they are due. With stale
// holdings, a refresh on tab 1 loads the trend and the holdings; merely choosing tab 1 loads the
// trend alone. Choosing tab 3 with current holdings sends nothing, while a refresh there loads
// them again.
void ProfitStatisticsWidget::load_tab(int idx, bool from_refresh)
{
    bool holdings = false;
    switch (idx) {
    case 1:
        fetch_profit_trend();
        break;
    case 2:
        fetch_asset_trend();
        break;
    case 4:
        fund_ratio_widget->refresh();
        break;
    case 5:
        group_rank_widget->refresh();
        break;
    case 6:
        fetch_daily_profit();
        break;
    case 8:
        stock_portfolio_widget->refresh();
        break;
    case 3:
    case 7:
        // Chosen, they show the last holdings load while it is current.
        holdings = from_refresh;
        break;
    // Tab 0, the ranking, lands here: its holdings are loaded both when it is chosen and when it
    // is refreshed.
    default:
        holdings = true;
        break;
    }
    // The tiles are always in view: a refresh on any tab loads stale holdings again.
    const bool shows_holdings = from_refresh || idx == 3 || idx == 7;
    // The loading check keeps a tab choice from aborting and resending a holdings load that is
    // already on its way. Where the holdings are the tab's own data and a refresh was asked for,
    // the first operand skips that check and the new load replaces the old.
    if (holdings || (shows_holdings && holdings_stale_ && !holdings_loading_))
        fetch_holdings();
}

// Opens a request of one kind and returns the test its handlers run before they touch the page.
// Without a ledger the result is an empty function, which callers must check before they send
// anything.
std::function<bool()> ProfitStatisticsWidget::start_fetch(const QString &start_text,
                                                          RequestGeneration &generation,
                                                          QPointer<QNetworkReply> &load)
{
    emit status_bar_text_changed(start_text);
    if (!has_ledger())
        return {};
    const services::LedgerId ledger = *ledger_id;
    // Outdates the earlier request of this kind, aborts it if it is still in flight and yields the
    // stamp of the new one. If stamp 4 was the latest, handlers holding it now fail their test.
    const int stamp = generation.supersede(load);
    RequestGeneration *gen = &generation;
    // The ledger is compared as well as the stamp, and an empty ledger_id equals no ledger. The
    // closure points into this widget, so it must not be called after the widget is gone.
    return [this, gen, stamp, ledger]() { return gen->is_current(stamp) && ledger_id == ledger; };
}

// Wraps the steps of one kind of load in the check and the reporting that are common to all of
// them. The caller's mark_failed does the emptying and marking.
services::FailureHandler
ProfitStatisticsWidget::failure_handler(std::function<bool()> current,
                                        std::function<void(const QString &, bool boxed)> mark_failed)
{
    // unasked_ is copied when the request is made. If the program's own refresh is followed by a
    // tab choice, the earlier request still fails without a box although the member has changed
    // since.
    return [this, current = std::move(current), mark_failed = std::move(mark_failed),
            unasked = unasked_](const services::Failure &failure) {
        // An outdated request stays silent, including one that ends because a newer load aborted
        // it.
        if (!current())
            return;
        // The status line says the failure while its box is up, never that the load was done.
        emit status_bar_text_changed(failure.text);
        // In place over the views of the kind (their ViewLoads). A load the program made on its own
        // says so on this page only; one the user asked for brings one box where the user looks at
        // the page (the view's load decides), else the status line says it.
        mark_failed(failure.text, !unasked);
    };
}

// Sends the one request behind the tiles, ranking, pie and both maps. Success and failure both
// clear the loading flag, but each does so only while the request is current.
void ProfitStatisticsWidget::fetch_holdings()
{
    const std::function<bool()> current =
        start_fetch(QStringLiteral("开始查询持仓列表..."), holdings_generation_, holdings_load_);
    if (!current)
        return;
    // Safe to dereference here, since start_fetch returns a non-empty test only when a ledger is
    // set.
    const services::LedgerId ledger = *ledger_id;
    const QString done_text = QStringLiteral("查询持仓列表完成.");
    const services::LedgerReadTexts texts{
        QStringLiteral("请求账本持仓数据失败: "), QStringLiteral("请求账本持仓数据失败."),
        QStringLiteral("解析账本持仓数据响应失败: "), QStringLiteral("响应持仓数据返回错误: ")};
    // Set before the request goes out, so that a tab chosen while it runs does not start a second
    // one.
    holdings_loading_ = true;
    for (ViewLoad *load : holdings_view_loads())
        mark_loading(load);
    // Flag, tiles and views are put back before the loads are marked, so the failure appears over
    // emptied views and not over older figures.
    services::FailureHandler failed = failure_handler(current, [this](const QString &reason, bool boxed) {
        holdings_loading_ = false;
        // The figures of an earlier reply are no longer known to hold.
        reset_tiles();
        clear_holdings_views();
        // One failure, one box: the first view's load brings it.
        for (ViewLoad *load : holdings_view_loads())
            ledger_loads::failed(load, reason, false, std::exchange(boxed, false));
    });
    // The reply is kept so that the next supersede of this kind can abort it.
    holdings_load_ = services::fetch_ledger_holdings(
        ledger, texts, this,
        [this, current, done_text](const QList<services::AnalysisHolding> &holdings) {
            if (!current())
                return;
            holdings_loading_ = false;
            // Cleared on success alone. After a ledger change whose load failed, the holdings
            // still count as stale and a refresh on any tab asks for them again.
            holdings_stale_ = false;
            emit status_bar_text_changed(done_text);
            update_statistics(holdings);
            // Emitted after the done text, so when rows could not be read, their number is what
            // stays in the status line.
            if (const qsizetype unreadable = ledger_view::unreadable_rows(holdings); unreadable > 0)
                emit status_bar_text_changed(ledger_view::unreadable_rows_text(unreadable));
        },
        failed, services::ContentType::Json);
}

// Spreads one reply over the tiles and the four holdings views. It checks no stamp, so a caller
// must have made sure that the list belongs to the ledger shown.
void ProfitStatisticsWidget::update_statistics(const QList<services::AnalysisHolding> &all)
{
    // Every holding counts; a figure that cannot be read adds to no tile, bar, slice or block of its
    // own column (it reads as 0 there). Entries that hold no fund count nowhere.
    QList<services::AnalysisHolding> holdings;
    holdings.reserve(all.size());
    // Filtered once here, so the tiles, bars, pie and maps below work on the same rows.
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(holdings),
                 [](const services::AnalysisHolding &row) {
                     return row.entry == services::LedgerHolding::Entry::Holding;
                 });
    ledger_view::show_totals(ledger_view::holding_totals(holdings), total_asset_widget, total_profit_widget,
                             total_profit_rate_widget, daily_profit_widget);

    std::vector<std::pair<double, QString>> ranking;
    ranking.reserve(size_t(holdings.size()));
    for (const services::AnalysisHolding &row : holdings) {
        // A row without a readable profit gets no bar at all; a bar of zero would rank it above
        // funds that lost money.
        if (!row.yesterday_profit.unreadable()) // the ranking's own column
            ranking.emplace_back(row.yesterday_profit.or_zero(), row.fund_abbr.value_or(QString()));
    }
    // Highest profit first, and the stable sort keeps equal values in reply order. Profits of 5,
    // -2 and 5 become 5, 5, -2 with the two fives as they arrived, so a reload of the same data
    // does not shuffle the bars.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QPair<QString, QVariant>> bars;
    bars.reserve(qsizetype(ranking.size()));
    for (const auto &[value, name] : ranking)
        bars.append({name, value});
    custom_bar_chart->set_data(bars); // the values are finite: the chart takes them

    update_asset_allocation(holdings);
    // The fund map takes plain ledger holdings, so the analysis rows are converted into a new
    // list.
    asset_map_widget->set_data(QList<services::LedgerHolding>(holdings.cbegin(), holdings.cend()));
    update_group_asset_map(holdings);
    // Marked done after the last fill, so no view loses its loading sign before its new figures
    // are in.
    for (ViewLoad *load : holdings_view_loads())
        load->done();
}

// Sums market value by main fund type and draws one slice for each positive sum. It clears the
// series first, so it can be called repeatedly without adding up old slices.
void ProfitStatisticsWidget::update_asset_allocation(const QList<services::AnalysisHolding> &holdings)
{
    pie_series->clear();
    // Keeps the types in order of first appearance. QHash has no dependable iteration order, and
    // slices and colours would move about between loads if they followed it.
    QStringList kinds;
    QHash<QString, double> totals;
    for (const services::AnalysisHolding &row : holdings) {
        QString kind = row.fund_type.value_or(QStringLiteral("其他"));
        // Keeps the part before the first dash, so "混合型-偏股" and "混合型-灵活" both add to "混合型". A type
        // without a dash stays whole.
        kind = kind.section(QLatin1Char('-'), 0, 0);
        // Must come before the sum below, because operator[] inserts the missing key and
        // contains() would then find it.
        if (!totals.contains(kind))
            kinds.append(kind);
        totals[kind] += row.market_value.or_zero();
    }
    int counter = 0;
    QFont label_font(QStringLiteral("Microsoft YaHei"), 10);
    for (const QString &kind : kinds) {
        const double total = totals.value(kind);
        // Written as a negation so that NaN is skipped along with zero and negative sums. The test
        // is on the type's sum: 100 and -30 still give a slice of 70.
        if (!(total > 0))
            continue;
        // Slice labels are rich text: the kind comes from the service.
        auto *slice = new QPieSlice(
            kind.toHtmlEscaped() + QStringLiteral(": ") + ledger_view::card_money_text(total), total);
        // The counter advances for drawn slices only, so skipped types use up no colour. The
        // eleventh slice has counter 10 and takes the first colour again.
        slice->setBrush(slice_palette[counter % 10]);
        slice->setLabelFont(label_font);
        slice->setLabelColor(Qt::white);
        slice->setLabelBrush(QBrush(Qt::white));
        // The series owns the slice from here on, and the clear() at the next fill deletes it.
        pie_series->append(slice);
        ++counter;
    }
    // The series applies label visibility and position to the slices it holds at that moment, so
    // both calls come after the loop.
    pie_series->setLabelsVisible(true);
    pie_series->setLabelsPosition(QPieSlice::LabelOutside);
    for (QPieSlice *slice : pie_series->slices())
        slice->setLabelBrush(QBrush(Qt::white));
}

// Gathers the rows by group name, then sums each group into one block for the map. The groups keep
// the order in which they first appear in the reply.
void ProfitStatisticsWidget::update_group_asset_map(const QList<services::AnalysisHolding> &holdings)
{
    // Each group's sums as every ledger total counts them (services::holdings_sum): a figure that
    // cannot be read adds nothing, and a group none of whose market values reads is told as such.
    QStringList names;
    QHash<QString, QList<services::LedgerHolding>> members;
    for (const services::AnalysisHolding &row : holdings) {
        // Only a missing name falls back to this label. Rows whose group really has that name end
        // up in the same block.
        const QString name = row.group_name.value_or(QStringLiteral("未分组"));
        if (!members.contains(name))
            names.append(name);
        members[name].append(row);
    }
    QList<GroupValue> groups;
    groups.reserve(names.size());
    for (const QString &name : names) {
        const QList<services::LedgerHolding> &rows = members[name];
        // Empty when no market value in the group can be read, which is different from a sum of
        // zero.
        const std::optional<double> value =
            services::holdings_sum(rows, &services::LedgerHolding::market_value);
        const double profit =
            services::holdings_sum(rows, &services::LedgerHolding::yesterday_profit).value_or(0.0);
        // The last field tells those two cases apart. A group with values 100 and one unreadable
        // gives 100 and false; a group with only unreadable values gives 0.0 and true.
        groups.append({name, value.value_or(0.0), profit, !value});
    }
    group_asset_map_widget->set_data(groups);
}
