#pragma once

#include "holding_year_page.h"

// The tab "基金持仓": the ten largest stock holdings of one quarterly report.
class FundStockHoldWidget : public HoldingYearPage
{
    Q_OBJECT

public:
    explicit FundStockHoldWidget(const QString &fund_code, QWidget *parent = nullptr);

protected:
    std::optional<HoldingRow> row_from_reply(const nlohmann::ordered_json &element,
                                             QString &problem) const override;
    QString period_of(int year, const QString &quarter_entry) const override;
};
