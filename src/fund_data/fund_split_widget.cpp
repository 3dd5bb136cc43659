#include "fund_data/fund_split_widget.h"

#include "fund_data/list_columns.h"
#include "services/directory.h"

namespace fund_data {

namespace {

YearRecordsWidget::Config split_config()
{
    auto config = YearRecordsWidget::Config::about(QStringLiteral("基金拆分"));
    config.columns = {
        {QStringLiteral("拆分折算日"), 0, "split_conversion_date", none_format},
        {QStringLiteral("拆分类型"), 0, "split_type", none_format},
        {QStringLiteral("拆分折算(每份)"), 0, "split_conversion", fixed4_format, ListColumn::Style::Bold},
    };
    config.fetch_page = services::fetch_fund_split_page;
    config.fetch_year = services::fetch_fund_splits_by_year;
    config.texts.abnormal_boxes = true;
    // A page reply without a result is an empty list; a year without splits shows nothing.
    config.texts.missing_result_is_empty = true;
    return config;
}

} // namespace

FundSplitWidget::FundSplitWidget(PageHost *, QWidget *parent) : YearRecordsWidget(split_config(), parent) {}

} // namespace fund_data
