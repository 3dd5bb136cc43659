#pragma once

#include "fund_data/year_records_widget.h"

class PageHost;

namespace fund_data {

// The page "基金拆分": the splits of all funds, page by page as the user scrolls, or those of one
// year whole.
class FundSplitWidget : public YearRecordsWidget
{
    Q_OBJECT

public:
    explicit FundSplitWidget(PageHost *host, QWidget *parent = nullptr);
};

} // namespace fund_data
