#include "fund_data/fund_heavily_held_stock_widget.h"

#include "common/clock.h"
#include "common/json_read.h"
#include "common/service_client.h"
#include "components/simple_message_box.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

fund_data::MarketStatsPage::Options page_options()
{
    return {QStringLiteral("基金重仓股"),
            QStringLiteral("最近日期数据或有异常，请更换日期再试。"),
            true,
            false,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::value(QStringLiteral("股票代码"), 80, "股票代码", {}, true),
                StatsColumn::value(QStringLiteral("股票简称"), 120, "股票简称", {}, true),
                StatsColumn::period(QStringLiteral("报告期"), 120, "报告期"),
                StatsColumn::value(QStringLiteral("基金覆盖家数"), 100, "基金覆盖家数"),
                StatsColumn::value(QStringLiteral("持股总数"), 120, "持股总数"),
                // The header less its unit, as the other report pages name their keys.
                StatsColumn::value(QStringLiteral("持股总市值(万元)"), 120, "持股总市值"),
            }};
}

const QString parse_prefix = QStringLiteral("解析基金重仓股数据异常:");

} // namespace

FundHeavilyHeldStockWidget::FundHeavilyHeldStockWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    fill_report_dates([this](const QString &text) { on_combo_report_date_current_text_changed(text); });
    connect(refresh_button(), &QPushButton::clicked, this, &FundHeavilyHeldStockWidget::on_action_refresh);
    connect(table()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FundHeavilyHeldStockWidget::on_table_vscroll_bar_value_changed);
}

QStringList FundHeavilyHeldStockWidget::generate_quarter_end_dates(int start_year)
{
    return fund_data::quarter_end_dates(start_year, Clock::today());
}

void FundHeavilyHeldStockWidget::refresh()
{
    restart(report_date_combo()->currentText());
}

void FundHeavilyHeldStockWidget::on_combo_report_date_current_text_changed(const QString &text)
{
    restart(text);
}

void FundHeavilyHeldStockWidget::on_action_refresh()
{
    refresh();
}

void FundHeavilyHeldStockWidget::restart(const QString &report_date)
{
    // The new load is registered before the table is emptied: the scroll bar's jump back to the
    // top then asks for nothing until page 1 has arrived.
    const PagingController::Request request = paging_.reload();
    generation_.next();
    table()->clear();
    request_query_fund_report_stock_cninfo(report_date, request);
}

void FundHeavilyHeldStockWidget::on_table_vscroll_bar_value_changed(int value)
{
    const std::optional<PagingController::Request> request =
        paging_.next_page(value, table()->verticalScrollBar()->maximum());
    if (request)
        request_query_fund_report_stock_cninfo(report_date_combo()->currentText(), *request);
}

void FundHeavilyHeldStockWidget::request_query_fund_report_stock_cninfo(
    const QString &report_date, const PagingController::Request &request)
{
    emit status_bar_text_changed(QStringLiteral("开始查询基金重仓股..."));
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("date"), report_date);
    net::add_query_item(query, QStringLiteral("page"), QString::number(request.page));
    const net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund/fund_report_stock_cninfo"), query,
        report_check(QStringLiteral("查询基金重仓股请求失败."), QStringLiteral("查询基金重仓股失败."),
                     parse_prefix, QStringLiteral("查询基金重仓股失败:"), QStringLiteral("results")));
    auto handle = [this, request](const net::ReplyResult &result) {
        handle_query_fund_report_stock_cninfo_response(result, request);
    };
    QNetworkReply *reply = net::call(endpoint, this, handle, handle);
    track_download(reply, QStringLiteral("查询基金重仓股:"), generation_.current());
}

void FundHeavilyHeldStockWidget::handle_query_fund_report_stock_cninfo_response(
    const net::ReplyResult &result, const PagingController::Request &request)
{
    if (request.generation != paging_.generation())
        return; // a restart superseded this load
    emit status_bar_text_changed(QStringLiteral("完成查询基金重仓股."));
    auto fail = [this, &request](const QString &text, bool warning = false) {
        if (!paging_.page_failed(request.generation))
            return;
        if (warning)
            MsgBox::warning_box(this, text);
        else
            MsgBox::error_box(this, text);
    };
    if (!result.ok) {
        fail(result.error);
        return;
    }
    const nlohmann::ordered_json &results = result.payload;
    if (!results.is_null() && !results.is_object()) {
        fail(parse_prefix + QStringLiteral("results 不是对象"));
        return;
    }
    const nlohmann::ordered_json *data = json_read::member(results, "data");
    if (!data || (data->is_array() && data->empty())) {
        fail(QStringLiteral("查询基金重仓股为空."), true);
        return;
    }
    if (!is_row_list(*data)) {
        fail(parse_prefix + QStringLiteral("data 不是记录列表"));
        return;
    }
    std::optional<int> page_count;
    if (const nlohmann::ordered_json *count = json_read::member(results, "page_count")) {
        const std::optional<long long> value = json_read::whole(*count);
        if (!value || *value < 0 || *value > 1000000) {
            fail(parse_prefix + QStringLiteral("page_count 不是整数"));
            return;
        }
        page_count = static_cast<int>(*value);
    }
    int page_size = default_page_size;
    if (const std::optional<long long> size = json_read::whole(results, "page_size");
        size && *size > 0 && *size <= 100000)
        page_size = static_cast<int>(*size);

    // Rows are numbered from the page this reply answers, whenever it lands.
    if (!paging_.page_arrived(request.generation, request.page, page_count))
        return;
    set_table_data(*data, (request.page - 1) * page_size + 1);
}

void FundHeavilyHeldStockWidget::set_table_data(const nlohmann::ordered_json &stock_list, int first_number)
{
    append_rows(stock_list, first_number, QStringLiteral("渲染基金重仓股:"));
}
