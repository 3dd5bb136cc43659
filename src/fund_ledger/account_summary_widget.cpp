#include "fund_ledger/account_summary_widget.h"

#include "common/token_manager.h"
#include "components/control_style.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "fund_ledger/fitted_tree_widget.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/summary_card.h"
#include "options/option_config.h"
#include "services/content_type.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "fund_ledger/modules/asset_map_widget.h"

using namespace ledger_view;

namespace {

const QString gain_style = QStringLiteral("color: #ff4444; font-size: 18px; font-weight: bold;");
const QString loss_style = QStringLiteral("color: #4caf50; font-size: 18px; font-weight: bold;");
const QString neutral_style = QStringLiteral("color: #ffffff; font-size: 18px; font-weight: bold;");

const QString funds_tree_style = QStringLiteral(
    "QTreeWidget{font-size:12px;font-family:微软雅黑;border-style: outset;color:#ffffff;border-radius:5px;"
    "padding: 1px 2px;border-bottom:1px solid #404040;}"
    "QTreeView{background:#000000;gridline-color:#404040;font-size:12px;}"
    "QTreeView::item{height:25px;padding:2px;border-left:transparent;border-top:transparent;"
    "border-right:transparent;border-bottom:1px solid #404040;}"
    "QTreeView::branch{border-bottom:1px solid #404040;border-right:transparent;border-left:transparent;"
    "border-top:transparent;}"
    "QTreeView::item::hover{height:25px;padding:2px;background-color:#001C21;}"
    "QTreeView::item::selected{height:25px;padding:2px;background-color:#001C21;color: #ffffff;}"
    "QTreeView::branch:has-children:!has-siblings:closed,QTreeView::branch:closed:has-children:has-siblings"
    "{border-image: none;image: url(:/assets/images/right32.png);}"
    "QTreeView::branch:open:has-children:!has-siblings,QTreeView::branch:open:has-children:has-siblings"
    "{border-image: none;image: url(:/assets/images/down32.png);}"
    "QHeaderView::section{background-color: #001C21;color: #cccccc;padding: 6px 4px;"
    "border: 1px solid #022E2F;font-size:12px;font-family:微软雅黑;text-align: center;}"
    "QHeaderView::section:first{border-left: 1px solid #022E2F;}");

QLabel *plain_label(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

AccountSummaryWidget::AccountSummaryWidget(QWidget *parent) : BasicWidget(parent)
{
    archive_lookup_ = new FundArchiveLookup(this);
    archive_lookup_->set_status_text(QStringLiteral("查询基金档案响应失败."));
    archive_lookup_->set_content_type(services::ContentType::Json);
    init_ui();
    // A click on a failed load reads the summary again.
    totals_view_load_ = ledger_loads::view_load(totals_view, this, [this] { refresh(); });
    cards_view_load_ = ledger_loads::view_load(tab_widget->widget(0), this, [this] { refresh(); });
    funds_view_load_ = ledger_loads::view_load(funds_table, this, [this] { refresh(); });
    map_view_load_ = ledger_loads::view_load(asset_map_widget, this, [this] { refresh(); });
    trend_view_load_ = ledger_loads::view_load(trend_chart_view, this, [this] { refresh(); });
}

AccountSummaryWidget::~AccountSummaryWidget() = default;

void AccountSummaryWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    // The totals are a view of their own: their load says over them that it runs or failed.
    totals_view = new QWidget();
    totals_view->setObjectName(QStringLiteral("totals_view"));
    // Room for a failure's three lines (heading, reason, the click that loads again) over them.
    totals_view->setMinimumHeight(90);
    auto *summary_layout = new QHBoxLayout(totals_view);
    summary_layout->setContentsMargins(0, 0, 0, 0);
    summary_layout->setSpacing(20);
    auto figure_box = [&](const QString &caption, const QString &initial, const QString &style) {
        auto *box = new QWidget();
        box->setStyleSheet(
            QStringLiteral("background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #083133, "
                           "stop:1 #031C20);border-radius: 8px;"));
        auto *box_layout = new QVBoxLayout(box);
        box_layout->setContentsMargins(15, 15, 15, 15);
        box_layout->setSpacing(5);
        box_layout->addWidget(plain_label(caption, QStringLiteral("color: #ffffff; font-size: 12px;")));
        QLabel *value = plain_label(initial, style);
        box_layout->addWidget(value);
        summary_layout->addWidget(box);
        return value;
    };
    // A figure not read yet is no figure: "--", uncoloured, until a reply brings one (never a
    // red "¥0.00" that a failed or unreadable reply would leave standing).
    const QString none = QStringLiteral("--");
    market_value_value = figure_box(QStringLiteral("市值"), none, neutral_style);
    profit_value = figure_box(QStringLiteral("收益"), none, neutral_style);
    profit_rate_value = figure_box(QStringLiteral("收益率"), none, neutral_style);
    yesterday_profit_value = figure_box(QStringLiteral("昨日收益"), none, neutral_style);
    yesterday_profit_rate_value = figure_box(QStringLiteral("昨日收益率"), none, neutral_style);
    summary_layout->addStretch();
    layout->addWidget(totals_view);

    tab_widget = new QTabWidget();
    tab_widget->setStyleSheet(
        QStringLiteral("QTabWidget::pane{background: #031C20;border-top: 1px solid #027E86;}"
                       "QTabBar::tab{background: #083133;color: #ffffff;padding: 8px 16px;"
                       "margin-right: 2px;}"
                       "QTabBar::tab:selected{background: #027E86;color: #ffffff;}"));

    auto *ledger_summary_tab = new QWidget();
    auto *ledger_summary_layout = new QVBoxLayout(ledger_summary_tab);
    ledger_summary_layout->setContentsMargins(0, 10, 0, 0);
    grid_layout = new QGridLayout();
    grid_layout->setContentsMargins(0, 0, 0, 0);
    grid_layout->setSpacing(15);
    ledger_summary_layout->addLayout(grid_layout, 1);
    tab_widget->addTab(ledger_summary_tab, QStringLiteral("账本汇总"));

    auto *all_funds_tab = new QWidget();
    auto *all_funds_layout = new QVBoxLayout(all_funds_tab);
    all_funds_layout->setContentsMargins(10, 10, 10, 10);
    auto *filter_layout = new QHBoxLayout();
    filter_layout->setContentsMargins(0, 0, 0, 10);
    filter_layout->addWidget(plain_label(QStringLiteral("搜索:"), QStringLiteral("color: #ffffff;")));
    search_edit = new QLineEdit();
    search_edit->setPlaceholderText(QStringLiteral("输入基金代码或名称"));
    search_edit->setStyleSheet(
        QStringLiteral("QLineEdit{background: #083133;color: #ffffff;border: 1px solid #027E86;"
                       "border-radius: 4px;padding: 5px;}"
                       "QLineEdit:focus{border: 1px solid #02A3AF;outline: none;}"));
    connect(search_edit, &QLineEdit::textChanged, this, &AccountSummaryWidget::filter_funds);
    filter_layout->addWidget(search_edit);
    filter_layout->addStretch();
    all_funds_layout->addLayout(filter_layout);
    funds_table = new FittedTreeWidget();
    funds_table->setHeaderLabels({QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                                  QStringLiteral("基金类型"), QStringLiteral("市值"), QStringLiteral("收益"),
                                  QStringLiteral("收益率"), QStringLiteral("昨日收益"),
                                  QStringLiteral("昨日收益率")});
    funds_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(funds_table, &QTreeWidget::customContextMenuRequested, this,
            &AccountSummaryWidget::on_context_menu);
    ControlStyle::apply_vscroll_style(funds_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(funds_table->horizontalScrollBar());
    funds_table->setStyleSheet(funds_tree_style);
    all_funds_layout->addWidget(funds_table, 1);
    tab_widget->addTab(all_funds_tab, QStringLiteral("所有基金"));

    profit_trend_tab = new QWidget();
    init_profit_trend_tab();
    tab_widget->addTab(profit_trend_tab, QStringLiteral("收益走势"));

    asset_map_tab = new QWidget();
    asset_map_tab->setStyleSheet(QStringLiteral("background-color:black;"));
    init_asset_map_tab();
    tab_widget->addTab(asset_map_tab, QStringLiteral("资产地图"));

    layout->addWidget(tab_widget, 1);
}

void AccountSummaryWidget::init_profit_trend_tab()
{
    auto *layout = new QVBoxLayout(profit_trend_tab);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    line_series = new QLineSeries();
    trend_chart = new QChart();
    trend_chart->addSeries(line_series);
    trend_chart->setTitle(QStringLiteral("每日收益率趋势"));
    QFont title_font(QStringLiteral("Microsoft YaHei"), 12);
    title_font.setBold(true);
    trend_chart->setTitleFont(title_font);
    trend_chart->setTitleBrush(QBrush(QColor(255, 255, 255)));
    trend_chart->setAnimationOptions(QChart::AllAnimations);
    trend_chart->setBackgroundBrush(QBrush(QColor(3, 28, 32)));
    // The one series has no name: a legend would only take the room the value axis's title needs.
    trend_chart->legend()->hide();

    date_axis = new QDateTimeAxis();
    date_axis->setTitleText(QStringLiteral("日期"));
    date_axis->setTitleBrush(QBrush(Qt::white));
    date_axis->setLabelsBrush(QBrush(Qt::white));
    date_axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    date_axis->setLabelsVisible(false); // until a point has a date (the default range is in 1970)
    trend_chart->addAxis(date_axis, Qt::AlignBottom);
    line_series->attachAxis(date_axis);

    value_axis = new QValueAxis();
    trend_chart::keep_labels_short(value_axis);
    value_axis->setTitleText(QStringLiteral("收益率 (%)"));
    value_axis->setTitleBrush(QBrush(Qt::white));
    value_axis->setLabelsBrush(QBrush(Qt::white));
    trend_chart->addAxis(value_axis, Qt::AlignLeft);
    line_series->attachAxis(value_axis);

    trend_chart_view = new QChartView(trend_chart);
    trend_chart_view->setRenderHint(QPainter::Antialiasing);
    trend_chart_view->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(trend_chart_view, 1);
}

void AccountSummaryWidget::init_asset_map_tab()
{
    auto *layout = new QVBoxLayout(asset_map_tab);
    layout->setContentsMargins(10, 10, 10, 10);
    asset_map_widget = new AssetMapWidget();
    layout->addWidget(asset_map_widget);
}

// ---- Requests ------------------------------------------------------------------------------

void AccountSummaryWidget::refresh()
{
    fetch_statistics();
    fetch_funds();
    fetch_yield_trend();
}

void AccountSummaryWidget::refresh_after_change()
{
    if (user_id().isEmpty())
        return;
    mark_outdated();
    fetch_statistics(false);
    fetch_funds(false);
    fetch_yield_trend(false);
}

void AccountSummaryWidget::mark_outdated()
{
    // None of the figures from before the change shows as current while the new ones load.
    clear_statistics();
    all_funds.clear(); // a search meanwhile finds nothing of before the change either
    {
        const QSignalBlocker block(funds_table);
        funds_table->clear();
    }
    totals_view_load_->outdated();
    cards_view_load_->outdated();
    funds_view_load_->outdated();
    clear_asset_map();
    map_view_load_->outdated();
    line_series->clear();
    date_axis->setLabelsVisible(false);
    trend_view_load_->outdated();
}

void AccountSummaryWidget::refresh_failed(const QString &reason, std::function<void()> retry)
{
    clear_statistics();
    const auto own = [this] { refresh(); };
    ledger_loads::failed_with_retry(totals_view_load_, reason, retry, own, true);
    ledger_loads::failed_with_retry(cards_view_load_, reason, retry, own);
    ledger_loads::failed_with_retry(funds_view_load_, reason, retry, own);
    clear_asset_map();
    ledger_loads::failed_with_retry(map_view_load_, reason, retry, own);
    ledger_loads::failed_with_retry(trend_view_load_, reason, retry, own);
}

void AccountSummaryWidget::clear_asset_map()
{
    asset_map_holdings.clear();
    if (auto *map = qobject_cast<AssetMapWidget *>(asset_map_widget))
        map->clear_data();
}

QString AccountSummaryWidget::user_id() const
{
    return TokenManager::instance().user_id_text();
}

void AccountSummaryWidget::report(const QString &text, bool asked, ViewLoad *view_load,
                                  const QString &with_reason)
{
    // The box only for a load the user asked for, while the summary is the page on screen with
    // nothing of the program over it; in place always, the rows below it not readable.
    ledger_loads::failed(view_load, text, with_reason.isEmpty() ? text : with_reason, true, asked);
}

void AccountSummaryWidget::fetch_statistics(bool asked)
{
    const QString user = user_id();
    if (user.isEmpty())
        return; // nobody signed in
    emit status_bar_text_changed(QStringLiteral("开始查询汇总统计信息..."));
    // The load it replaces is aborted, so a hung one frees its connection (its handlers find it
    // superseded). The other kinds go on.
    const int generation = statistics_generation_.supersede(statistics_load_);
    totals_view_load_->start();
    cards_view_load_->start();
    const QString done_text = QStringLiteral("查询汇总统计信息完成.");
    statistics_load_ = services::fetch_ledger_statistics(
        user, this,
        [this, generation, done_text](const services::LedgerStatistics &statistics) {
            if (!statistics_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(done_text);
            totals_view_load_->done();
            cards_view_load_->done();
            update_summary(statistics.summary);
            update_ledger_cards(statistics.ledgers);
        },
        [this, generation, asked](const services::Failure &failure) {
            if (!statistics_generation_.is_current(generation))
                return;
            // In place and on the status line the failure says why; its box keeps the call's text.
            const QString text = ledger_loads::with_reason(failure, statistics_load_.data());
            // The status line ends with the failure, never with the load's end.
            emit status_bar_text_changed(text);
            // The figures of an earlier reply are no longer known to hold: none is kept. Told once,
            // over the totals (and a box as report() says), and in place of the cards.
            clear_statistics();
            LoadTell in_place;
            in_place.heading = ledger_loads::failure_heading(true);
            in_place.told = true;
            cards_view_load_->failed(text, in_place);
            report(failure.text, asked, totals_view_load_, text);
        });
}

void AccountSummaryWidget::clear_statistics()
{
    for (QLabel *label : {market_value_value, profit_value, profit_rate_value, yesterday_profit_value,
                          yesterday_profit_rate_value}) {
        label->setText(QStringLiteral("--"));
        label->setStyleSheet(neutral_style);
    }
    update_ledger_cards({});
}

void AccountSummaryWidget::fetch_funds(bool asked)
{
    const QString user = user_id();
    if (user.isEmpty())
        return;
    emit status_bar_text_changed(QStringLiteral("开始查询用户各个账本所有基金数据..."));
    // The load it replaces is aborted, so a hung one frees its connection (its handlers find it
    // superseded). The other kinds go on.
    const int generation = funds_generation_.supersede(funds_load_);
    funds_view_load_->start();
    map_view_load_->start();
    const QString done_text = QStringLiteral("查询用户各个账本所有基金数据完成.");
    funds_load_ = services::fetch_ledgers_with_holdings(
        user, this,
        [this, generation, done_text](const QList<services::LedgerHoldings> &ledgers) {
            if (!funds_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(done_text);
            funds_view_load_->done();
            map_view_load_->done();
            update_funds_table(ledgers);
            qsizetype unreadable = 0;
            for (const services::LedgerHoldings &ledger : ledgers)
                unreadable += unreadable_rows(ledger.holdings);
            if (unreadable > 0)
                emit status_bar_text_changed(unreadable_rows_text(unreadable));
        },
        [this, generation, asked](const services::Failure &failure) {
            if (!funds_generation_.is_current(generation))
                return;
            // In place and on the status line the failure says why; its box keeps the call's text.
            const QString text = ledger_loads::with_reason(failure, funds_load_.data());
            // The status line ends with the failure, never with the load's end.
            emit status_bar_text_changed(text);
            // The map is of the same reply: nothing of an earlier one stays on it as current. Told
            // once, over the list (and a box as report() says), and in place of the map.
            clear_asset_map();
            LoadTell in_place;
            in_place.heading = ledger_loads::failure_heading(true);
            in_place.told = true;
            map_view_load_->failed(text, in_place);
            report(failure.text, asked, funds_view_load_, text);
        });
}

void AccountSummaryWidget::fetch_yield_trend(bool asked)
{
    const QString user = user_id();
    if (user.isEmpty())
        return;
    emit status_bar_text_changed(QStringLiteral("开始查询汇总收益走势数据..."));
    // The load it replaces is aborted, so a hung one frees its connection (its handlers find it
    // superseded). The other kinds go on.
    const int generation = trend_generation_.supersede(trend_load_);
    trend_view_load_->start();
    const QString done_text = QStringLiteral("查询汇总收益走势数据完成.");
    trend_load_ = services::fetch_yield_trend(
        user, this,
        [this, generation, done_text](const QList<services::YieldPoint> &trend) {
            if (!trend_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(done_text);
            trend_view_load_->done();
            update_profit_trend(trend);
        },
        [this, generation, asked](const services::Failure &failure) {
            if (!trend_generation_.is_current(generation))
                return;
            // In place and on the status line the failure says why; its box keeps the call's text.
            const QString text = ledger_loads::with_reason(failure, trend_load_.data());
            // The status line ends with the failure, never with the load's end.
            emit status_bar_text_changed(text);
            report(failure.text, asked, trend_view_load_, text);
        });
}

// ---- Header and cards ----------------------------------------------------------------------

void AccountSummaryWidget::update_summary(const services::LedgerTotals &summary)
{
    struct Figure
    {
        QLabel *label;
        std::optional<double> value;
        bool money;
        bool coloured;
    };
    const Figure figures[] = {
        {market_value_value, summary.total_market_value, true, false},
        {profit_value, summary.total_profit, true, true},
        {profit_rate_value, summary.total_profit_rate, false, true},
        {yesterday_profit_value, summary.total_yesterday_profit, true, true},
        {yesterday_profit_rate_value, summary.total_yesterday_profit_rate, false, true},
    };
    for (const Figure &figure : figures) {
        if (!figure.value) {
            // Sent but unusable (text, null): no figure rather than a false zero.
            figure.label->setText(QStringLiteral("--"));
            figure.label->setStyleSheet(neutral_style);
            continue;
        }
        const double value = *figure.value;
        figure.label->setText(figure.money ? card_money_text(value) : card_rate_text(value));
        if (figure.coloured)
            figure.label->setStyleSheet(value >= 0 ? gain_style : loss_style);
    }
}

void AccountSummaryWidget::update_ledger_cards(const QList<services::LedgerCard> &ledgers)
{
    // The old cards leave the grid now, so new ones never share a cell with them.
    while (QLayoutItem *item = grid_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    int index = 0;
    for (const services::LedgerCard &ledger : ledgers) {
        auto *card =
            new SummaryCard(ledger.ledger_name, ledger.market_value, ledger.total_profit, ledger.profit_rate,
                            ledger.yesterday_profit, ledger.yesterday_profit_rate, ledger.positive_funds,
                            ledger.negative_funds);
        card->setMinimumHeight(150);
        grid_layout->addWidget(card, index / 2, index % 2);
        ++index;
    }
}

// ---- Yield trend ---------------------------------------------------------------------------

void AccountSummaryWidget::update_profit_trend(const QList<services::YieldPoint> &yield_trend)
{
    struct Point
    {
        QDate date;
        double rate;
    };
    QList<Point> points;
    int skipped = 0;
    for (const services::YieldPoint &entry : yield_trend) {
        if (!entry.date.isValid() || !entry.profit_rate) {
            ++skipped;
            continue;
        }
        points.append({entry.date, *entry.profit_rate});
    }
    // Drawn oldest first whatever order the service sent: a line drawn in the reply's order would
    // double back on itself.
    std::stable_sort(points.begin(), points.end(),
                     [](const Point &a, const Point &b) { return a.date < b.date; });

    QList<QPointF> series_points;
    series_points.reserve(points.size());
    for (const Point &point : points)
        series_points.append(
            QPointF(double(QDateTime(point.date, QTime(0, 0)).toMSecsSinceEpoch()), point.rate));
    line_series->replace(series_points);

    // Without a point the date axis has no dates to tell.
    date_axis->setLabelsVisible(!points.isEmpty());
    if (!points.isEmpty()) {
        date_axis->setRange(QDateTime(points.first().date.addDays(-1), QTime(0, 0)),
                            QDateTime(points.last().date.addDays(1), QTime(0, 0)));
        double low = points.first().rate;
        double high = low;
        for (const Point &point : points) {
            low = std::min(low, point.rate);
            high = std::max(high, point.rate);
        }
        // A tenth of the spread each way; a flat series is drawn in its value's band of ±0.1, or
        // widened by a share of the value where such a band vanishes in rounding (large rates).
        trend_chart::pad_value_range(low, high, 0.1, 1.0);
        value_axis->setRange(low, high);
    }
    trend_chart_view->update();
    // One message for the whole reply, however many entries were unusable: a box only where the
    // user is, else the status line.
    if (skipped > 0)
        ViewLoad::tell(this, QStringLiteral("解析日期失败: %1 条记录被跳过").arg(skipped));
}

// ---- All funds -----------------------------------------------------------------------------

void AccountSummaryWidget::update_funds_table(const QList<services::LedgerHoldings> &ledgers)
{
    funds_table->setUpdatesEnabled(false);
    funds_table->clear();
    funds_table->setColumnCount(12);
    funds_table->setHeaderLabels(
        {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("基金类型"),
         QStringLiteral("市值"), QStringLiteral("成本"), QStringLiteral("持有份额"),
         QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"), QStringLiteral("日盈亏"),
         QStringLiteral("日盈亏率"), QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    all_funds.clear();
    QList<services::LedgerHolding> map_holdings;
    QList<services::LedgerHolding> held; // every holding: the map also tells those it cannot size
    QList<QTreeWidgetItem *> rows;
    const QBrush yellow_brush(yellow);
    const QBrush gain_brush(gain);
    const QBrush loss_brush(loss);
    for (const services::LedgerHoldings &ledger : ledgers) {
        const QString ledger_name = ledger.ledger_name.value_or(QStringLiteral("未知账本"));
        auto *ledger_row = new QTreeWidgetItem();
        ledger_row->setText(0, ledger_name);
        rows.append(ledger_row);
        for (const services::LedgerHolding &h : ledger.holdings) {
            if (h.entry != services::LedgerHolding::Entry::Holding)
                continue; // an entry that is no object gives no row
            held.append(h);
            const double market_value = h.market_value.or_zero();
            // The map leaves out only a market value that cannot be read (it reads 0 here).
            if (market_value > 0)
                map_holdings.append(h);
            if (market_value == 0 && !h.market_value.unreadable())
                continue;
            const double total_profit = h.total_profit.or_zero();
            const double profit_rate = h.profit_rate.or_zero();
            const double yesterday_profit = h.yesterday_profit.or_zero();
            const double yesterday_rate = h.yesterday_profit_rate.or_zero();
            const QString fund_name = h.fund_abbr.value_or(QString());
            const QString fund_type = h.fund_type.value_or(QString());
            // All texts in one go: one store per row rather than one per cell. A holding without a
            // net-value date reads "--" there, as on the holdings list, never a "0" standing for no
            // date.
            auto *row = new QTreeWidgetItem(
                ledger_row,
                QStringList{h.fund_code, fund_name, fund_type, figure_text(h.market_value, money_text),
                            figure_text(h.total_cost, money_text), figure_text(h.total_shares, share_text),
                            figure_text(h.total_profit, money_text), figure_text(h.profit_rate, rate_text),
                            figure_text(h.yesterday_profit, money_text),
                            figure_text(h.yesterday_profit_rate, rate_text),
                            figure_text(h.latest_net_value, nav_text),
                            h.last_day_date.value_or(QStringLiteral("--"))});
            // A fund row carries its code (none when it reads "--"); a ledger row carries nothing.
            row->setData(0, Qt::UserRole, h.code_unreadable() ? QString() : h.fund_code);
            // "--" keeps the tree's colour.
            const auto paint = [row](int column, const services::LedgerFigure &figure, const QBrush &brush) {
                if (!reads_dashes(figure))
                    row->setForeground(column, brush);
            };
            paint(3, h.market_value, yellow_brush);
            paint(4, h.total_cost, yellow_brush);
            paint(5, h.total_shares, yellow_brush);
            const QBrush &total_brush = total_profit >= 0 ? gain_brush : loss_brush;
            if (!reads_dashes(h.total_profit)) {
                paint(6, h.total_profit, total_brush);
                paint(7, h.profit_rate, total_brush);
            }
            const QBrush &yesterday_brush = yesterday_profit >= 0 ? gain_brush : loss_brush;
            if (!reads_dashes(h.yesterday_profit)) {
                paint(8, h.yesterday_profit, yesterday_brush);
                paint(9, h.yesterday_profit_rate, yesterday_brush);
            }
            all_funds.append({ledger_name, h.fund_code, fund_name, fund_type, market_value, total_profit,
                              profit_rate, yesterday_profit, yesterday_rate});
        }
    }
    funds_table->addTopLevelItems(rows);
    funds_table->expandAll();
    for (int column = 0; column < funds_table->columnCount(); ++column)
        funds_table->resizeColumnToContents(column);
    // The search text stays in force across fills.
    filter_funds();
    funds_table->setUpdatesEnabled(true);

    asset_map_holdings = std::move(map_holdings);
    if (auto *map = qobject_cast<AssetMapWidget *>(asset_map_widget))
        map->set_data(held);
}

void AccountSummaryWidget::filter_funds()
{
    // The rows are walked in the tree itself: no row pointer is kept between fills.
    const QString text = search_edit->text().toLower();
    const bool was_enabled = funds_table->updatesEnabled();
    funds_table->setUpdatesEnabled(false);
    for (int i = 0; i < funds_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *ledger_row = funds_table->topLevelItem(i);
        bool any_visible = false;
        for (int j = 0; j < ledger_row->childCount(); ++j) {
            QTreeWidgetItem *row = ledger_row->child(j);
            const bool match = text.isEmpty() || row->text(0).toLower().contains(text) ||
                               row->text(1).toLower().contains(text);
            row->setHidden(!match);
            any_visible = any_visible || match;
        }
        ledger_row->setHidden(!text.isEmpty() && !any_visible);
    }
    funds_table->setUpdatesEnabled(was_enabled);
}

void AccountSummaryWidget::on_context_menu(const QPoint &pos)
{
    QTreeWidgetItem *item = funds_table->itemAt(pos);
    // Only a fund row opens an archive; a ledger row or the empty area offers nothing.
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    QMenu menu(this);
    QAction *action = menu.addAction(QStringLiteral("查看基金档案"));
    connect(action, &QAction::triggered, this, &AccountSummaryWidget::on_view_archive);
    menu.exec(funds_table->viewport()->mapToGlobal(pos));
}

void AccountSummaryWidget::on_view_archive()
{
    const QTreeWidgetItem *item = funds_table->currentItem();
    const QString fund_code = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (fund_code.isEmpty())
        return;
    archive_lookup_->ensure_then_open(fund_code, [this, fund_code]() { show_fund_detail_dialog(fund_code); });
}

void AccountSummaryWidget::show_fund_detail_dialog(const QString &fund_code)
{
    FundDetailOpener::open(fund_code, OptionConfig::query_fund_primary_classification(fund_code));
}
