#pragma once

#include "fund_data/year_records_widget.h"

class PageHost;

namespace fund_data {

// The page "基金分红": the dividends of all funds, page by page as the user scrolls, or those of one
// year (record date) whole.
class FundDividendWidget : public YearRecordsWidget
{
    Q_OBJECT

public:
    explicit FundDividendWidget(PageHost *host, QWidget *parent = nullptr);
};

} // namespace fund_data
