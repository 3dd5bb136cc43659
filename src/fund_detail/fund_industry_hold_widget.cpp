#include "fund_industry_hold_widget.h"

#include "holding_view.h"

#include "common/data_class.h"

using holding_view::cell_text;

FundIndustryHoldWidget::FundIndustryHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(fund_code,
                      Texts{QStringLiteral("/fund/fund_portfolio_industry_allocation"),
                            QStringLiteral("查询指定年度行业配置："),
                            QStringLiteral("行业配置占比"),
                            QStringLiteral("行业类别"),
                            {QStringLiteral("序号"), QStringLiteral("行业类别"), QStringLiteral("占净值比例"),
                             QStringLiteral("持仓市值(万元)"), QStringLiteral("截止日期")},
                            QStringLiteral("查询行业配置失败"),
                            QStringLiteral("查询远程行业配置数据失败:")},
                      parent)
{
}

// "序号" must read as a whole number (a number is cut to its whole part); a row without one leaves
// the whole reply unapplied, and the user is told.
std::optional<HoldingRow> FundIndustryHoldWidget::row_from_reply(const nlohmann::ordered_json &element,
                                                                 QString &problem) const
{
    const std::optional<FundIndustryHold> hold = FundIndustryHold::from_reply_row(element, fund_code());
    if (!hold) {
        if (element.is_object())
            problem = holding_view::serial_problem(element);
        return std::nullopt;
    }
    HoldingRow row;
    row.id = hold->id.toLongLong();
    row.cells = {cell_text(hold->industry_name),
                 cell_text(hold->proportion_of_net_value) + QStringLiteral("%"),
                 cell_text(hold->market_value), cell_text(hold->deadline)};
    row.category = cell_text(hold->industry_name);
    row.share = hold->proportion_of_net_value;
    row.period = cell_text(hold->deadline);
    return row;
}

// Rows are matched by the quarter-end date they carry ("2025-09-30").
QString FundIndustryHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    const QString suffix = holding_view::quarter_end_suffix(quarter_entry);
    return suffix.isEmpty() ? QString() : QString::number(year) + suffix;
}
