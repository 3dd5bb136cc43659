#include "fund_data/fund_hold_structure_widget.h"

#include "common/service_client.h"
#include "components/simple_message_box.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

using fund_data::StatsColumn;

const QString failed_text = QStringLiteral("查询持有人结构失败.");

fund_data::MarketStatsPage::Options page_options()
{
    const QString percent = QStringLiteral("%");
    // The ratio keys are spelt "比列" on the wire; the headers read "比例".
    return {QStringLiteral("持有人结构"),
            {},
            false,
            true,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::period(QStringLiteral("截止日期"), 80, "截止日期"),
                StatsColumn::value(QStringLiteral("已披露基金只数"), 100, "基金家数", {}, true),
                StatsColumn::value(QStringLiteral("机构持有比例"), 110, "机构持有比列", percent),
                StatsColumn::value(QStringLiteral("个人持有比例"), 110, "个人持有比列", percent),
                StatsColumn::value(QStringLiteral("内部持有比例"), 110, "内部持有比列", percent),
                StatsColumn::value(QStringLiteral("总份额(亿份)"), 110, "总份额"),
            }};
}

} // namespace

FundHoldStructureWidget::FundHoldStructureWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    connect(refresh_button(), &QPushButton::clicked, this, &FundHoldStructureWidget::on_action_refresh);
}

void FundHoldStructureWidget::refresh()
{
    table()->clear();
    request_query_fund_hold_structure_em();
}

void FundHoldStructureWidget::on_action_refresh()
{
    refresh();
}

void FundHoldStructureWidget::request_query_fund_hold_structure_em()
{
    const int generation = generation_.next();
    // No separate network test: a reply with an HTTP status is judged by it, one without fails.
    net::ReplyCheck check =
        report_check(failed_text, failed_text, failed_text, QStringLiteral("查询持有人结构失败:"));
    check.status_before_network = true;
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_hold_structure_em"), {}, check);
    auto handle = [this, generation](const net::ReplyResult &result) {
        handle_query_fund_hold_structure_em_response(result, generation);
    };
    QNetworkReply *reply = net::call(endpoint, this, handle, handle);
    track_download(reply, QStringLiteral("查询持有人结构:"), generation);
}

void FundHoldStructureWidget::handle_query_fund_hold_structure_em_response(const net::ReplyResult &result,
                                                                           int generation)
{
    if (!generation_.is_current(generation))
        return; // superseded by a newer refresh
    if (!result.ok) {
        // A body that is not a JSON object is a failed query like a wrong status, with its text.
        const bool envelope = result.failed_at == net::Stage::Envelope && result.body.is_object();
        MsgBox::error_box(this, envelope ? result.error : failed_text);
        return;
    }
    const nlohmann::ordered_json &data = result.payload;
    if (data.is_null() || (data.is_array() && data.empty())) {
        MsgBox::warning_box(this, QStringLiteral("查询持有人结构为空."));
        return;
    }
    if (!is_row_list(data)) {
        MsgBox::error_box(this, failed_text);
        return;
    }
    fund_list_ = data;
    set_table_data(fund_list_);
}

void FundHoldStructureWidget::set_table_data(const nlohmann::ordered_json &fund_list)
{
    append_rows(fund_list, 1, QStringLiteral("渲染持有人结构:"));
}
