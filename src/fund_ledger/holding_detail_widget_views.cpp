// The three views of the holdings tree, the ledger totals and the transactions of one fund.

#include "fund_ledger/holding_detail_widget.h"

#include "common/json_read.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/summary_item_widget.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

using json = nlohmann::ordered_json;
using namespace ledger_view;

namespace {

void resize_columns(QTreeWidget *tree)
{
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
}

// Red above 0, green below 0; at 0 `at_zero` (no colour when invalid).
void tint(QTreeWidgetItem *item, int column, double value, const QColor &at_zero = QColor())
{
    if (value > 0)
        item->setForeground(column, red);
    else if (value < 0)
        item->setForeground(column, green);
    else if (at_zero.isValid())
        item->setForeground(column, at_zero);
}

// Red at 0 and above, green below.
void tint_gain(QTreeWidgetItem *item, int column, double value)
{
    item->setForeground(column, value >= 0 ? red : green);
}

// The failure of a view request: its box, then the same text on the status bar.
void report(HoldingDetailWidget *page, const net::ReplyResult &result, const QString &body_suffix = {})
{
    QString text = result.error;
    if (result.failed_at == net::Stage::Body)
        text += body_suffix;
    MsgBox::error_box(page, text);
    emit page->status_bar_text_changed(text);
}

// The list of a reply's `data` (missing or null: empty); false when it is not a list.
bool reply_list(const json &payload, json &out)
{
    if (payload.is_null()) {
        out = json::array();
        return true;
    }
    if (!payload.is_array())
        return false;
    out = payload;
    return true;
}

// Columns "基金代码" .. "净值日期" of a holding (the list view's columns 1 to 12), from `first`.
void fill_holding_cells(QTreeWidgetItem *item, const json &h, int first, bool white_at_zero)
{
    item->setText(first + 0, text_of(h, "fund_code"));
    item->setText(first + 1, text_of(h, "fund_abbr"));
    item->setText(first + 2, text_of(h, "fund_type"));
    item->setText(first + 3, money_text(number_of(h, "market_value")));
    item->setForeground(first + 3, yellow);
    item->setText(first + 4, money_text(number_of(h, "total_cost")));
    item->setForeground(first + 4, yellow);
    item->setText(first + 5, share_text(number_of(h, "total_shares")));
    item->setForeground(first + 5, yellow);
    const double total_profit = number_of(h, "total_profit");
    item->setText(first + 6, money_text(total_profit));
    tint(item, first + 6, total_profit);
    const double profit_rate = number_of(h, "profit_rate");
    item->setText(first + 7, rate_text(profit_rate));
    tint(item, first + 7, profit_rate);
    const QColor zero = white_at_zero ? white : QColor();
    const double yesterday_profit = number_of(h, "yesterday_profit");
    item->setText(first + 8, money_text(yesterday_profit));
    tint(item, first + 8, yesterday_profit, zero);
    const double yesterday_rate = number_of(h, "yesterday_profit_rate");
    item->setText(first + 9, rate_text(yesterday_rate));
    tint(item, first + 9, yesterday_rate, zero);
    item->setText(first + 10, text_of(h, "latest_net_value", QStringLiteral("0")));
    item->setText(first + 11, text_of(h, "last_day_date", QStringLiteral("--")));
}

// The sums a heading row of the category and group views shows in columns 1 to 3.
void fill_heading_cells(QTreeWidgetItem *row, double market_value, double yesterday_profit,
                        double total_profit)
{
    row->setText(1, money_text(market_value));
    row->setForeground(1, yellow);
    row->setText(2, money_text(yesterday_profit));
    tint_gain(row, 2, yesterday_profit);
    row->setText(3, money_text(total_profit));
    tint_gain(row, 3, total_profit);
}

// Starts a view of heading rows over their holdings: updates off, the holdings tree emptied under
// `labels`, the transactions hidden.
void begin_grouped_view(HoldingDetailWidget *page, const QStringList &labels)
{
    page->holding_tree->setUpdatesEnabled(false);
    page->holding_tree->clear();
    page->transaction_tree->hide();
    page->holding_tree->setColumnCount(int(labels.size()));
    page->holding_tree->setHeaderLabels(labels);
}

// Ends it: the heading rows in one call, expanded, columns fitted, updates back on.
void end_grouped_view(QTreeWidget *tree, const QList<QTreeWidgetItem *> &rows)
{
    tree->addTopLevelItems(rows);
    tree->expandAll();
    resize_columns(tree);
    tree->setUpdatesEnabled(true);
}

// What the page does with the reply to one of its list requests.
struct ListHandlers
{
    std::function<void()> answered;                       // first, on every reply kept (optional)
    std::function<void(const json &)> show;               // the list
    std::function<void()> not_a_list;                     // a `data` that is no list
    std::function<void(const net::ReplyResult &)> failed; // a failed reply
};

// Asks for one of the ledger's lists, `path` below "/fund_ledger/<ledger>". A reply that a newer
// request of `generation` superseded, or that comes after the page moved to another ledger, is
// dropped unseen. A missing or null `data` is an empty list.
void fetch_ledger_list(HoldingDetailWidget *page, RequestGeneration &generation, const QString &path,
                       const net::ReplyCheck &check, ListHandlers handlers)
{
    const int request = generation.next();
    const services::LedgerId ledger = *page->ledger_id;
    const net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund_ledger/") + net::path_segment(ledger) + path, {}, check, net::Auth::Token);
    // The generation is the page's own: a reply reaches these handlers only while the page lives.
    auto superseded = [page, &generation, request, ledger]() {
        return !generation.is_current(request) || !page->ledger_id || *page->ledger_id != ledger;
    };
    net::call(
        endpoint, page,
        [superseded, handlers](const net::ReplyResult &result) {
            if (superseded())
                return;
            if (handlers.answered)
                handlers.answered();
            json list;
            if (!reply_list(result.payload, list)) {
                handlers.not_a_list();
                return;
            }
            handlers.show(list);
        },
        [superseded, handlers](const net::ReplyResult &result) {
            if (superseded())
                return;
            if (handlers.answered)
                handlers.answered();
            handlers.failed(result);
        });
}

// The texts around a request of a holdings tree view.
struct ViewTexts
{
    QString started;     // status bar, as the request goes out
    QString answered;    // status bar, once a reply is in
    QString not_a_list;  // box and status bar, for a `data` that is no list
    QString body_suffix; // after the text of a body that does not parse
};

// Loads a view of the holdings tree: its texts on the status bar, a failure shown in a box and on
// the status bar, the list handed to `show`.
void fetch_tree_view(HoldingDetailWidget *page, RequestGeneration &generation, const QString &path,
                     const net::ReplyCheck &check, const ViewTexts &texts,
                     std::function<void(const json &)> show)
{
    emit page->status_bar_text_changed(texts.started);
    fetch_ledger_list(page, generation, path, check,
                      {[page, text = texts.answered]() { emit page->status_bar_text_changed(text); },
                       std::move(show),
                       [page, text = texts.not_a_list]() {
                           MsgBox::error_box(page, text);
                           emit page->status_bar_text_changed(text);
                       },
                       [page, suffix = texts.body_suffix](const net::ReplyResult &result) {
                           report(page, result, suffix);
                       }});
}

} // namespace

// ---- List view -----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_holdings()
{
    const net::ReplyCheck check =
        reply_check(QStringLiteral("请求持仓列表数据失败: "), QStringLiteral("请求持仓列表数据失败."),
                    QStringLiteral("解析持仓列表数据异常:("), QStringLiteral("持仓列表接口返回错误: "));
    const ViewTexts texts{QStringLiteral("开始查询持仓列表..."), QStringLiteral("查询持仓列表完成."),
                          QStringLiteral("解析持仓列表数据异常:(data 不是列表)"), QStringLiteral(")")};
    auto show = [this](const json &holdings) {
        // A reply with an unreadable holding is refused whole: the page stays as it was.
        QString error;
        if (!check_holdings(holdings, &error)) {
            const QString text = QStringLiteral("解析持仓列表数据异常:(") + error + QStringLiteral(")");
            MsgBox::error_box(this, text);
            emit status_bar_text_changed(text);
            return;
        }
        holding_list = holdings;
        if (mode_combo->currentIndex() == 2) {
            // A refresh of the category view: regroup the new holdings (an empty ledger empties it).
            if (holding_list.empty()) {
                holding_tree->clear();
                transaction_tree->hide();
            } else {
                display_holdings_by_type();
            }
            return;
        }
        display_holdings(holding_list);
    };
    fetch_tree_view(this, tree_generation_, QStringLiteral("/holdings"), check, texts, show);
}

void HoldingDetailWidget::display_holdings(const json &holdings)
{
    holding_tree->setUpdatesEnabled(false);
    holding_tree->clear();
    holding_tree->setColumnCount(14);
    holding_tree->setHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
         QStringLiteral("基金类型"), QStringLiteral("市值"), QStringLiteral("成本"),
         QStringLiteral("持有份额"), QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"),
         QStringLiteral("日盈亏"), QStringLiteral("日盈亏率"), QStringLiteral("最新净值"),
         QStringLiteral("净值日期"), QStringLiteral("操作")});
    double total_asset = 0;
    double total_cost = 0;
    double total_profit = 0;
    double daily_profit = 0;

    QList<QTreeWidgetItem *> rows;
    QList<const json *> row_holdings;
    int position = 0;
    for (const json &h : holdings) {
        ++position;
        if (!is_shown_holding(h))
            continue;
        auto *item = new QTreeWidgetItem();
        set_row_record(item, h);
        item->setText(0, QString::number(position));
        fill_holding_cells(item, h, 1, true);
        rows.append(item);
        row_holdings.append(&h);
        total_asset += number_of(h, "market_value");
        total_cost += number_of(h, "total_cost");
        total_profit += number_of(h, "total_profit");
        daily_profit += number_of(h, "yesterday_profit");
    }
    holding_tree->addTopLevelItems(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *button = new QPushButton(QStringLiteral("详情"));
        button->setFixedWidth(80);
        // The button opens its own row's holding, whatever row is current.
        connect(button, &QPushButton::clicked, this,
                [this, holding = *row_holdings[i]]() { on_btn_holding_detail_clicked(holding); });
        holding_tree->setItemWidget(rows[i], 13, button);
    }

    total_asset_widget->set_value(money_text(total_asset));
    total_profit_widget->set_value(money_text(total_profit), total_profit > 0);
    if (total_cost > 0) {
        const double rate = total_profit / total_cost * 100.0;
        total_profit_rate_widget->set_value(rate_text(rate), rate > 0);
    } else {
        total_profit_rate_widget->set_value(QStringLiteral("0.00%"));
    }
    daily_profit_widget->set_value(money_text(daily_profit), daily_profit > 0);

    resize_columns(holding_tree);
    holding_tree->setUpdatesEnabled(true);
}

// ---- Category view -------------------------------------------------------------------------

void HoldingDetailWidget::display_holdings_by_type()
{
    if (holding_list.empty())
        return;
    begin_grouped_view(this,
                       {QStringLiteral("基金分类"), QStringLiteral("持有金额"), QStringLiteral("昨日收益"),
                        QStringLiteral("累计收益"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                        QStringLiteral("基金类型"), QStringLiteral("市值"), QStringLiteral("成本"),
                        QStringLiteral("持有份额"), QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"),
                        QStringLiteral("日盈亏"), QStringLiteral("日盈亏率"), QStringLiteral("最新净值"),
                        QStringLiteral("净值日期")});

    struct Category
    {
        QList<const json *> funds;
        double market_value = 0;
        double yesterday_profit = 0;
        double total_profit = 0;
    };
    QStringList order;
    QHash<QString, Category> categories;
    for (const json &h : holding_list) {
        if (!h.is_object() || h.empty())
            continue;
        const QString type = text_of(h, "fund_type");
        const QString key = type.section(QLatin1Char('-'), 0, 0);
        auto it = categories.find(key);
        if (it == categories.end()) {
            order.append(key);
            it = categories.insert(key, Category());
        }
        it->funds.append(&h);
        it->market_value += number_of(h, "market_value");
        it->yesterday_profit += number_of(h, "yesterday_profit");
        it->total_profit += number_of(h, "total_profit");
    }

    QList<QTreeWidgetItem *> rows;
    for (const QString &key : order) {
        const Category &category = categories[key];
        auto *row = new QTreeWidgetItem();
        row->setText(0, key);
        fill_heading_cells(row, category.market_value, category.yesterday_profit, category.total_profit);
        for (const json *h : category.funds) {
            auto *child = new QTreeWidgetItem(row);
            set_row_record(child, *h);
            fill_holding_cells(child, *h, 4, false);
        }
        rows.append(row);
    }
    end_grouped_view(holding_tree, rows);
}

// ---- Group view ----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_groups()
{
    const net::ReplyCheck check =
        reply_check(QStringLiteral("查询持仓分组请求失败: "), QStringLiteral("查询持仓分组请求失败."),
                    QStringLiteral("解析基金持仓分组失败:"), QStringLiteral("查询持仓分组请求返回失败: "));
    const ViewTexts texts{QStringLiteral("开始查询分组持仓列表..."), QStringLiteral("查询分组持仓列表完成."),
                          QStringLiteral("解析基金持仓分组失败:data 不是列表"), QString()};
    fetch_tree_view(
        this, tree_generation_, QStringLiteral("/holding-groups"), check, texts, [this](const json &groups) {
            // A group with an unreadable holding refuses the reply: the page stays.
            for (const json &group : groups) {
                const json *holdings = json_read::member(group, "holdings");
                QString error;
                if (holdings && !check_holdings(*holdings, &error)) {
                    const QString text = QStringLiteral("解析基金持仓分组失败:") +
                                         text_of(group, "group_name") + QStringLiteral(" ") + error;
                    MsgBox::error_box(this, text);
                    emit status_bar_text_changed(text);
                    return;
                }
            }
            display_groups(groups);
        });
}

void HoldingDetailWidget::display_groups(const json &groups)
{
    begin_grouped_view(this,
                       {QStringLiteral("分组名称"), QStringLiteral("持有金额"), QStringLiteral("昨日收益"),
                        QStringLiteral("累计收益"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                        QStringLiteral("市值"), QStringLiteral("成本"), QStringLiteral("持有份额"),
                        QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"), QStringLiteral("日盈亏"),
                        QStringLiteral("日盈亏率"), QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    QList<QTreeWidgetItem *> rows;
    for (const json &group : groups) {
        auto *row = new QTreeWidgetItem();
        row->setText(0, text_of(group, "group_name"));
        double market_sum = 0;
        double yesterday_sum = 0;
        double profit_sum = 0;
        const json *holdings = json_read::member(group, "holdings");
        if (holdings && holdings->is_array()) {
            for (const json &h : *holdings) {
                if (!h.is_object())
                    continue;
                const double market_value = number_of(h, "market_value");
                const double cost = number_of(h, "total_cost");
                const double yesterday_profit = number_of(h, "yesterday_profit");
                market_sum += market_value;
                yesterday_sum += yesterday_profit;
                profit_sum += number_of(h, "total_profit");

                auto *child = new QTreeWidgetItem(row);
                set_row_record(child, h);
                child->setText(4, text_of(h, "fund_code"));
                child->setText(5, text_of(h, "fund_abbr"));
                child->setText(6, money_text(market_value));
                child->setForeground(6, yellow);
                child->setText(7, money_text(cost));
                child->setForeground(7, yellow);
                child->setText(8, share_text(number_of(h, "total_shares")));
                child->setForeground(8, yellow);
                const double profit = market_value - cost;
                child->setText(9, money_text(profit));
                tint_gain(child, 9, profit);
                // Without a positive cost there is no rate: 0.00 %, uncoloured.
                if (cost > 0) {
                    child->setText(10, rate_text(profit / cost * 100.0));
                    tint_gain(child, 10, profit);
                } else {
                    child->setText(10, QStringLiteral("0.00%"));
                }
                child->setText(11, money_text(yesterday_profit));
                tint_gain(child, 11, yesterday_profit);
                child->setText(12, rate_text(number_of(h, "yesterday_profit_rate")));
                tint_gain(child, 12, yesterday_profit);
                child->setText(13, nav_text(number_of(h, "latest_net_value")));
                child->setText(14, text_of(h, "last_day_date"));
            }
        }
        fill_heading_cells(row, market_sum, yesterday_sum, profit_sum);
        rows.append(row);
    }
    end_grouped_view(holding_tree, rows);
}

// ---- Transactions of one fund --------------------------------------------------------------

void HoldingDetailWidget::on_holding_item_clicked(QTreeWidgetItem *item, int)
{
    const json holding = row_record(item);
    if (holding.is_null() || holding.empty())
        return;
    const QString fund_code = text_of(holding, "fund_code");
    if (fund_code.isEmpty())
        return;
    transaction_tree->show();
    fetch_fund_transactions(fund_code);
}

void HoldingDetailWidget::fetch_fund_transactions(const QString &fund_code)
{
    if (!has_ledger())
        return;
    // The rows of the fund clicked before are not shown under this one.
    transaction_tree->clear();
    const net::ReplyCheck check =
        reply_check(QStringLiteral("请求交易记录失败: "), QStringLiteral("请求交易记录失败."),
                    QStringLiteral("解析交易记录响应失败: "), QStringLiteral("响应交易记录返回错误: "));
    fetch_ledger_list(
        this, transaction_generation_, QStringLiteral("/transactions/fund/") + net::path_segment(fund_code),
        check,
        {{},
         [this](const json &transactions) { display_fund_transactions(transactions); },
         [this]() { MsgBox::error_box(this, QStringLiteral("解析交易记录响应失败: data 不是列表")); },
         [this](const net::ReplyResult &result) { MsgBox::error_box(this, result.error); }});
}

void HoldingDetailWidget::display_fund_transactions(const json &transactions)
{
    auto missing_or_zero = [](const json &t, const char *key) {
        const json *value = json_read::member(t, key);
        if (!value)
            return true;
        if (value->is_string() && value->get<std::string>().empty())
            return true;
        const std::optional<double> number = json_read::number(*value);
        return number && *number == 0.0;
    };
    transaction_tree->setUpdatesEnabled(false);
    transaction_tree->clear();
    QList<QTreeWidgetItem *> rows;
    for (const json &t : transactions) {
        if (!t.is_object() || t.empty())
            continue;
        auto *item = new QTreeWidgetItem();
        set_row_record(item, t);
        item->setText(0, text_of(t, "trade_type"));
        item->setText(1, text_of(t, "trade_date"));
        item->setText(2, text_of(t, "confirm_date"));
        item->setText(3, money_text(number_of(t, "trade_amount")));
        item->setText(4, missing_or_zero(t, "trade_shares") ? QStringLiteral("-")
                                                            : share_text(number_of(t, "trade_shares")));
        item->setText(5, missing_or_zero(t, "trade_net_value") ? QStringLiteral("-")
                                                               : nav_text(number_of(t, "trade_net_value")));
        item->setText(6, missing_or_zero(t, "fee") ? QStringLiteral("0.0") : money_text(number_of(t, "fee")));
        item->setText(7, QStringLiteral("已确认"));
        item->setText(8, text_of(t, "target_fund_code"));
        item->setText(9, text_of(t, "target_fund_abbr"));
        item->setText(10, money_text(number_of(t, "target_amount")));
        item->setText(11, missing_or_zero(t, "target_shares") ? QStringLiteral("-")
                                                              : share_text(number_of(t, "target_shares")));
        rows.append(item);
    }
    transaction_tree->addTopLevelItems(rows);
    resize_columns(transaction_tree);
    transaction_tree->setUpdatesEnabled(true);
}
