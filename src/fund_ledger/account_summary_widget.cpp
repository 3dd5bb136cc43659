#include "fund_ledger/account_summary_widget.h"

#include "common/json_read.h"
#include "common/token_manager.h"
#include "components/control_style.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"
#include "fund_ledger/fitted_tree_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/summary_card.h"
#include "options/option_config.h"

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
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "fund_ledger/modules/asset_map_widget.h"

using json = nlohmann::ordered_json;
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

// A reply's payload as the object or list it must be (null: empty).
bool payload_of(const json &payload, bool list, json &out)
{
    if (payload.is_null()) {
        out = list ? json::array() : json::object();
        return true;
    }
    if (list ? !payload.is_array() : !payload.is_object())
        return false;
    out = payload;
    return true;
}

// A box, then the same text on the status bar.
void report(AccountSummaryWidget *page, const QString &text)
{
    MsgBox::error_box(page, text);
    emit page->status_bar_text_changed(text);
}

} // namespace

AccountSummaryWidget::AccountSummaryWidget(QWidget *parent) : BasicWidget(parent)
{
    archive_lookup_ = new FundArchiveLookup(this);
    init_ui();
}

AccountSummaryWidget::~AccountSummaryWidget() = default;

void AccountSummaryWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto *summary_layout = new QHBoxLayout();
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
    market_value_value = figure_box(QStringLiteral("市值"), QStringLiteral("¥0.00"), neutral_style);
    profit_value = figure_box(QStringLiteral("收益"), QStringLiteral("¥0.00"), gain_style);
    profit_rate_value = figure_box(QStringLiteral("收益率"), QStringLiteral("0.00%"), gain_style);
    yesterday_profit_value = figure_box(QStringLiteral("昨日收益"), QStringLiteral("¥0.00"), gain_style);
    yesterday_profit_rate_value =
        figure_box(QStringLiteral("昨日收益率"), QStringLiteral("0.00%"), gain_style);
    summary_layout->addStretch();
    layout->addLayout(summary_layout);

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
    trend_chart->legend()->setLabelColor(QColor(255, 255, 255));

    date_axis = new QDateTimeAxis();
    date_axis->setTitleText(QStringLiteral("日期"));
    date_axis->setTitleBrush(QBrush(Qt::white));
    date_axis->setLabelsBrush(QBrush(Qt::white));
    date_axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    trend_chart->addAxis(date_axis, Qt::AlignBottom);
    line_series->attachAxis(date_axis);

    value_axis = new QValueAxis();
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

QString AccountSummaryWidget::user_path(const QString &tail) const
{
    const QString user_id = TokenManager::instance().user_id_text();
    if (user_id.isEmpty())
        return QString();
    return QStringLiteral("/fund_ledger/user/") + net::path_segment(user_id) + tail;
}

void AccountSummaryWidget::fetch_statistics()
{
    const QString path = user_path(QStringLiteral("/ledger/statistics"));
    if (path.isEmpty())
        return; // nobody signed in
    emit status_bar_text_changed(QStringLiteral("开始查询汇总统计信息..."));
    const int generation = statistics_generation_.next();
    const net::ReplyCheck check =
        reply_check(QStringLiteral("统计请求失败: "), QStringLiteral("统计请求失败."),
                    QStringLiteral("解析汇总统计信息失败: "), QStringLiteral("请求汇总统计信息返回错误: "));
    net::call(
        net::Endpoint::get(path, {}, check, net::Auth::Token), this,
        [this, generation](const net::ReplyResult &result) {
            if (!statistics_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询汇总统计信息完成."));
            json data;
            json summary = json::object();
            json ledgers = json::array();
            if (!payload_of(result.payload, false, data) ||
                (data.contains("summary") && !data["summary"].is_null() && !data["summary"].is_object()) ||
                (data.contains("ledgers") && !data["ledgers"].is_null() && !data["ledgers"].is_array())) {
                report(this, QStringLiteral("解析汇总统计信息失败: 数据格式不符"));
                return;
            }
            if (data.contains("summary") && data["summary"].is_object())
                summary = data["summary"];
            if (data.contains("ledgers") && data["ledgers"].is_array())
                ledgers = data["ledgers"];
            update_summary(summary);
            update_ledger_cards(ledgers);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!statistics_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询汇总统计信息完成."));
            report(this, result.error);
        });
}

void AccountSummaryWidget::fetch_funds()
{
    const QString path = user_path(QStringLiteral("/ledgers-with-holdings"));
    if (path.isEmpty())
        return;
    emit status_bar_text_changed(QStringLiteral("开始查询用户各个账本所有基金数据..."));
    const int generation = funds_generation_.next();
    net::ReplyCheck check = reply_check(
        QStringLiteral("查询所有账本基金列表失败。"), QStringLiteral("查询所有账本基金列表失败."),
        QStringLiteral("解析所有账本基金数据失败: "), QStringLiteral("请求汇总账本基金数据返回错误: "));
    check.network_detail = false;
    net::call(
        net::Endpoint::get(path, {}, check, net::Auth::Token), this,
        [this, generation](const net::ReplyResult &result) {
            if (!funds_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询用户各个账本所有基金数据完成."));
            json ledgers;
            if (!payload_of(result.payload, true, ledgers)) {
                report(this, QStringLiteral("解析所有账本基金数据失败: data 不是列表"));
                return;
            }
            // A ledger with an unreadable holding refuses the reply: the tree stays as it was.
            for (const json &ledger : ledgers) {
                const json *holdings = json_read::member(ledger, "holdings");
                QString error;
                if (holdings && !check_holdings(*holdings, &error)) {
                    report(this, QStringLiteral("解析所有账本基金数据失败: ") +
                                     text_of(ledger, "ledger_name") + QStringLiteral(" ") + error);
                    return;
                }
            }
            update_funds_table(ledgers);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!funds_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询用户各个账本所有基金数据完成."));
            report(this, result.error);
        });
}

void AccountSummaryWidget::fetch_yield_trend()
{
    const QString path = user_path(QStringLiteral("/yield-trend"));
    if (path.isEmpty())
        return;
    emit status_bar_text_changed(QStringLiteral("开始查询汇总收益走势数据..."));
    const int generation = trend_generation_.next();
    const net::ReplyCheck check = reply_check(
        QStringLiteral("请求汇总收益走势失败: "), QStringLiteral("请求汇总收益走势失败."),
        QStringLiteral("解析汇总收益走势数据失败: "), QStringLiteral("响应收益走势数据返回错误: "));
    net::call(
        net::Endpoint::get(path, {}, check, net::Auth::Token), this,
        [this, generation](const net::ReplyResult &result) {
            if (!trend_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询汇总收益走势数据完成."));
            json data;
            if (!payload_of(result.payload, false, data)) {
                report(this, QStringLiteral("解析汇总收益走势数据失败: 数据格式不符"));
                return;
            }
            json trend = json::array();
            const json *member = json_read::member(data, "profit_trend");
            if (member && !member->is_array()) {
                report(this, QStringLiteral("解析汇总收益走势数据失败: profit_trend 不是列表"));
                return;
            }
            if (member)
                trend = *member;
            update_profit_trend(trend);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!trend_generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("查询汇总收益走势数据完成."));
            report(this, result.error);
        });
}

// ---- Header and cards ----------------------------------------------------------------------

void AccountSummaryWidget::update_summary(const json &summary)
{
    struct Figure
    {
        QLabel *label;
        const char *key;
        bool money;
        bool coloured;
    };
    const Figure figures[] = {
        {market_value_value, "total_market_value", true, false},
        {profit_value, "total_profit", true, true},
        {profit_rate_value, "total_profit_rate", false, true},
        {yesterday_profit_value, "total_yesterday_profit", true, true},
        {yesterday_profit_rate_value, "total_yesterday_profit_rate", false, true},
    };
    for (const Figure &figure : figures) {
        const json *member = json_read::member(summary, figure.key);
        const bool present = summary.is_object() && summary.contains(figure.key);
        std::optional<double> value;
        if (!present)
            value = 0.0; // a missing total counts as 0
        else if (member)
            value = json_read::number(*member);
        if (!value || !std::isfinite(*value)) {
            // Present but unusable (text, null): no figure rather than a false zero.
            figure.label->setText(QStringLiteral("--"));
            figure.label->setStyleSheet(neutral_style);
            continue;
        }
        figure.label->setText(figure.money ? money_text(*value) : rate_text(*value));
        if (figure.coloured)
            figure.label->setStyleSheet(*value >= 0 ? gain_style : loss_style);
    }
}

void AccountSummaryWidget::update_ledger_cards(const json &ledgers)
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
    for (const json &ledger : ledgers) {
        if (!ledger.is_object())
            continue;
        auto *card =
            new SummaryCard(text_of(ledger, "ledger_name"), number_of(ledger, "market_value"),
                            number_of(ledger, "total_profit"), number_of(ledger, "profit_rate"),
                            number_of(ledger, "yesterday_profit"), number_of(ledger, "yesterday_profit_rate"),
                            json_read::whole(ledger, "positive_funds").value_or(0),
                            json_read::whole(ledger, "negative_funds").value_or(0));
        card->setMinimumHeight(150);
        grid_layout->addWidget(card, index / 2, index % 2);
        ++index;
    }
}

// ---- Yield trend ---------------------------------------------------------------------------

void AccountSummaryWidget::update_profit_trend(const json &yield_trend)
{
    struct Point
    {
        QDate date;
        double rate;
    };
    QList<Point> points;
    int skipped = 0;
    for (const json &entry : yield_trend) {
        const QString date_text = text_of(entry, "date");
        if (date_text.isEmpty())
            continue; // no date: left out silently
        const QDate date = QDate::fromString(date_text, QStringLiteral("yyyy-MM-dd"));
        const json *rate_member = json_read::member(entry, "profit_rate");
        const std::optional<double> rate =
            rate_member ? json_read::number(*rate_member) : std::optional<double>(0.0);
        if (!date.isValid() || !rate || !std::isfinite(*rate)) {
            ++skipped;
            continue;
        }
        points.append({date, *rate});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const Point &a, const Point &b) { return a.date < b.date; });

    QList<QPointF> series_points;
    series_points.reserve(points.size());
    for (const Point &point : points)
        series_points.append(
            QPointF(double(QDateTime(point.date, QTime(0, 0)).toMSecsSinceEpoch()), point.rate));
    line_series->replace(series_points);

    if (!points.isEmpty()) {
        date_axis->setRange(QDateTime(points.first().date.addDays(-1), QTime(0, 0)),
                            QDateTime(points.last().date.addDays(1), QTime(0, 0)));
        double low = points.first().rate;
        double high = low;
        for (const Point &point : points) {
            low = std::min(low, point.rate);
            high = std::max(high, point.rate);
        }
        double spread = high - low;
        if (spread == 0)
            spread = 1.0;
        value_axis->setRange(low - spread * 0.1, high + spread * 0.1);
    }
    trend_chart_view->update();
    // One message for the whole reply, however many entries were unusable.
    if (skipped > 0)
        MsgBox::error_box(this, QStringLiteral("解析日期失败: %1 条记录被跳过").arg(skipped));
}

// ---- All funds -----------------------------------------------------------------------------

void AccountSummaryWidget::update_funds_table(const json &ledgers)
{
    funds_table->setUpdatesEnabled(false);
    funds_table->clear();
    funds_table->setColumnCount(12);
    funds_table->setHeaderLabels(
        {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("基金类型"),
         QStringLiteral("市值"), QStringLiteral("成本"), QStringLiteral("持有份额"),
         QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"), QStringLiteral("日盈亏"),
         QStringLiteral("日盈亏率"), QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    all_funds = json::array();
    json map_holdings = json::array();
    QList<QTreeWidgetItem *> rows;
    const QBrush yellow_brush(yellow);
    const QBrush gain_brush(gain);
    const QBrush loss_brush(loss);
    for (const json &ledger : ledgers) {
        if (!ledger.is_object())
            continue;
        const QString ledger_name = text_of(ledger, "ledger_name", QStringLiteral("未知账本"));
        auto *ledger_row = new QTreeWidgetItem();
        ledger_row->setText(0, ledger_name);
        rows.append(ledger_row);
        const json *holdings = json_read::member(ledger, "holdings");
        if (!holdings || !holdings->is_array())
            continue;
        const std::string ledger_name_text = ledger_name.toStdString();
        for (const json &h : *holdings) {
            if (!h.is_object() || h.empty())
                continue;
            const double market_value = number_of(h, "market_value");
            if (market_value > 0)
                map_holdings.push_back(h);
            if (market_value == 0)
                continue;
            const double total_profit = number_of(h, "total_profit");
            const double profit_rate = number_of(h, "profit_rate");
            const double yesterday_profit = number_of(h, "yesterday_profit");
            const double yesterday_rate = number_of(h, "yesterday_profit_rate");
            const QString fund_code = text_of(h, "fund_code");
            const QString fund_name = text_of(h, "fund_abbr");
            const QString fund_type = text_of(h, "fund_type");
            // All texts in one go: one store per row rather than one per cell.
            auto *row = new QTreeWidgetItem(
                ledger_row,
                QStringList{fund_code, fund_name, fund_type, money_text(market_value),
                            money_text(number_of(h, "total_cost")), share_text(number_of(h, "total_shares")),
                            money_text(total_profit), rate_text(profit_rate), money_text(yesterday_profit),
                            rate_text(yesterday_rate), nav_text(number_of(h, "latest_net_value")),
                            text_of(h, "last_day_date", QStringLiteral("--"))});
            set_row_record(row, h);
            for (int column : {3, 4, 5})
                row->setForeground(column, yellow_brush);
            const QBrush &total_brush = total_profit >= 0 ? gain_brush : loss_brush;
            row->setForeground(6, total_brush);
            row->setForeground(7, total_brush);
            const QBrush &yesterday_brush = yesterday_profit >= 0 ? gain_brush : loss_brush;
            row->setForeground(8, yesterday_brush);
            row->setForeground(9, yesterday_brush);

            // The keys are distinct: they are appended without looking for them first.
            json record(json::value_t::object);
            auto &fields = record.get_ref<json::object_t &>();
            fields.reserve(9);
            fields.emplace_back("ledger_name", ledger_name_text);
            fields.emplace_back("fund_code", fund_code.toStdString());
            fields.emplace_back("fund_name", fund_name.toStdString());
            fields.emplace_back("fund_type", fund_type.toStdString());
            fields.emplace_back("market_value", market_value);
            fields.emplace_back("total_profit", total_profit);
            fields.emplace_back("profit_rate", profit_rate);
            fields.emplace_back("yesterday_profit", yesterday_profit);
            fields.emplace_back("yesterday_profit_rate", yesterday_rate);
            all_funds.push_back(std::move(record));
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
        map->set_data(asset_map_holdings);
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
    if (!item || row_record(item).is_null())
        return;
    QMenu menu(this);
    QAction *action = menu.addAction(QStringLiteral("查看基金档案"));
    connect(action, &QAction::triggered, this, &AccountSummaryWidget::on_view_archive);
    menu.exec(funds_table->viewport()->mapToGlobal(pos));
}

void AccountSummaryWidget::on_view_archive()
{
    const json holding = row_record(funds_table->currentItem());
    if (holding.is_null())
        return;
    const QString fund_code = text_of(holding, "fund_code");
    if (fund_code.isEmpty())
        return;
    archive_lookup_->ensure_then_open(fund_code, [this, fund_code]() { show_fund_detail_dialog(fund_code); });
}

void AccountSummaryWidget::show_fund_detail_dialog(const QString &fund_code)
{
    FundDetailOpener::open(fund_code, OptionConfig::query_fund_primary_classification(fund_code));
}
