#include "fund_split_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/custom_tree_widget_item.h"
#include "components/simple_message_box.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fund_detail {

namespace {

using json = nlohmann::ordered_json;

} // namespace

FundSplitWidget::FundSplitWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundSplitWidget::init_ui()
{
    auto *title = new QLabel(QStringLiteral("基金拆分详情"), this);
    title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    split_table = build_split_list_table();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(split_table);
    layout->setContentsMargins(5, 5, 5, 5);
}

QTreeWidget *FundSplitWidget::build_split_list_table()
{
    auto *tree = new QTreeWidget(this);
    tree->setAlternatingRowColors(true);
    connect(tree, &QTreeWidget::pressed, this, &FundSplitWidget::on_item_pressed);
    tree->setColumnCount(6);
    tree->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("基金代码"), QStringLiteral("基金简称"),
                           QStringLiteral("拆分折算日"), QStringLiteral("拆分类型"),
                           QStringLiteral("拆分折算(每份)")});
    const int widths[] = {80, 100, 200, 120, 120, 100};
    for (int column = 0; column < 6; ++column)
        tree->setColumnWidth(column, widths[column]);
    return tree;
}

void FundSplitWidget::query_data()
{
    request_query_fund_split_by_fund_code(fund_code);
}

void FundSplitWidget::request_query_fund_split_by_fund_code(const QString &code)
{
    const int generation = generation_.next();
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金拆分失败.");
    check.network_detail = false;
    // A reply with an HTTP status is judged by it, as is one without any.
    check.status_before_network = true;
    check.status_text = QStringLiteral("查询基金拆分失败.");
    check.envelope_prefix = QStringLiteral("查询基金拆分失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_optional = true;
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_split_by_fund_code"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), check),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            if (result.payload.is_null()) {
                split_list.reset();
                set_table_data(json::array());
                return;
            }
            // Data that is not a list of rows is read like an unreadable body: nothing changes.
            if (!result.payload.is_array())
                return;
            split_list = result.payload;
            set_table_data(*split_list);
        },
        [this, generation](const net::ReplyResult &result) {
            // An unreadable body ends the handling silently.
            if (!generation_.is_current(generation) || result.failed_at == net::Stage::Body)
                return;
            MsgBox::simple_message_box(this, QStringLiteral("异常"), result.error, MsgBoxType::Critical);
        });
}

void FundSplitWidget::set_table_data(const json &rows)
{
    QList<QTreeWidgetItem *> items;
    int position = 0;
    for (const json &row : rows) {
        auto *item = new CustomTreeWidgetItem;
        item->setData(0, Qt::UserRole, QString::fromStdString(row.dump()));
        item->setText(0, QString::number(position++));
        item->setText(1, json_text(row, "fund_code"));
        item->setText(2, json_text(row, "fund_abbr"));
        item->setText(3, json_text(row, "split_conversion_date"));
        item->setText(4, json_text(row, "split_type"));
        // A conversion that is not a number shows "--"; the rows after it are still listed.
        const auto conversion = json_read::number(row, "split_conversion");
        item->setText(5, conversion ? QString::number(*conversion, 'f', 4) : QStringLiteral("--"));
        QFont font = item->font(5);
        font.setBold(true);
        item->setFont(5, font);
        items.append(item);
    }
    split_table->setUpdatesEnabled(false);
    split_table->clear();
    split_table->addTopLevelItems(items);
    split_table->setUpdatesEnabled(true);
}

void FundSplitWidget::on_item_pressed() {}

} // namespace fund_detail
