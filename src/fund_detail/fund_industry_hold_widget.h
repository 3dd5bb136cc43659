#pragma once

#include "holding_year_page.h"

// The tab "行业配置": the ten industries with the largest share at one quarter end.
class FundIndustryHoldWidget : public HoldingYearPage
{
    Q_OBJECT

public:
    explicit FundIndustryHoldWidget(const QString &fund_code, QWidget *parent = nullptr);

protected:
    std::optional<HoldingRow> row_from_reply(const nlohmann::ordered_json &element,
                                             QString &problem) const override;
    QString period_of(int year, const QString &quarter_entry) const override;
};
