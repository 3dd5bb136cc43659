#include "fund_ledger/transaction_record_widget.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/settings.h"
#include "components/control_style.h"
#include "components/simple_message_box.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_actions.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>

using json = nlohmann::ordered_json;
using namespace ledger_view;

namespace {

const char *const number_keys[] = {"trade_amount", "trade_shares", "fee", "target_amount", "target_shares"};

QString column_text(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    if (!value)
        return QString();
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString();
}

QString money(const json &row, const char *key)
{
    return QStringLiteral("¥") + QString::number(json_read::number(row, key).value_or(0.0), 'f', 2);
}

QString shares(const json &row, const char *key)
{
    const double value = json_read::number(row, key).value_or(0.0);
    return value == 0.0 ? QStringLiteral("-") : QString::number(value, 'f', 2);
}

// "(page/count)" of the status texts, "(page)" while the number of pages is not known.
QString page_text(int page, std::optional<int> page_count)
{
    if (!page_count)
        return QStringLiteral("(%1)").arg(page);
    return QStringLiteral("(%1/%2)").arg(page).arg(*page_count);
}

// A row reads when every amount and share value is absent or a number; the amounts may not be null.
bool check_row(const json &row, QString &error)
{
    for (const char *key : number_keys) {
        const auto it = row.find(key);
        if (it == row.end())
            continue;
        const bool nullable =
            std::string_view(key) != "trade_amount" && std::string_view(key) != "target_amount";
        if (it->is_null() && nullable)
            continue;
        if (!json_read::number(*it)) {
            error = QStringLiteral("字段 %1 不是数字").arg(QLatin1String(key));
            return false;
        }
    }
    return true;
}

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
    transaction_tree->setRootIsDecorated(false);
    transaction_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    transaction_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths follow the rows on screen and a bounded number of others, so a long list does not
    // make every appended page slower.
    transaction_tree->header()->setResizeContentsPrecision(100);
    layout->addWidget(transaction_tree);

    // Only the user's choices reach the handlers: the page fills the fund list with signals off.
    connect(code_combo, &QComboBox::currentIndexChanged, this, &TransactionRecordWidget::on_fund_selected);
    connect(type_combo, &QComboBox::currentIndexChanged, this, &TransactionRecordWidget::on_type_changed);
    connect(transaction_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TransactionRecordWidget::on_table_vscroll_bar_value_changed);
    connect(transaction_tree, &QTreeWidget::customContextMenuRequested, this,
            &TransactionRecordWidget::show_context_menu);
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

void TransactionRecordWidget::refresh()
{
    if (!ledger_id)
        return;
    {
        const QSignalBlocker block(code_combo);
        code_combo->clear();
    }
    set_filter(QStringLiteral("fund_code"), std::nullopt);
    start_load();
}

void TransactionRecordWidget::start_load()
{
    const PagingController::Request request = paging.reload();
    {
        // Emptying the tree moves the scroll bar; that is no request for a further page.
        const QSignalBlocker block(transaction_tree->verticalScrollBar());
        transaction_tree->clear();
    }
    fetch_transactions(request);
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

void TransactionRecordWidget::fetch_transactions(const PagingController::Request &request)
{
    const std::optional<int> page_count = paging.page_count();
    emit status_bar_text_changed(QStringLiteral("开始查询交易记录") + page_text(request.page, page_count) +
                                 QStringLiteral("..."));
    QUrlQuery query;
    for (const auto &[key, value] : filter_dict)
        net::add_query_item(query, key, value);
    net::add_query_item(query, QStringLiteral("page"), QString::number(request.page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size));

    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("交易记录查询请求失败: ");
    check.expected_status = 0;
    check.parse_prefix = QStringLiteral("解析交易记录响应失败: ");
    check.envelope_prefix = QStringLiteral("查询交易记录请求返回错误: ");
    check.payload_key = QStringLiteral("result");
    check.payload_prefix = check.parse_prefix;
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund_ledger/") + net::path_segment(*ledger_id) +
                               QStringLiteral("/transactions_pagination"),
                           query, check, net::Auth::Token);
    const int generation = request.generation;
    const int page = request.page;
    // Once a reply is in: the number of pages it gives, else the one known before.
    auto done = [page, page_count](std::optional<int> reply_page_count = std::nullopt) {
        return QStringLiteral("查询交易记录") +
               page_text(page, reply_page_count ? reply_page_count : page_count) + QStringLiteral("完成.");
    };
    auto fail = [this, generation](const QString &text) {
        if (!paging.page_failed(generation))
            return;
        MsgBox::error_box(this, text);
        emit status_bar_text_changed(text);
    };
    net::call(
        endpoint, this,
        [this, generation, page, done, fail](const net::ReplyResult &result) {
            if (generation != paging.generation())
                return; // a newer load superseded this reply
            const json &payload = result.payload;
            if (payload.is_null() || (payload.is_object() && payload.empty())) {
                emit status_bar_text_changed(done());
                paging.page_arrived(generation, page, paging.page_count());
                return;
            }
            net::PagedResult paged;
            QString error;
            paged.page = page;
            paged.page_size = page_size;
            const bool read = net::read_paged(payload, paged, &error, true);
            emit status_bar_text_changed(read && paged.page_count > 0 ? done(paged.page_count) : done());
            if (!read) {
                fail(QStringLiteral("解析交易记录响应失败: ") + error);
                return;
            }
            for (const json &row : paged.data) {
                if (row.is_object() && !check_row(row, error)) {
                    fail(QStringLiteral("解析交易记录响应失败: ") + error);
                    return;
                }
            }
            paging.page_arrived(generation, paged.page, paged.page_count);
            if (paged.page_size > 0)
                page_size = paged.page_size;
            if (code_combo->count() == 0)
                fill_fund_combo(paged.data);
            update_transaction_table(paged.data);
        },
        [this, generation, done, fail](const net::ReplyResult &result) {
            if (generation != paging.generation())
                return;
            emit status_bar_text_changed(done());
            fail(result.error);
        });
}

void TransactionRecordWidget::fill_fund_combo(const json &rows)
{
    std::map<std::pair<QString, QString>, bool> funds;
    if (rows.is_array()) {
        for (const json &row : rows) {
            const QString code = column_text(row, "fund_code");
            if (!code.isEmpty())
                funds[{code, column_text(row, "fund_abbr")}] = true;
        }
    }
    const QSignalBlocker block(code_combo);
    code_combo->clear();
    code_combo->addItem(QStringLiteral("全部"), QStringLiteral("all"));
    for (const auto &[fund, unused] : funds)
        code_combo->addItem(fund.first + QLatin1Char('-') + fund.second, fund.first);
}

bool TransactionRecordWidget::update_transaction_table(const json &rows, QString *error)
{
    if (!rows.is_array())
        return false;
    QList<QTreeWidgetItem *> items;
    items.reserve(int(rows.size()));
    for (const json &row : rows) {
        if (!row.is_object() || row.empty())
            continue;
        QString problem;
        if (!check_row(row, problem)) {
            qDeleteAll(items);
            if (error)
                *error = problem;
            return false;
        }
        auto *item = new QTreeWidgetItem(QStringList{
            column_text(row, "fund_code"), column_text(row, "fund_abbr"), column_text(row, "trade_type"),
            column_text(row, "trade_date"), column_text(row, "confirm_date"), money(row, "trade_amount"),
            shares(row, "trade_shares"), money(row, "fee"), column_text(row, "target_fund_code"),
            column_text(row, "target_fund_abbr"), money(row, "target_amount"), shares(row, "target_shares")});
        set_row_record(item, row);
        items.append(item);
    }
    if (items.isEmpty())
        return true;
    transaction_tree->setUpdatesEnabled(false);
    transaction_tree->addTopLevelItems(items);
    for (int c = 0; c < transaction_tree->columnCount(); ++c)
        transaction_tree->resizeColumnToContents(c);
    transaction_tree->setUpdatesEnabled(true);
    return true;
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
    const json record = row_record(item);
    QMenu menu(this);
    QAction *modify = menu.addAction(QStringLiteral("修改"));
    QAction *remove = menu.addAction(QStringLiteral("删除"));
    QAction *chosen = menu.exec(transaction_tree->viewport()->mapToGlobal(pos));
    if (chosen == modify)
        on_modify(record);
    else if (chosen == remove)
        on_delete(record);
}

void TransactionRecordWidget::on_modify(const json &record)
{
    std::unique_ptr<QDialog> dialog = transaction_actions::edit_dialog(record, ledger_id.value_or(0), this);
    if (!dialog)
        return;
    const int result = dialog->exec();
    dialog.reset();
    if (result == QDialog::Accepted)
        refresh();
}

void TransactionRecordWidget::on_delete(const json &record)
{
    transaction_actions::delete_transaction(this, record, deleting_, [this]() { refresh(); });
}
