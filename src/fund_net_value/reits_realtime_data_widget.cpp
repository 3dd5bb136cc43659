#include "fund_net_value/reits_realtime_data_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "components/fitted_list_table.h"
#include "components/fund_list_cells.h"
#include "components/simple_message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;

bool is_empty_value(const json *value)
{
    return !value || !fund_list::is_cell_value(*value) ||
           (value->is_string() && value->get<std::string>().empty()) ||
           (value->is_number() && value->get<double>() == 0);
}

} // namespace

ReitsRealtimeDataWidget::ReitsRealtimeDataWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), host_(host)
{
    _init_ui();
    _load_style();
}

void ReitsRealtimeDataWidget::_init_ui()
{
    auto *top = new QHBoxLayout();
    auto *label = new QLabel(QStringLiteral("REITs实时行情"), this);
    label->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold; color:yellow;"));
    top->addWidget(label);
    top->addStretch();
    auto *refresh_button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh_button, &QPushButton::clicked, this, [this]() { refresh(); });
    top->addWidget(refresh_button);
    fund_table = _build_fund_list_table();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fund_table);
    layout->setContentsMargins(5, 5, 5, 5);
}

void ReitsRealtimeDataWidget::_load_style()
{
    ControlStyle::apply_vscroll_style(fund_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_table->horizontalScrollBar());
    ControlStyle::apply_table_style(fund_table);
}

QTreeWidget *ReitsRealtimeDataWidget::_build_fund_list_table()
{
    auto *table = new FittedListTable(this);
    connect(table, &QTreeWidget::pressed, this, [this]() { _on_item_pressed(); });
    table->setColumnCount(12);
    table->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("代码"), QStringLiteral("名称"),
                            QStringLiteral("最新价"), QStringLiteral("涨跌额"), QStringLiteral("涨跌幅(%)"),
                            QStringLiteral("成交量"), QStringLiteral("成交额"), QStringLiteral("开盘价"),
                            QStringLiteral("最高价"), QStringLiteral("最低价"), QStringLiteral("昨收")});
    const int widths[] = {60, 80, 200, 80, 80, 90, 100, 120, 80, 80, 80, 80};
    for (int column = 0; column < 12; ++column)
        table->setColumnWidth(column, widths[column]);
    return table;
}

void ReitsRealtimeDataWidget::refresh()
{
    if (loading_)
        return; // one refresh at a time
    fund_table->clear();
    _request_query_reits_realtime_em();
}

void ReitsRealtimeDataWidget::_request_query_reits_realtime_em()
{
    emit status_bar_text_changed(QStringLiteral("开始请求REITs实时数据..."));
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询REITs实时数据请求失败.");
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = QStringLiteral("查询REITs实时数据失败.");
    check.parse_prefix = QStringLiteral("解析REITs实时数据异常:");
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("查询REITs实时数据失败:");
    check.payload_key = QStringLiteral("data");
    check.payload_optional = true;
    loading_ = true;
    const auto handler = [this](const net::ReplyResult &result) {
        _handle_query_reits_realtime_em_response(result);
    };
    QNetworkReply *reply =
        net::call(net::Endpoint::get(QStringLiteral("/fund_net_value/reits_realtime_em"), {}, check), this,
                  handler, handler);
    if (reply)
        connect(reply, &QNetworkReply::downloadProgress, this, &ReitsRealtimeDataWidget::_update_progress);
}

void ReitsRealtimeDataWidget::_update_progress(qint64 received, qint64 total)
{
    if (total > 0)
        emit status_bar_progress_updated(QStringLiteral("查询REITs实时数据:"),
                                         static_cast<int>(100.0 * static_cast<double>(received) / total));
    if (received == total)
        emit status_bar_progress_finished();
}

void ReitsRealtimeDataWidget::_handle_query_reits_realtime_em_response(const net::ReplyResult &result)
{
    loading_ = false;
    emit status_bar_text_changed(QStringLiteral("请求REITs实时数据完毕."));
    if (!result.ok) {
        MsgBox::error_box(this, result.error);
        return;
    }
    const json &data = result.payload;
    if (data.is_null() || (data.is_array() && data.empty()))
        return;
    if (!data.is_array()) {
        MsgBox::error_box(this, QStringLiteral("解析REITs实时数据异常:data 不是列表"));
        return;
    }
    // Quotes without a readable code (six digits) are left out.
    json rows = json::array();
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (!data[i].is_object()) {
            MsgBox::error_box(this, QStringLiteral("解析REITs实时数据异常:第%1行不是对象").arg(i + 1));
            return;
        }
        if (fund_list::fund_code(data[i], "代码"))
            rows.push_back(data[i]);
    }
    fund_list = data;
    _set_table_data(rows);
    if (rows.size() < data.size())
        emit status_bar_text_changed(fund_list::left_out_text(qsizetype(data.size() - rows.size())));
}

QString ReitsRealtimeDataWidget::figure_text(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    return is_empty_value(value) ? QStringLiteral("--") : json_text(*value);
}

QString ReitsRealtimeDataWidget::turnover_text(const json &row)
{
    const json *value = json_read::member(row, "成交额");
    if (is_empty_value(value))
        return QStringLiteral("--");
    const std::optional<double> number = json_read::number(*value);
    if (!number || !std::isfinite(*number))
        return QStringLiteral("--");
    return QString::number(*number / 10000.0, 'f', 2) + QStringLiteral("万");
}

void ReitsRealtimeDataWidget::_set_bold_num(QTreeWidgetItem *item, int column, const QString &text)
{
    fund_list::set_bold(item, column, text);
}

void ReitsRealtimeDataWidget::_set_table_data(const json &rows)
{
    const QBrush yellow(fund_list::yellow());
    const QColor red(QStringLiteral("#FF0000"));
    const QColor green(QStringLiteral("#00FF00"));
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    int i = 0;
    for (const json &row : rows) {
        auto *item = new CustomTreeWidgetItem();
        item->setData(0, Qt::UserRole, fund_list::record_map(row));
        item->setText(0, QString::number(i + 1));
        item->setText(1, fund_list::plain_text(row, "代码"));
        item->setForeground(1, yellow);
        item->setText(2, fund_list::plain_text(row, "名称"));
        item->setForeground(2, yellow);
        _set_bold_num(item, 3, figure_text(row, "最新价"));
        _set_bold_num(item, 4, figure_text(row, "涨跌额"));
        const QString pct = figure_text(row, "涨跌幅");
        _set_bold_num(item, 5, pct == QLatin1String("--") ? pct : pct + u'%');
        const json *change = json_read::member(row, "涨跌幅");
        const double change_value = change ? json_read::number(*change).value_or(0.0) : 0.0;
        if (change_value > 0) {
            item->setForeground(4, red);
            item->setForeground(5, red);
        } else if (change_value < 0) {
            item->setForeground(4, green);
            item->setForeground(5, green);
        }
        item->setText(6, figure_text(row, "成交量"));
        item->setText(7, turnover_text(row));
        item->setText(8, figure_text(row, "开盘价"));
        item->setText(9, figure_text(row, "最高价"));
        item->setText(10, figure_text(row, "最低价"));
        item->setText(11, figure_text(row, "昨收"));
        items.append(item);
        ++i;
    }
    fund_table->setUpdatesEnabled(false);
    fund_table->addTopLevelItems(items);
    fund_list::resize_columns(fund_table);
    fund_table->setUpdatesEnabled(true);
}
