#include "fund_data/fund_scale_change_widget.h"

#include "common/service_client.h"
#include "components/simple_message_box.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

const QString failed_text = QStringLiteral("查询规模变动失败.");
const QString box_title = QStringLiteral("异常");

fund_data::MarketStatsPage::Options page_options()
{
    return {QStringLiteral("规模变动"),
            {},
            false,
            true,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::period(QStringLiteral("截止日期"), 80, "截止日期"),
                StatsColumn::value(QStringLiteral("已披露基金只数"), 100, "基金家数", {}, true),
                StatsColumn::value(QStringLiteral("期间申购(亿份)"), 110, "期间申购"),
                StatsColumn::value(QStringLiteral("期间赎回(亿份)"), 110, "期间赎回"),
                StatsColumn::value(QStringLiteral("期末总份额(亿份)"), 110, "期末总份额"),
                StatsColumn::value(QStringLiteral("期末净资产(亿元)"), 110, "期末净资产"),
            }};
}

} // namespace

FundScaleChangeWidget::FundScaleChangeWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    connect(refresh_button(), &QPushButton::clicked, this, &FundScaleChangeWidget::on_action_refresh);
}

void FundScaleChangeWidget::refresh()
{
    table()->clear();
    request_query_fund_scale_change_em();
}

void FundScaleChangeWidget::on_action_refresh()
{
    refresh();
}

void FundScaleChangeWidget::request_query_fund_scale_change_em()
{
    const int generation = generation_.next();
    // No separate network test: a reply with an HTTP status is judged by it, one without fails.
    net::ReplyCheck check =
        report_check(failed_text, failed_text, failed_text, QStringLiteral("查询规模变动失败:"));
    check.status_before_network = true;
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_scale_change_em"), {}, check);
    auto handle = [this, generation](const net::ReplyResult &result) {
        handle_query_fund_scale_change_em_response(result, generation);
    };
    QNetworkReply *reply = net::call(endpoint, this, handle, handle);
    track_download(reply, QStringLiteral("查询规模变动:"), generation);
}

void FundScaleChangeWidget::handle_query_fund_scale_change_em_response(const net::ReplyResult &result,
                                                                       int generation)
{
    if (!generation_.is_current(generation))
        return; // superseded by a newer refresh
    if (!result.ok) {
        // A body that is not a JSON object is reported as a failed query, not passed over.
        const bool envelope = result.failed_at == net::Stage::Envelope && result.body.is_object();
        MsgBox::simple_message_box(this, box_title, envelope ? result.error : failed_text,
                                   MsgBoxType::Critical);
        return;
    }
    const nlohmann::ordered_json &data = result.payload;
    if (data.is_null() || (data.is_array() && data.empty())) {
        MsgBox::simple_message_box(this, box_title, QStringLiteral("查询规模变动为空."), MsgBoxType::Warning);
        return;
    }
    if (!is_row_list(data)) {
        MsgBox::simple_message_box(this, box_title, failed_text, MsgBoxType::Critical);
        return;
    }
    fund_list_ = data;
    set_table_data(fund_list_);
}

void FundScaleChangeWidget::set_table_data(const nlohmann::ordered_json &fund_list)
{
    append_rows(fund_list, 1, QStringLiteral("渲染规模变动:"));
}
