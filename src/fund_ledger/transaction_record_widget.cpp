#include "fund_ledger/transaction_record_widget.h"

#include "common/settings.h"
#include "components/control_style.h"
#include "components/row_keep.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_actions.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>

using namespace ledger_view;
using services::LedgerTransaction;

namespace {

// "--" for a value of the wrong kind or a no-value text; a missing or null amount counts as 0.
QString money(const services::LedgerFigure &figure)
{
    return figure_text(figure, money_text);
}

// "--" for a value of the wrong kind or a no-value text; "-" for a missing, null or zero share count.
QString shares(const services::LedgerFigure &figure)
{
    if (reads_dashes(figure))
        return QStringLiteral("--");
    const double value = figure.number.value_or(0.0);
    return value == 0.0 ? QStringLiteral("-") : share_text(value);
}

// "(page/count)" of the status texts, "(page)" while the number of pages is not known.
QString page_text(int page, std::optional<int> page_count)
{
    if (!page_count)
        return QStringLiteral("(%1)").arg(page);
    return QStringLiteral("(%1/%2)").arg(page).arg(*page_count);
}

// The list's item delegate: a cell's size depends on its text and font only (no icon, no check
// box), so it is measured once per distinct text and font. Fitting the columns after each
// appended page measures the rows around the screen again, nearly all of them already measured.
// A new style (a style sheet set on the list or above it) may change every size: the
// measurements are dropped then.
class MeasuredTextDelegate : public QStyledItemDelegate
{
public:
    explicit MeasuredTextDelegate(QWidget *view) : QStyledItemDelegate(view)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent()) // an editor's events
            return QStyledItemDelegate::eventFilter(watched, event);
        if (event->type() == QEvent::StyleChange)
            sizes_.clear();
        return false;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant font = index.data(Qt::FontRole);
        QString key = (font.isValid() ? font.value<QFont>() : option.font).key();
        key += QLatin1Char('\n');
        key += index.data(Qt::DisplayRole).toString();
        const auto found = sizes_.constFind(key);
        if (found != sizes_.cend())
            return *found;
        if (sizes_.size() >= 100000)
            sizes_.clear();
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        sizes_.insert(key, size);
        return size;
    }

private:
    mutable QHash<QString, QSize> sizes_;
};

} // namespace

TransactionRecordWidget::TransactionRecordWidget(QWidget *parent) : BasicWidget(parent)
{
    page_size = Settings::PAGE_SIZE;
    init_ui();
    load_style();
}

void TransactionRecordWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(10, 10, 10, 10);
    filters->setSpacing(10);
    auto *code_label = new QLabel(QStringLiteral("基金代码/名称:"), this);
    code_label->setStyleSheet(QStringLiteral("color:#ffffff;"));
    code_combo = new QComboBox(this);
    code_combo->setMinimumWidth(250);
    auto *type_label = new QLabel(QStringLiteral("交易类型:"), this);
    type_label->setStyleSheet(QStringLiteral("color:#ffffff;"));
    type_combo = new QComboBox(this);
    type_combo->addItems({QStringLiteral("全部"), QStringLiteral("申购"), QStringLiteral("认购"),
                          QStringLiteral("赎回"), QStringLiteral("转入"), QStringLiteral("转出"),
                          QStringLiteral("分红")});
    filters->addWidget(code_label);
    filters->addWidget(code_combo);
    filters->addWidget(type_label);
    filters->addWidget(type_combo);
    filters->addStretch();
    layout->addLayout(filters);

    transaction_tree = new QTreeWidget(this);
    transaction_tree->setHeaderLabels(
        {QStringLiteral("基金代码"), QStringLiteral("基金名称"), QStringLiteral("交易类型"),
         QStringLiteral("交易时间"), QStringLiteral("确认时间"), QStringLiteral("交易金额"),
         QStringLiteral("确认份额"), QStringLiteral("交易费用"), QStringLiteral("目标基金代码"),
         QStringLiteral("目标基金名称"), QStringLiteral("目标交易金额"), QStringLiteral("目标确认份额")});
    transaction_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    transaction_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths follow the rows on screen and a bounded number of others, so a long list does not
    // make every appended page slower.
    transaction_tree->header()->setResizeContentsPrecision(100);
    // Every row is one line of the same font: the view takes the first row's height for all and
    // need not measure each row when the list is laid out again after a page is appended.
    transaction_tree->setUniformRowHeights(true);
    transaction_tree->setItemDelegate(new MeasuredTextDelegate(transaction_tree));
    // The record chosen stays chosen through every reload of the same ledger (a failed one and its
    // click in place included), wherever its page brings it back.
    RowKeep::install(transaction_tree, [](const QTreeWidgetItem *item) {
        const std::optional<LedgerTransaction> transaction = row_transaction(item);
        return transaction && transaction->id ? QString::number(*transaction->id) : RowKeep::texts_of(item);
    });
    layout->addWidget(transaction_tree);
    next_page_view = new QWidget(this);
    next_page_view->setObjectName(QStringLiteral("next_page_view"));
    next_page_view->hide();
    layout->addWidget(next_page_view);

    // Only the user's choices reach the handlers: the page fills the fund list with signals off.
    connect(code_combo, &QComboBox::currentIndexChanged, this, &TransactionRecordWidget::on_fund_selected);
    connect(type_combo, &QComboBox::currentIndexChanged, this, &TransactionRecordWidget::on_type_changed);
    connect(transaction_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TransactionRecordWidget::on_table_vscroll_bar_value_changed);
    connect(transaction_tree, &QTreeWidget::customContextMenuRequested, this,
            &TransactionRecordWidget::show_context_menu);
    // A click on a failed load reads the same ledger again, with the same filters.
    records_view_load_ = ledger_loads::view_load(transaction_tree, this, [this] {
        if (ledger_id)
            start_load();
    });
    next_page_view_load_ = ledger_loads::view_load(next_page_view, this, [this] { retry_next_page(); });
}

void TransactionRecordWidget::next_page_failed(const QString &text, bool boxed)
{
    LoadTell tell;
    tell.may_raise_box = boxed;
    next_page_view->show();
    next_page_view_load_->failed(text, tell);
    // As high as what it says.
    ViewNotice *notice = next_page_view_load_->notice();
    notice->ensurePolished();
    const int width = transaction_tree->width();
    const int height = width > 0 ? notice->heightForWidth(width) : -1;
    next_page_view->setFixedHeight(height > 0 ? height : notice->sizeHint().height());
}

void TransactionRecordWidget::retry_next_page()
{
    if (!ledger_id)
        return;
    // The page after the last one read, as scrolling to the end asks for it.
    const int end = transaction_tree->verticalScrollBar()->maximum();
    const std::optional<PagingController::Request> request = paging.next_page(end, end);
    if (!request) {
        clear_next_page_mark();
        return;
    }
    fetch_transactions(*request);
}

void TransactionRecordWidget::clear_next_page_mark()
{
    if (next_page_view->isHidden())
        return;
    ledger_loads::reset(next_page_view_load_);
    next_page_view->hide();
}

void TransactionRecordWidget::load_style()
{
    ControlStyle::apply_table_style(transaction_tree);
    ControlStyle::apply_vscroll_style(transaction_tree->verticalScrollBar());
    ControlStyle::apply_hscroll_style(transaction_tree->horizontalScrollBar());
    const QString combo_style = QStringLiteral(
        "QComboBox { color: #ffffff; background-color: #083133; border: 1px solid #027E86; border-radius: "
        "1px; "
        "padding: 5px; }"
        "QComboBox::drop-down { border: none; }"
        "QComboBox::down-arrow { color: #027E86; }"
        "QComboBox QAbstractItemView { color: #ffffff; background-color: #083133; border: 1px solid #027E86; "
        "selection-background-color: #027E86; }");
    code_combo->setStyleSheet(combo_style);
    type_combo->setStyleSheet(combo_style);
}

void TransactionRecordWidget::set_ledger_id(services::OptionalLedgerId id)
{
    ledger_id = id;
}

void TransactionRecordWidget::refresh(const std::shared_ptr<AnnouncedReload> &announced)
{
    if (!ledger_id)
        return;
    {
        // "全部" until the first page names the funds, whatever that page's request brings.
        const QSignalBlocker block(code_combo);
        code_combo->clear();
        code_combo->addItem(QStringLiteral("全部"), QStringLiteral("all"));
    }
    fund_combo_filled_ = false;
    set_filter(QStringLiteral("fund_code"), std::nullopt);
    start_load(announced);
}

void TransactionRecordWidget::start_load(const std::shared_ptr<AnnouncedReload> &announced)
{
    const PagingController::Request request = paging.reload();
    unreadable_rows_ = 0;
    {
        // Emptying the tree moves the scroll bar; that is no request for a further page.
        const QSignalBlocker block(transaction_tree->verticalScrollBar());
        transaction_tree->clear();
    }
    clear_next_page_mark();
    // An empty list says that its records are on their way (never that the ledger has none).
    records_view_load_->set_has_figures(false);
    records_view_load_->start();
    fetch_transactions(request, announced);
}

void TransactionRecordWidget::refresh_failed(const QString &reason, std::function<void()> retry)
{
    ledger_loads::failed_with_retry(
        records_view_load_, reason, std::move(retry),
        [this] {
            if (ledger_id)
                start_load();
        },
        true);
}

void TransactionRecordWidget::set_filter(const QString &key, const std::optional<QString> &value)
{
    for (int i = 0; i < filter_dict.size(); ++i) {
        if (filter_dict[i].first == key) {
            if (value)
                filter_dict[i].second = *value;
            else
                filter_dict.removeAt(i);
            return;
        }
    }
    if (value)
        filter_dict.append({key, *value});
}

void TransactionRecordWidget::fetch_transactions(const PagingController::Request &request,
                                                 const std::shared_ptr<AnnouncedReload> &announced)
{
    const std::optional<int> page_count = paging.page_count();
    emit status_bar_text_changed(QStringLiteral("开始查询交易记录") + page_text(request.page, page_count) +
                                 QStringLiteral("..."));
    const int generation = request.generation;
    const int page = request.page;
    // A further page asked for again after it failed: the mark below the rows says it is on its way.
    if (page > 1 && !next_page_view->isHidden()) {
        next_page_view_load_->set_has_figures(false);
        next_page_view_load_->start();
    }
    // Once a reply is in: the number of pages it gives, else the one known before.
    auto done = [page, page_count](std::optional<int> reply_page_count = std::nullopt) {
        return QStringLiteral("查询交易记录") +
               page_text(page, reply_page_count ? reply_page_count : page_count) + QStringLiteral("完成.");
    };
    // A reload that follows a change tells its failure once for the change, in the change's box
    // or, after that box, in place of the rows; one that replaces it takes it on (page_reload_).
    const std::shared_ptr<AnnouncedReload::Load> reload = page_reload_.next(announced);
    auto failed = [this, generation, done, reload](const services::Failure &failure) {
        if (generation != paging.generation())
            return;
        emit status_bar_text_changed(done());
        if (!paging.page_failed(generation))
            return;
        // A list without rows says why in their place (an empty list would read as a ledger
        // without trades), and a click on it loads the same ledger again; a failed further page
        // leaves the rows shown and says so in the status line.
        // The box only where the user is; a failure of the reload of a change goes with the change.
        const bool announced = reload->failed(this, failure.text);
        if (transaction_tree->topLevelItemCount() == 0) {
            ledger_loads::failed(records_view_load_, failure.text, reload->announced() != nullptr,
                                 !announced);
            return;
        }
        // The rows read so far stay; below them the page that failed says so, a click there asking
        // for it again.
        next_page_failed(failure.text, !announced);
        emit status_bar_text_changed(failure.text);
    };
    // One page is in flight at a time: a page still under way here belongs to a load that reload()
    // superseded (its generation moved on), and is aborted, so a hung one frees its connection.
    if (page_load_)
        page_load_->abort();
    page_load_ = services::fetch_transaction_page(
        *ledger_id, filter_dict, page, page_size, this,
        [this, generation, done, failed, reload](const services::TransactionPage &answer) {
            if (generation != paging.generation())
                return; // a newer load superseded this reply
            if (answer.empty) {
                emit status_bar_text_changed(done());
                paging.page_arrived(generation, answer.page, paging.page_count());
                records_view_load_->done();
                clear_next_page_mark();
                reload->back();
                return;
            }
            PagingController::Numbers numbers;
            numbers.page = answer.page;
            numbers.page_size = answer.page_size;
            numbers.page_count = answer.page_count;
            const QString fault = paging.fault(numbers, page_size);
            if (!fault.isEmpty()) {
                failed(services::Failure::records(QStringLiteral("解析交易记录响应失败: "), fault));
                return;
            }
            emit status_bar_text_changed(answer.page_count > 0 ? done(answer.page_count) : done());
            paging.page_arrived(generation, answer.page, answer.page_count);
            if (answer.page_size > 0)
                page_size = answer.page_size;
            if (!fund_combo_filled_)
                fill_fund_combo(answer.rows);
            update_transaction_table(answer.rows);
            records_view_load_->done();
            clear_next_page_mark();
            // One line for the rows of this load so far that hold values of the wrong kind.
            unreadable_rows_ += unreadable_rows(answer.rows);
            if (unreadable_rows_ > 0)
                emit status_bar_text_changed(unreadable_rows_text(unreadable_rows_));
            reload->back();
        },
        failed);
}

void TransactionRecordWidget::fill_fund_combo(const QList<services::LedgerTransaction> &rows)
{
    std::map<std::pair<QString, QString>, bool> funds;
    for (const services::LedgerTransaction &row : rows) {
        const QString &code = row.trade.fund_code;
        if (services::is_usable_fund_code(code)) // a code that reads "--" is never a filter
            funds[{code, row.trade.fund_abbr}] = true;
    }
    const QSignalBlocker block(code_combo);
    fund_combo_filled_ = true;
    code_combo->clear();
    code_combo->addItem(QStringLiteral("全部"), QStringLiteral("all"));
    for (const auto &[fund, unused] : funds)
        code_combo->addItem(fund.first + QLatin1Char('-') + fund.second, fund.first);
}

void TransactionRecordWidget::update_transaction_table(const QList<services::LedgerTransaction> &rows)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const services::LedgerTransaction &row : rows) {
        if (!row.trade.is_record || row.empty)
            continue;
        const services::LedgerTrade &t = row.trade;
        auto *item = new QTreeWidgetItem(
            QStringList{t.fund_code, t.fund_abbr, t.trade_type, t.trade_date, t.confirm_date,
                        money(row.trade_amount), shares(row.trade_shares), money(row.fee), t.target_fund_code,
                        t.target_fund_abbr, money(row.target_amount), shares(row.target_shares)});
        set_row_transaction(item, row);
        items.append(item);
    }
    if (items.isEmpty())
        return;
    transaction_tree->setUpdatesEnabled(false);
    transaction_tree->addTopLevelItems(items);
    for (int c = 0; c < transaction_tree->columnCount(); ++c)
        transaction_tree->resizeColumnToContents(c);
    transaction_tree->setUpdatesEnabled(true);
}

void TransactionRecordWidget::on_fund_selected(int index)
{
    set_filter(QStringLiteral("fund_code"),
               index > 0 ? std::optional<QString>(code_combo->itemData(index).toString()) : std::nullopt);
    if (ledger_id)
        start_load();
}

void TransactionRecordWidget::on_type_changed(int index)
{
    set_filter(QStringLiteral("trade_type"),
               index > 0 ? std::optional<QString>(type_combo->itemText(index)) : std::nullopt);
    if (ledger_id)
        start_load();
}

void TransactionRecordWidget::on_table_vscroll_bar_value_changed(int value)
{
    if (!ledger_id)
        return;
    const std::optional<PagingController::Request> request =
        paging.next_page(value, transaction_tree->verticalScrollBar()->maximum());
    if (request)
        fetch_transactions(*request);
}

void TransactionRecordWidget::show_context_menu(const QPoint &pos)
{
    QTreeWidgetItem *item = transaction_tree->itemAt(pos);
    if (!item)
        return; // empty space acts on nothing
    transaction_tree->setCurrentItem(item);
    const std::optional<services::LedgerTransaction> record = row_transaction(item);
    if (!record)
        return;
    QMenu menu(this);
    QAction *modify = menu.addAction(QStringLiteral("修改"));
    QAction *remove = menu.addAction(QStringLiteral("删除"));
    // A record whose fund code reads "--" is shown and can be deleted, but not edited; one whose id
    // cannot be read can be neither, nor one whose change is on its way from any page.
    transaction_actions::offer_actions(modify, remove, record);
    QAction *chosen = menu.exec(transaction_tree->viewport()->mapToGlobal(pos));
    if (chosen == modify)
        on_modify(*record);
    else if (chosen == remove)
        on_delete(*record);
}

void TransactionRecordWidget::on_modify(const services::LedgerTransaction &record)
{
    const AnnouncedReload::Reload reload = [this](const std::shared_ptr<AnnouncedReload> &announced) {
        reload_after_change(announced);
    };
    std::unique_ptr<QDialog> dialog =
        transaction_actions::edit_dialog(record, ledger_id.value_or(0), this, reload);
    if (!dialog)
        return;
    const int result = dialog->exec();
    // After a change the reload is the change's: the change's box tells both.
    auto *change = qobject_cast<LedgerChangeDialog *>(dialog.get());
    const std::shared_ptr<AnnouncedReload> announced = change ? change->closing_reload() : nullptr;
    dialog.reset();
    if (result == QDialog::Accepted)
        AnnouncedReload::run(announced, reload);
}

void TransactionRecordWidget::on_delete(const services::LedgerTransaction &record)
{
    transaction_actions::delete_transaction(
        this, record,
        [this](const std::shared_ptr<AnnouncedReload> &announced) { reload_after_change(announced); });
}

void TransactionRecordWidget::reload_after_change(const std::shared_ptr<AnnouncedReload> &announced)
{
    // The rows from before the change are gone (refresh() empties the list): until the new ones
    // are read the list says they are coming.
    refresh(announced);
    if (ledger_id)
        emit ledger_data_changed(*ledger_id);
}
