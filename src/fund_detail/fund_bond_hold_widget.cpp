#include "fund_bond_hold_widget.h"

#include "holding_view.h"

#include "common/data_class.h"

using holding_view::cell_text;

FundBondHoldWidget::FundBondHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(
          fund_code,
          Texts{QStringLiteral("/fund/fund_portfolio_bond_hold"),
                QStringLiteral("查询指定年度的债券持仓："),
                QStringLiteral("债券持仓占比"),
                QStringLiteral("债券名称"),
                {QStringLiteral("序号"), QStringLiteral("债券代码"), QStringLiteral("债券名称"),
                 QStringLiteral("占净值比例"), QStringLiteral("持仓市值(万元)"), QStringLiteral("季度")},
                QStringLiteral("查询债券持仓失败"),
                QStringLiteral("查询远程债券持仓数据失败:")},
          parent)
{
}

// "序号" must read as a whole number (a number is cut to its whole part); a row without one leaves
// the whole reply unapplied, and the user is told.
std::optional<HoldingRow> FundBondHoldWidget::row_from_reply(const nlohmann::ordered_json &element,
                                                             QString &problem) const
{
    const std::optional<FundBondHold> hold = FundBondHold::from_reply_row(element, fund_code());
    if (!hold) {
        if (element.is_object())
            problem = holding_view::serial_problem(element);
        return std::nullopt;
    }
    HoldingRow row;
    row.id = hold->id.toLongLong();
    row.cells = {cell_text(hold->bond_code), cell_text(hold->bond_name),
                 cell_text(hold->proportion_of_net_value) + QStringLiteral("%"),
                 cell_text(hold->market_value), cell_text(hold->season)};
    row.category = cell_text(hold->bond_name);
    row.share = hold->proportion_of_net_value;
    row.period = cell_text(hold->season);
    return row;
}

QString FundBondHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    return QStringLiteral("%1年%2债券投资明细").arg(year).arg(quarter_entry);
}
