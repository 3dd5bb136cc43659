// The three views of the holdings tree, the ledger totals and the transactions of one fund.

#include "fund_ledger/holding_detail_widget.h"

#include "components/view_load.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/summary_item_widget.h"
#include "services/content_type.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

// The failure of a view request, told by the tree's ViewLoad: in place of the rows (which stay
// below it, not readable, so the chosen holding is kept), with the reason and a click that loads
// again, and on the status line; in a box as well where the user looks at the page. A body that does
// not parse closes the bracket its prefix opened, where the view's texts have one. A request sent by
// the reload of a change (`load`) tells its failure once for the change, in the change's box (or,
// after that box, on the page only), never in a box of its own.
void report(HoldingDetailWidget *page, ViewLoad *view_load, const services::Failure &failure,
            const QString &body_suffix, AnnouncedReload::Load &load, bool had_figures)
{
    QString text = failure.text;
    if (failure.stage == services::Stage::Body)
        text += body_suffix;
    const bool announced = load.failed(page, text);
    page->show_reload_failed();
    ledger_loads::failed(view_load, text, had_figures, !announced);
}

// The failure of a load whose rows the view chosen no longer shows (the holdings load, the group view
// chosen meanwhile): the view's own load goes on with its sign; the failure is told with its change,
// else on the status line, and the cache it would have filled is not current.
void report_aside(HoldingDetailWidget *page, const services::Failure &failure, const QString &body_suffix,
                  AnnouncedReload::Load &load)
{
    QString text = failure.text;
    if (failure.stage == services::Stage::Body)
        text += body_suffix;
    if (!load.failed(page, text))
        emit page->status_bar_text_changed(text);
}

// The status line naming the rows of a reply that hold values of the wrong kind; none for none.
void report_unreadable(HoldingDetailWidget *page, qsizetype rows)
{
    if (rows > 0)
        emit page->status_bar_text_changed(unreadable_rows_text(rows));
}

// A figure cell: its text and, unless it reads "--" (kept in the tree's colour),
// `colour(cell value)`.
template <class Colour>
void figure_cell(QTreeWidgetItem *item, int column, const services::LedgerFigure &figure,
                 QString (*format)(double), Colour colour)
{
    item->setText(column, figure_text(figure, format));
    if (!reads_dashes(figure))
        colour(figure.or_zero());
}

// Columns "基金代码" .. "净值日期" of a holding (the list view's columns 1 to 12), from `first`.
void fill_holding_cells(QTreeWidgetItem *item, const services::LedgerHolding &h, int first,
                        bool white_at_zero)
{
    item->setText(first + 0, h.fund_code);
    item->setText(first + 1, h.fund_abbr.value_or(QString()));
    item->setText(first + 2, h.fund_type.value_or(QString()));
    const auto in_yellow = [item](int column) {
        return [item, column](double) { item->setForeground(column, yellow); };
    };
    figure_cell(item, first + 3, h.market_value, money_text, in_yellow(first + 3));
    figure_cell(item, first + 4, h.total_cost, money_text, in_yellow(first + 4));
    figure_cell(item, first + 5, h.total_shares, share_text, in_yellow(first + 5));
    const auto tinted = [item](int column, const QColor &at_zero = QColor()) {
        return [item, column, at_zero](double value) { tint(item, column, value, at_zero); };
    };
    figure_cell(item, first + 6, h.total_profit, money_text, tinted(first + 6));
    figure_cell(item, first + 7, h.profit_rate, rate_text, tinted(first + 7));
    const QColor zero = white_at_zero ? white : QColor();
    figure_cell(item, first + 8, h.yesterday_profit, money_text, tinted(first + 8, zero));
    figure_cell(item, first + 9, h.yesterday_profit_rate, rate_text, tinted(first + 9, zero));
    // The net value in its one form, as the group view and the account summary show it.
    item->setText(first + 10, figure_text(h.latest_net_value, nav_text));
    item->setText(first + 11, h.last_day_date.value_or(QStringLiteral("--")));
}

// The sums a heading row of the category and group views shows in columns 1 to 3.
// A heading's sum of one figure of its holdings: each value that reads, a missing one as 0; a value
// that cannot be read is left out. Empty when figures came and not one reads: no figure, never 0.
struct HeadingSum
{
    double total = 0;
    bool any = false;
    bool counted = false;
    void add(const services::LedgerFigure &figure)
    {
        any = true;
        if (figure.unreadable())
            return;
        counted = true;
        total += figure.or_zero();
    }
    std::optional<double> value() const
    {
        return any && !counted ? std::nullopt : std::optional<double>(total);
    }
};

// A heading cell: "--" uncoloured for an empty sum.
void heading_cell(QTreeWidgetItem *row, int column, const HeadingSum &sum, bool gain_tint)
{
    const std::optional<double> value = sum.value();
    if (!value) {
        row->setText(column, QStringLiteral("--"));
        return;
    }
    row->setText(column, money_text(*value));
    if (gain_tint)
        tint_gain(row, column, *value);
    else
        row->setForeground(column, yellow);
}

void fill_heading_cells(QTreeWidgetItem *row, const HeadingSum &market_value,
                        const HeadingSum &yesterday_profit, const HeadingSum &total_profit)
{
    heading_cell(row, 1, market_value, false);
    heading_cell(row, 2, yesterday_profit, true);
    heading_cell(row, 3, total_profit, true);
}

// Starts a view of heading rows over their holdings: updates off, the holdings tree emptied under
// `labels` (the records panel, when open, is kept or closed once the view knows its rows).
void begin_grouped_view(HoldingDetailWidget *page, const QStringList &labels)
{
    page->holding_tree->setUpdatesEnabled(false);
    page->holding_tree->clear();
    page->holding_tree->setUniformRowHeights(false); // headings and funds may differ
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
// It replaces `load`, the view's load in flight, which is aborted (RequestGeneration::supersede).
class ViewRequest
{
public:
    ViewRequest(HoldingDetailWidget *page, RequestGeneration &generation, const QPointer<QNetworkReply> &load)
        : page_(page), generation_(&generation), request_(generation.supersede(load)),
          ledger_(*page->ledger_id)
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
// ends, answering its reply): its texts on the status bar, a failure shown as report() says and on
// the status bar, the records handed to `show`. The tree's ViewLoad says that it loads meanwhile
// ("载入中…" over a view without rows of its own, a badge over readable rows). The
// load of `generation` still in flight (`load`) is aborted, so a hung one frees its connection;
// `load` then holds the new one, and `slot` the change reloads it belongs to, its own and those of
// the load it replaced. A load sent by the reload of a change (`announced`) tells its failure with
// the change (report()), and what `show` sends (the records panel opened again) belongs to that
// reload too. `failed` runs on any failure, before it is told. `own_rows`: the tree holds rows of the
// view this load brings. `feeds_view` (empty: always) says, as the load ends, whether it still
// brings the rows of the view chosen; one that does not (the holdings load once the group view is
// chosen) leaves the tree, its sign and its totals to the view's own load, and tells a failure on
// the status line (or with its change) only.
template <class T, class Fetch>
void fetch_tree_view(HoldingDetailWidget *page, ViewLoad *view_load, RequestGeneration &generation,
                     QPointer<QNetworkReply> &load, AnnouncedReload::LoadSlot &slot, const ViewTexts &texts,
                     Fetch fetch, std::function<void(const T &)> show,
                     const std::shared_ptr<AnnouncedReload> &announced, bool own_rows,
                     std::function<void()> ended = {}, std::function<void()> failed = {},
                     std::function<bool()> feeds_view = {})
{
    emit page->status_bar_text_changed(texts.started);
    // Rows of the view's own stay readable under the badge of a refresh; an empty view (another
    // ledger chosen), one showing another view's rows, a failed or an outdated one says at once
    // that its rows are on their way.
    if (view_load->state() != ViewLoad::State::Failed)
        view_load->set_has_figures(own_rows && page->holding_tree->topLevelItemCount() > 0);
    // What the view held before, for the heading of a failure.
    const bool had_figures = page->holdings_had_figures();
    view_load->start();
    const ViewRequest request(page, generation, load);
    const std::shared_ptr<AnnouncedReload::Load> reload = slot.next(announced);
    load = fetch(
        request.ledger(),
        [page, request, answered = texts.answered, show = std::move(show), ended, reload](const T &records) {
            if (request.superseded())
                return;
            if (ended)
                ended();
            emit page->status_bar_text_changed(answered);
            show(records);
            reload->back();
        },
        [page, view_load, request, answered = texts.answered, suffix = texts.body_suffix, ended, failed,
         feeds_view, reload, had_figures](const services::Failure &failure) {
            if (request.superseded())
                return;
            if (ended)
                ended();
            if (failed)
                failed();
            emit page->status_bar_text_changed(answered);
            if (feeds_view && !feeds_view())
                report_aside(page, failure, suffix, *reload);
            else
                report(page, view_load, failure, suffix, *reload, had_figures);
        });
}

// The headings of the category view.
QStringList category_labels()
{
    return {QStringLiteral("基金分类"), QStringLiteral("持有金额"), QStringLiteral("昨日收益"),
            QStringLiteral("累计收益"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
            QStringLiteral("基金类型"), QStringLiteral("市值"),     QStringLiteral("成本"),
            QStringLiteral("持有份额"), QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"),
            QStringLiteral("日盈亏"),   QStringLiteral("日盈亏率"), QStringLiteral("最新净值"),
            QStringLiteral("净值日期")};
}

// The first row of `tree` (in tree order, children included) that holds the holding `matches`.
template <class Matches> QTreeWidgetItem *find_holding_row(QTreeWidget *tree, Matches matches)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (const std::optional<services::LedgerHolding> h = row_holding(top); h && matches(*h))
            return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (const std::optional<services::LedgerHolding> h = row_holding(top->child(j)); h && matches(*h))
                return top->child(j);
    }
    return nullptr;
}

} // namespace

// ---- List view -----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_holdings(const std::shared_ptr<AnnouncedReload> &announced)
{
    const ViewTexts texts{QStringLiteral("开始查询持仓列表..."), QStringLiteral("查询持仓列表完成."),
                          QStringLiteral(")")};
    auto fetch = [this](services::LedgerId ledger, services::Handler<QList<services::LedgerHolding>> done,
                        services::FailureHandler failed) {
        return services::fetch_ledger_holdings(ledger, this, std::move(done), std::move(failed),
                                               services::ContentType::Json);
    };
    auto show = [this](const QList<services::LedgerHolding> &holdings) {
        holding_list = holdings;
        holdings_stale_ = false;
        // The group view, chosen while the holdings loaded, keeps its groups; the cache is current.
        if (mode_combo->currentIndex() == 1)
            return;
        if (mode_combo->currentIndex() == 2) {
            // A refresh of the category view: regroup the new holdings (an empty ledger empties it).
            display_holdings_by_type();
            return;
        }
        display_holdings(holding_list);
    };
    auto show_and_count = [this, show](const QList<services::LedgerHolding> &holdings) {
        show(holdings);
        report_unreadable(this, unreadable_rows(holdings));
    };
    // A failed read leaves no totals standing as if current (the group view shows its own), and no
    // cache that reads as current.
    auto failed = [this] {
        holdings_stale_ = true;
        if (mode_combo->currentIndex() != 1)
            show_no_totals();
    };
    // The group view chosen while the holdings load: they fill the cache only.
    auto feeds_view = [this] { return mode_combo->currentIndex() != 1; };
    holdings_loading_ = true;
    fetch_tree_view<QList<services::LedgerHolding>>(
        this, holdings_view_load_, holdings_generation_, holdings_load_, holdings_reload_, texts, fetch,
        show_and_count, announced, rows_view_ == mode_combo->currentIndex(),
        [this] { holdings_loading_ = false; }, failed, feeds_view);
}

void HoldingDetailWidget::display_holdings(const QList<services::LedgerHolding> &holdings)
{
    const std::optional<RowKey> selected = current_row_key();
    const int scroll = holding_tree->verticalScrollBar()->value();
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
    QList<QTreeWidgetItem *> rows;
    QList<const services::LedgerHolding *> row_holdings;
    ShownHoldings shown;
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
        shown.append(std::cref(h));
    }
    holding_tree->addTopLevelItems(rows);
    rows_view_ = 0;
    holdings_view_load_->done();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *button = new QPushButton(QStringLiteral("详情"));
        button->setFixedWidth(80);
        // The button opens its own row's holding, whatever row is current.
        connect(button, &QPushButton::clicked, this,
                [this, holding = *row_holdings[i]]() { on_btn_holding_detail_clicked(holding); });
        holding_tree->setItemWidget(rows[i], 13, button);
    }

    show_totals(shown);

    resize_columns(holding_tree);
    holding_tree->setUpdatesEnabled(true);
    reselect(selected, scroll);
}

void HoldingDetailWidget::show_totals(const ShownHoldings &shown)
{
    ledger_view::show_totals(holding_totals(shown), total_asset_widget, total_profit_widget,
                             total_profit_rate_widget, daily_profit_widget);
}

void HoldingDetailWidget::show_no_totals()
{
    ledger_view::show_no_totals(total_asset_widget, total_profit_widget, total_profit_rate_widget,
                                daily_profit_widget);
}

// ---- Category view -------------------------------------------------------------------------

void HoldingDetailWidget::display_holdings_by_type()
{
    // An empty cache gives the category view without rows: never the rows of the view shown before.
    const std::optional<RowKey> selected = current_row_key();
    const bool records_open = !transaction_tree->isHidden();
    const int scroll = holding_tree->verticalScrollBar()->value();
    begin_grouped_view(this, category_labels());

    struct Category
    {
        QList<const services::LedgerHolding *> funds;
        HeadingSum market_value;
        HeadingSum yesterday_profit;
        HeadingSum total_profit;
    };
    QStringList order;
    QHash<QString, Category> categories;
    ShownHoldings shown;
    for (const services::LedgerHolding &h : std::as_const(holding_list)) {
        if (h.entry != services::LedgerHolding::Entry::Holding)
            continue;
        shown.append(std::cref(h));
        const QString key = h.fund_type.value_or(QString()).section(QLatin1Char('-'), 0, 0);
        auto it = categories.find(key);
        if (it == categories.end()) {
            order.append(key);
            it = categories.insert(key, Category());
        }
        it->funds.append(&h);
        // A figure that cannot be read is left out of its own sum only.
        it->market_value.add(h.market_value);
        it->yesterday_profit.add(h.yesterday_profit);
        it->total_profit.add(h.total_profit);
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
    rows_view_ = 2;
    holdings_view_load_->done();
    show_totals(shown);
    reselect(selected, scroll, records_open);
}

void HoldingDetailWidget::show_empty_categories()
{
    hide_records();
    begin_grouped_view(this, category_labels());
    end_grouped_view(holding_tree, {});
    rows_view_ = 2;
}

// ---- Group view ----------------------------------------------------------------------------

void HoldingDetailWidget::fetch_groups(const std::shared_ptr<AnnouncedReload> &announced)
{
    const ViewTexts texts{QStringLiteral("开始查询分组持仓列表..."), QStringLiteral("查询分组持仓列表完成."),
                          QString()};
    auto fetch = [this](services::LedgerId ledger, services::Handler<QList<services::LedgerGroupView>> done,
                        services::FailureHandler failed) {
        return services::fetch_holding_group_view(ledger, this, std::move(done), std::move(failed));
    };
    auto show = [this](const QList<services::LedgerGroupView> &groups) {
        display_groups(groups);
        qsizetype unreadable = 0;
        for (const services::LedgerGroupView &group : groups)
            unreadable += unreadable_rows(group.holdings);
        report_unreadable(this, unreadable);
    };
    fetch_tree_view<QList<services::LedgerGroupView>>(
        this, holdings_view_load_, groups_generation_, groups_load_, groups_reload_, texts, fetch, show,
        announced, rows_view_ == 1, {}, [this] { show_no_totals(); });
}

void HoldingDetailWidget::display_groups(const QList<services::LedgerGroupView> &groups)
{
    const std::optional<RowKey> selected = current_row_key();
    const bool records_open = !transaction_tree->isHidden();
    const int scroll = holding_tree->verticalScrollBar()->value();
    begin_grouped_view(this,
                       {QStringLiteral("分组名称"), QStringLiteral("持有金额"), QStringLiteral("昨日收益"),
                        QStringLiteral("累计收益"), QStringLiteral("基金代码"), QStringLiteral("基金名称"),
                        QStringLiteral("市值"), QStringLiteral("成本"), QStringLiteral("持有份额"),
                        QStringLiteral("持仓收益"), QStringLiteral("持仓收益率"), QStringLiteral("日盈亏"),
                        QStringLiteral("日盈亏率"), QStringLiteral("最新净值"), QStringLiteral("净值日期")});
    QList<QTreeWidgetItem *> rows;
    ShownHoldings shown;
    for (const services::LedgerGroupView &group : groups) {
        auto *row = new QTreeWidgetItem();
        row->setText(0, group.group_name);
        HeadingSum market_sum;
        HeadingSum yesterday_sum;
        HeadingSum profit_sum;
        for (const services::LedgerHolding &h : group.holdings) {
            // Null entries and entries that are no object give no row.
            if (h.entry == services::LedgerHolding::Entry::Null ||
                (h.entry == services::LedgerHolding::Entry::Empty && h.unreadable))
                continue;
            const double market_value = h.market_value.or_zero();
            const double cost = h.total_cost.or_zero();
            const double yesterday_profit = h.yesterday_profit.or_zero();
            // A figure that cannot be read is left out of its own sum only.
            market_sum.add(h.market_value);
            yesterday_sum.add(h.yesterday_profit);
            profit_sum.add(h.total_profit);

            if (h.entry == services::LedgerHolding::Entry::Holding)
                shown.append(std::cref(h));
            auto *child = new QTreeWidgetItem(row);
            set_row_holding(child, h);
            child->setText(4, h.fund_code);
            child->setText(5, h.fund_abbr.value_or(QString()));
            const auto in_yellow = [child](int column) {
                return [child, column](double) { child->setForeground(column, yellow); };
            };
            const auto gain_or_loss = [child](int column, std::optional<double> by = std::nullopt) {
                return [child, column, by](double value) { tint_gain(child, column, by.value_or(value)); };
            };
            figure_cell(child, 6, h.market_value, money_text, in_yellow(6));
            figure_cell(child, 7, h.total_cost, money_text, in_yellow(7));
            figure_cell(child, 8, h.total_shares, share_text, in_yellow(8));
            // The holding profit and its rate come from the market value and the cost: "--" when
            // either reads "--".
            if (reads_dashes(h.market_value) || reads_dashes(h.total_cost)) {
                child->setText(9, QStringLiteral("--"));
                child->setText(10, QStringLiteral("--"));
            } else {
                const double profit = market_value - cost;
                child->setText(9, money_text(profit));
                tint_gain(child, 9, profit);
                // Without a cost there is no rate: "--", uncoloured (a missing cost never reads 0).
                if (h.total_cost.present && cost != 0) {
                    child->setText(10, rate_text(profit / cost * 100.0));
                    tint_gain(child, 10, profit);
                } else {
                    child->setText(10, QStringLiteral("--"));
                }
            }
            figure_cell(child, 11, h.yesterday_profit, money_text, gain_or_loss(11));
            // The rate takes the colour of the day's profit, none when that reads "--".
            if (reads_dashes(h.yesterday_profit))
                child->setText(12, figure_text(h.yesterday_profit_rate, rate_text));
            else
                figure_cell(child, 12, h.yesterday_profit_rate, rate_text,
                            gain_or_loss(12, yesterday_profit));
            child->setText(13, figure_text(h.latest_net_value, nav_text));
            child->setText(14, h.last_day_date.value_or(QString()));
        }
        fill_heading_cells(row, market_sum, yesterday_sum, profit_sum);
        rows.append(row);
    }
    end_grouped_view(holding_tree, rows);
    rows_view_ = 1;
    holdings_view_load_->done();
    show_totals(shown);
    reselect(selected, scroll, records_open);
}

// ---- Selection across reloads --------------------------------------------------------------

std::optional<HoldingDetailWidget::RowKey> HoldingDetailWidget::current_row_key() const
{
    const std::optional<services::LedgerHolding> holding = selected_holding();
    if (!holding)
        return std::nullopt;
    return RowKey{holding->id, holding->fund_code};
}

void HoldingDetailWidget::reselect(const std::optional<RowKey> &key, int scroll, bool records_open)
{
    // The records are those of the holding selected now, whichever was selected when they were
    // asked for: a holding chosen while the view loaded keeps its records.
    const bool reopen = std::exchange(reopen_records_for_, std::nullopt).has_value() || records_open;
    const bool focus = std::exchange(focus_records_, false);
    QTreeWidgetItem *row =
        key ? find_holding_row(holding_tree,
                               [&key](const services::LedgerHolding &h) {
                                   return h.entry == services::LedgerHolding::Entry::Holding &&
                                          (key->id ? h.id == key->id : h.fund_code == key->fund_code);
                               })
            : nullptr;
    if (!row) {
        // The holding is gone: so are its records.
        hide_records();
        return;
    }
    holding_tree->setCurrentItem(row);
    // Where the user had scrolled to, as long as the row stays in view (scrollToItem lays the
    // rebuilt rows out, so the scroll bar has its range).
    holding_tree->scrollToItem(row);
    holding_tree->verticalScrollBar()->setValue(scroll);
    if (!holding_tree->viewport()->rect().contains(holding_tree->visualItemRect(row)))
        holding_tree->scrollToItem(row);
    // Records covered as outdated by a change are read again; records asked for meanwhile (the
    // holding clicked while the view loaded) are not asked twice.
    const bool records_outdated = records_view_load_->state() == ViewLoad::State::Outdated;
    if (reopen && (transaction_tree->isHidden() || records_outdated) && !key->fund_code.isEmpty() &&
        services::is_usable_fund_code(key->fund_code)) {
        transaction_tree->show();
        if (focus)
            transaction_tree->setFocus(Qt::OtherFocusReason);
        fetch_fund_transactions(key->fund_code, std::exchange(reopen_announced_, nullptr));
    }
}

// ---- Transactions of one fund --------------------------------------------------------------

void HoldingDetailWidget::on_holding_item_clicked(QTreeWidgetItem *item, int)
{
    const std::optional<services::LedgerHolding> holding = row_holding(item);
    // A row without a fund code, or whose code reads "--", asks for nothing.
    if (!holding || holding->entry != services::LedgerHolding::Entry::Holding || holding->code_unreadable())
        return;
    const QString fund_code = holding->fund_code;
    if (fund_code.isEmpty())
        return;
    transaction_tree->show();
    fetch_fund_transactions(fund_code);
}

void HoldingDetailWidget::fetch_fund_transactions(const QString &fund_code,
                                                  const std::shared_ptr<AnnouncedReload> &announced)
{
    if (!has_ledger())
        return;
    // The rows of the fund clicked before are not shown under this one; until its own come, the
    // panel says they are on their way.
    transaction_tree->clear();
    records_view_load_->set_has_figures(false);
    records_view_load_->start();
    // The records of the fund clicked before are not waited for: their request goes, with its
    // connection (its handlers find it superseded).
    const ViewRequest request(this, transaction_generation_, transaction_load_);
    const std::shared_ptr<AnnouncedReload::Load> reload = transaction_reload_.next(announced);
    transaction_load_ = services::fetch_fund_transactions(
        request.ledger(), fund_code, this,
        [this, request, reload](const QList<services::LedgerTransaction> &transactions) {
            if (request.superseded())
                return;
            display_fund_transactions(transactions);
            report_unreadable(this, unreadable_rows(transactions));
            reload->back();
        },
        [this, request, reload](const services::Failure &failure) {
            if (request.superseded())
                return;
            // The panel has no records of its own: it says why in their place, a click reads them
            // again; the box only where the user is, and none for the reload of a change.
            const bool announced = reload->failed(this, failure.text);
            ledger_loads::failed(records_view_load_, failure.text, reload->announced() != nullptr,
                                 !announced);
        },
        services::ContentType::Json);
}

void HoldingDetailWidget::display_fund_transactions(const QList<services::LedgerTransaction> &transactions)
{
    // "-" stands for shares or a net value that is missing, null or 0; "--" for a figure of the
    // wrong kind or a no-value text. Amounts and the fee are money in every form (a missing fee
    // reads ¥0.00, as in the ledger's transaction list).
    auto optional_cell = [&](const services::LedgerFigure &figure, QString (*format)(double),
                             const QString &none) {
        if (reads_dashes(figure))
            return QStringLiteral("--");
        return !figure.present || figure.number == 0.0 ? none : format(figure.or_zero());
    };
    transaction_tree->setUpdatesEnabled(false);
    transaction_tree->clear();
    records_view_load_->done();
    QList<QTreeWidgetItem *> rows;
    for (const services::LedgerTransaction &t : transactions) {
        if (!t.trade.is_record || t.empty)
            continue;
        auto *item = new QTreeWidgetItem();
        set_row_transaction(item, t);
        item->setText(0, t.trade.trade_type);
        item->setText(1, t.trade.trade_date);
        item->setText(2, t.trade.confirm_date);
        item->setText(3, figure_text(t.trade_amount, money_text));
        item->setText(4, optional_cell(t.trade_shares, share_text, QStringLiteral("-")));
        item->setText(5, optional_cell(t.trade_net_value, nav_text, QStringLiteral("-")));
        item->setText(6, figure_text(t.fee, money_text));
        item->setText(7, QStringLiteral("已确认"));
        item->setText(8, t.trade.target_fund_code);
        item->setText(9, t.trade.target_fund_abbr);
        item->setText(10, figure_text(t.target_amount, money_text));
        item->setText(11, optional_cell(t.target_shares, share_text, QStringLiteral("-")));
        rows.append(item);
    }
    transaction_tree->addTopLevelItems(rows);
    resize_columns(transaction_tree);
    transaction_tree->setUpdatesEnabled(true);
}
