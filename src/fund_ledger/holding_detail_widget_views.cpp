// The three views of the holdings tree, the ledger totals and the transactions of one fund.

#include "fund_ledger/holding_detail_widget.h"

#include "components/simple_message_box.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/summary_item_widget.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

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

// The failure of a view request: its box, then the same text on the status bar. A body that does
// not parse closes the bracket its prefix opened, where the view's texts have one.
void report(HoldingDetailWidget *page, const services::Failure &failure, const QString &body_suffix = {})
{
    QString text = failure.text;
    if (failure.stage == services::Stage::Body)
        text += body_suffix;
    MsgBox::error_box(page, text);
    emit page->status_bar_text_changed(text);
}

// Columns "基金代码" .. "净值日期" of a holding (the list view's columns 1 to 12), from `first`.
void fill_holding_cells(QTreeWidgetItem *item, const services::LedgerHolding &h, int first,
                        bool white_at_zero)
{
    item->setText(first + 0, h.fund_code);
    item->setText(first + 1, h.fund_abbr.value_or(QString()));
    item->setText(first + 2, h.fund_type.value_or(QString()));
    item->setText(first + 3, money_text(h.market_value.or_zero()));
    item->setForeground(first + 3, yellow);
    item->setText(first + 4, money_text(h.total_cost.or_zero()));
    item->setForeground(first + 4, yellow);
    item->setText(first + 5, share_text(h.total_shares.or_zero()));
    item->setForeground(first + 5, yellow);
    const double total_profit = h.total_profit.or_zero();
    item->setText(first + 6, money_text(total_profit));
    tint(item, first + 6, total_profit);
    const double profit_rate = h.profit_rate.or_zero();
    item->setText(first + 7, rate_text(profit_rate));
    tint(item, first + 7, profit_rate);
    const QColor zero = white_at_zero ? white : QColor();
    const double yesterday_profit = h.yesterday_profit.or_zero();
    item->setText(first + 8, money_text(yesterday_profit));
    tint(item, first + 8, yesterday_profit, zero);
    const double yesterday_rate = h.yesterday_profit_rate.or_zero();
    item->setText(first + 9, rate_text(yesterday_rate));
    tint(item, first + 9, yesterday_rate, zero);
    item->setText(first + 10, h.latest_net_value.present ? h.latest_net_value.shown : QStringLiteral("0"));
    item->setText(first + 11, h.last_day_date.value_or(QStringLiteral("--")));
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
    page->holding_tree->setUniformRowHeights(false); // headings and funds may differ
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

// A request of the page for one of the ledger's views: a reply that a newer request of
// `generation` superseded, or that comes after the page moved to another ledger, is dropped unseen.
class ViewRequest
{
public:
    ViewRequest(HoldingDetailWidget *page, RequestGeneration &generation)
        : page_(page), generation_(&generation), request_(generation.next()), ledger_(*page->ledger_id)
    {
    }

    services::LedgerId ledger() const { return ledger_; }
    // The generation is the page's own: a reply reaches a handler only while the page lives.
    bool superseded() const
    {
        return !generation_->is_current(request_) || !page_->ledger_id || *page_->ledger_id != ledger_;
    }

private:
    HoldingDetailWidget *page_;
    RequestGeneration *generation_;
    int request_;
    services::LedgerId ledger_;
};

// The texts around a request of a holdings tree view.
struct ViewTexts
{
    QString started;     // status bar, as the request goes out
    QString answered;    // status bar, once a reply is in
    QString body_suffix; // after the text of a body that does not parse
};

// Loads a view of the holdings tree with `fetch` (the service call, given the ledger and the two
// ends): its texts on the status bar, a failure shown in a box and on the status bar, the records
// handed to `show`.
template <class T, class Fetch>
void fetch_tree_view(HoldingDetailWidget *page, RequestGeneration &generation, const ViewTexts &texts,
                     Fetch fetch, std::function<void(const T &)> show)
{
    emit page->status_bar_text_changed(texts.started);
    const ViewRequest request(page, generation);
    fetch(
        request.ledger(),
        [page, request, answered = texts.answered, show = std::move(show)](const T &records) {
            if (request.superseded())
                return;
            emit page->status_bar_text_changed(answered);
            show(records);
        },
        [page, request, answered = texts.answered,
         suffix = texts.body_suffix](const services::Failure &failure) {
            if (request.superseded())
                return;
            emit page->status_bar_text_changed(answered);
            report(page, failure, suffix);
        });
}

} // namespace

// ---- List view -----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_holdings()
{
    const ViewTexts texts{QStringLiteral("开始查询持仓列表..."), QStringLiteral("查询持仓列表完成."),
                          QStringLiteral(")")};
    auto fetch = [this](services::LedgerId ledger, services::Handler<QList<services::LedgerHolding>> done,
                        services::FailureHandler failed) {
        services::fetch_ledger_holdings(ledger, this, std::move(done), std::move(failed));
    };
    auto show = [this](const QList<services::LedgerHolding> &holdings) {
        holding_list = holdings;
        if (mode_combo->currentIndex() == 2) {
            // A refresh of the category view: regroup the new holdings (an empty ledger empties it).
            if (holding_list.isEmpty()) {
                holding_tree->clear();
                transaction_tree->hide();
            } else {
                display_holdings_by_type();
            }
            return;
        }
        display_holdings(holding_list);
    };
    fetch_tree_view<QList<services::LedgerHolding>>(this, tree_generation_, texts, fetch, show);
}

void HoldingDetailWidget::display_holdings(const QList<services::LedgerHolding> &holdings)
{
    holding_tree->setUpdatesEnabled(false);
    holding_tree->clear();
    // Every row is one line of text with its "详情" button: all are as high as the first, so the
    // view need not measure each row's cells to place the buttons.
    holding_tree->setUniformRowHeights(true);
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
    QList<const services::LedgerHolding *> row_holdings;
    int position = 0;
    for (const services::LedgerHolding &h : holdings) {
        ++position;
        if (!is_shown_holding(h))
            continue;
        auto *item = new QTreeWidgetItem();
        set_row_holding(item, h);
        item->setText(0, QString::number(position));
        fill_holding_cells(item, h, 1, true);
        rows.append(item);
        row_holdings.append(&h);
        total_asset += h.market_value.or_zero();
        total_cost += h.total_cost.or_zero();
        total_profit += h.total_profit.or_zero();
        daily_profit += h.yesterday_profit.or_zero();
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
    if (holding_list.isEmpty())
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
        QList<const services::LedgerHolding *> funds;
        double market_value = 0;
        double yesterday_profit = 0;
        double total_profit = 0;
    };
    QStringList order;
    QHash<QString, Category> categories;
    for (const services::LedgerHolding &h : std::as_const(holding_list)) {
        if (h.entry != services::LedgerHolding::Entry::Holding)
            continue;
        const QString key = h.fund_type.value_or(QString()).section(QLatin1Char('-'), 0, 0);
        auto it = categories.find(key);
        if (it == categories.end()) {
            order.append(key);
            it = categories.insert(key, Category());
        }
        it->funds.append(&h);
        it->market_value += h.market_value.or_zero();
        it->yesterday_profit += h.yesterday_profit.or_zero();
        it->total_profit += h.total_profit.or_zero();
    }

    QList<QTreeWidgetItem *> rows;
    for (const QString &key : order) {
        const Category &category = categories[key];
        auto *row = new QTreeWidgetItem();
        row->setText(0, key);
        fill_heading_cells(row, category.market_value, category.yesterday_profit, category.total_profit);
        for (const services::LedgerHolding *h : category.funds) {
            auto *child = new QTreeWidgetItem(row);
            set_row_holding(child, *h);
            fill_holding_cells(child, *h, 4, false);
        }
        rows.append(row);
    }
    end_grouped_view(holding_tree, rows);
}

// ---- Group view ----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_groups()
{
    const ViewTexts texts{QStringLiteral("开始查询分组持仓列表..."), QStringLiteral("查询分组持仓列表完成."),
                          QString()};
    auto fetch = [this](services::LedgerId ledger, services::Handler<QList<services::LedgerGroupView>> done,
                        services::FailureHandler failed) {
        services::fetch_holding_group_view(ledger, this, std::move(done), std::move(failed));
    };
    fetch_tree_view<QList<services::LedgerGroupView>>(
        this, tree_generation_, texts, fetch,
        [this](const QList<services::LedgerGroupView> &groups) { display_groups(groups); });
}

void HoldingDetailWidget::display_groups(const QList<services::LedgerGroupView> &groups)
{
    begin_grouped_view(this,
                       {QStringLiteral("分组名称"), QStringLiteral("持有金额"), QStringLiteral("昨日收益"),
                        QStringLiteral("累计收益"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                        QStringLiteral("市值"), QStringLiteral("成本"), QStringLiteral("持有份额"),
                        QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"), QStringLiteral("日盈亏"),
                        QStringLiteral("日盈亏率"), QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    QList<QTreeWidgetItem *> rows;
    for (const services::LedgerGroupView &group : groups) {
        auto *row = new QTreeWidgetItem();
        row->setText(0, group.group_name);
        double market_sum = 0;
        double yesterday_sum = 0;
        double profit_sum = 0;
        for (const services::LedgerHolding &h : group.holdings) {
            if (h.entry == services::LedgerHolding::Entry::Null)
                continue;
            const double market_value = h.market_value.or_zero();
            const double cost = h.total_cost.or_zero();
            const double yesterday_profit = h.yesterday_profit.or_zero();
            market_sum += market_value;
            yesterday_sum += yesterday_profit;
            profit_sum += h.total_profit.or_zero();

            auto *child = new QTreeWidgetItem(row);
            set_row_holding(child, h);
            child->setText(4, h.fund_code);
            child->setText(5, h.fund_abbr.value_or(QString()));
            child->setText(6, money_text(market_value));
            child->setForeground(6, yellow);
            child->setText(7, money_text(cost));
            child->setForeground(7, yellow);
            child->setText(8, share_text(h.total_shares.or_zero()));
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
            child->setText(12, rate_text(h.yesterday_profit_rate.or_zero()));
            tint_gain(child, 12, yesterday_profit);
            child->setText(13, nav_text(h.latest_net_value.or_zero()));
            child->setText(14, h.last_day_date.value_or(QString()));
        }
        fill_heading_cells(row, market_sum, yesterday_sum, profit_sum);
        rows.append(row);
    }
    end_grouped_view(holding_tree, rows);
}

// ---- Transactions of one fund --------------------------------------------------------------

void HoldingDetailWidget::on_holding_item_clicked(QTreeWidgetItem *item, int)
{
    const std::optional<services::LedgerHolding> holding = row_holding(item);
    if (!holding || holding->entry != services::LedgerHolding::Entry::Holding)
        return;
    const QString fund_code = holding->fund_code;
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
    const ViewRequest request(this, transaction_generation_);
    services::fetch_fund_transactions(
        request.ledger(), fund_code, this,
        [this, request](const QList<services::LedgerTransaction> &transactions) {
            if (!request.superseded())
                display_fund_transactions(transactions);
        },
        [this, request](const services::Failure &failure) {
            if (!request.superseded())
                MsgBox::error_box(this, failure.text);
        });
}

void HoldingDetailWidget::display_fund_transactions(const QList<services::LedgerTransaction> &transactions)
{
    // "-" (or "0.0" for the fee) stands for a figure that is missing, empty or 0.
    auto missing_or_zero = [](const services::LedgerFigure &figure) {
        return !figure.present || (figure.as_text && figure.shown.isEmpty()) || figure.number == 0.0;
    };
    transaction_tree->setUpdatesEnabled(false);
    transaction_tree->clear();
    QList<QTreeWidgetItem *> rows;
    for (const services::LedgerTransaction &t : transactions) {
        if (!t.trade.is_record || t.empty)
            continue;
        auto *item = new QTreeWidgetItem();
        set_row_transaction(item, t);
        item->setText(0, t.trade.trade_type);
        item->setText(1, t.trade.trade_date);
        item->setText(2, t.trade.confirm_date);
        item->setText(3, money_text(t.trade_amount.or_zero()));
        item->setText(4, missing_or_zero(t.trade_shares) ? QStringLiteral("-")
                                                         : share_text(t.trade_shares.or_zero()));
        item->setText(5, missing_or_zero(t.trade_net_value) ? QStringLiteral("-")
                                                            : nav_text(t.trade_net_value.or_zero()));
        item->setText(6, missing_or_zero(t.fee) ? QStringLiteral("0.0") : money_text(t.fee.or_zero()));
        item->setText(7, QStringLiteral("已确认"));
        item->setText(8, t.trade.target_fund_code);
        item->setText(9, t.trade.target_fund_abbr);
        item->setText(10, money_text(t.target_amount.or_zero()));
        item->setText(11, missing_or_zero(t.target_shares) ? QStringLiteral("-")
                                                           : share_text(t.target_shares.or_zero()));
        rows.append(item);
    }
    transaction_tree->addTopLevelItems(rows);
    resize_columns(transaction_tree);
    transaction_tree->setUpdatesEnabled(true);
}
