#include "fund_data/fund_industry_allocation_widget.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/simple_message_box.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

fund_data::MarketStatsPage::Options page_options()
{
    return {
        QStringLiteral("基金行业配置"),
        QStringLiteral("最近日期数据或有异常，请更换日期再试。"),
        true,
        false,
        {
            StatsColumn::number(QStringLiteral("序号"), 80),
            StatsColumn::value(QStringLiteral("行业编码"), 80, "行业编码", {}, true),
            StatsColumn::value(QStringLiteral("证监会行业名称"), 200, "证监会行业名称", {}, true),
            StatsColumn::period(QStringLiteral("报告期"), 100, "报告期"),
            StatsColumn::value(QStringLiteral("基金覆盖家数(只)"), 120, "基金覆盖家数"),
            StatsColumn::value(QStringLiteral("行业规模(亿元)"), 120, "行业规模"),
            StatsColumn::value(QStringLiteral("占净资产比例(%)"), 120, "占净资产比例", QStringLiteral("%")),
        }};
}

} // namespace

FundIndustryAllocationWidget::FundIndustryAllocationWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    fill_report_dates([this](const QString &text) { on_combo_report_date_current_text_changed(text); });
    connect(refresh_button(), &QPushButton::clicked, this, &FundIndustryAllocationWidget::on_action_refresh);
}

QStringList FundIndustryAllocationWidget::generate_quarter_end_dates(int start_year)
{
    return fund_data::quarter_end_dates(start_year, Clock::today());
}

void FundIndustryAllocationWidget::refresh()
{
    table()->clear();
    request_query_fund_report_industry_allocation_cninfo(report_date_combo()->currentText());
}

void FundIndustryAllocationWidget::on_combo_report_date_current_text_changed(const QString &text)
{
    table()->clear();
    request_query_fund_report_industry_allocation_cninfo(text);
}

void FundIndustryAllocationWidget::on_action_refresh()
{
    refresh();
}

void FundIndustryAllocationWidget::request_query_fund_report_industry_allocation_cninfo(
    const QString &report_date)
{
    const int generation = generation_.next();
    const net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund/fund_report_industry_allocation_cninfo"),
        net::make_query({{QStringLiteral("date"), report_date}}),
        report_check(QStringLiteral("查询基金行业配置请求失败."), QStringLiteral("查询基金行业配置失败."),
                     QStringLiteral("解析基金行业配置数据异常:"), QStringLiteral("查询基金行业配置失败:")));
    auto handle = [this, generation](const net::ReplyResult &result) {
        handle_query_fund_report_industry_allocation_cninfo_response(result, generation);
    };
    QNetworkReply *reply = net::call(endpoint, this, handle, handle);
    track_download(reply, QStringLiteral("查询基金行业配置:"), generation);
}

void FundIndustryAllocationWidget::handle_query_fund_report_industry_allocation_cninfo_response(
    const net::ReplyResult &result, int generation)
{
    if (!generation_.is_current(generation))
        return; // another date or a refresh superseded it: never mix two dates
    if (!result.ok) {
        MsgBox::error_box(this, result.error);
        return;
    }
    const nlohmann::ordered_json &data = result.payload;
    if (data.is_null() || (data.is_array() && data.empty())) {
        MsgBox::warning_box(this, QStringLiteral("查询基金行业配置为空."));
        return;
    }
    if (!is_row_list(data)) {
        MsgBox::error_box(this, QStringLiteral("解析基金行业配置数据异常:data 不是记录列表"));
        return;
    }
    set_table_data(data);
}

void FundIndustryAllocationWidget::set_table_data(const nlohmann::ordered_json &stock_list)
{
    append_rows(stock_list, 1, QStringLiteral("渲染行业配置:"));
}
