#include "fund_bond_hold_widget.h"

#include "holding_view.h"

#include "common/data_class.h"
#include "services/holdings.h"

#include <QList>

#include <utility>

using holding_view::cell_text;

FundBondHoldWidget::FundBondHoldWidget(const QString &fund_code, QWidget *parent)
    : HoldingYearPage(
          fund_code,
          Texts{QStringLiteral("查询指定年度的债券持仓："),
                QStringLiteral("债券持仓占比"),
                QStringLiteral("债券名称"),
                {QStringLiteral("序号"), QStringLiteral("债券代码"), QStringLiteral("债券名称"),
                 QStringLiteral("占净值比例"), QStringLiteral("持仓市值(万元)"), QStringLiteral("季度")}},
          parent)
{
}

void FundBondHoldWidget::fetch_year(int year, RowsHandler done, services::FailureHandler failed)
{
    services::fetch_bond_holdings(
        fund_code(), year, this,
        [done = std::move(done)](const QList<FundBondHold> &holds) {
            QList<HoldingRow> rows;
            rows.reserve(holds.size());
            for (const FundBondHold &hold : holds)
                rows.append(row_of(hold));
            done(rows);
        },
        std::move(failed));
}

HoldingRow FundBondHoldWidget::row_of(const FundBondHold &hold)
{
    HoldingRow row;
    row.id = hold.id.toLongLong();
    row.cells = {cell_text(hold.bond_code), cell_text(hold.bond_name),
                 cell_text(hold.proportion_of_net_value) + QStringLiteral("%"), cell_text(hold.market_value),
                 cell_text(hold.season)};
    row.category = cell_text(hold.bond_name);
    row.share = hold.proportion_of_net_value;
    row.period = cell_text(hold.season);
    return row;
}

QString FundBondHoldWidget::period_of(int year, const QString &quarter_entry) const
{
    return QStringLiteral("%1年%2债券投资明细").arg(year).arg(quarter_entry);
}
