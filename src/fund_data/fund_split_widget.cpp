#include "fund_data/fund_split_widget.h"

#include "fund_data/fund_list_rows.h"

#include <QTreeWidgetItem>

namespace fund_data {

namespace {

// The text of an absent value.
const QString none = QStringLiteral("None");

YearRecordsWidget::Config split_config()
{
    auto config = YearRecordsWidget::Config::about(QStringLiteral("基金拆分"));
    config.headers = {QStringLiteral("拆分折算日"), QStringLiteral("拆分类型"),
                      QStringLiteral("拆分折算(每份)")};
    config.list_path = QStringLiteral("/fund/fund_split_list_pagination");
    config.year_path = QStringLiteral("/fund/fund_split_by_year");
    config.texts.abnormal_boxes = true;
    // A page reply without a result is an empty list; a year without splits shows nothing.
    config.texts.missing_result_is_empty = true;
    config.fill = [bold = bold_font()](QTreeWidgetItem *item, const nlohmann::ordered_json &record) {
        item->setText(4, value_text(record, "split_conversion_date", none));
        item->setText(5, value_text(record, "split_type", none));
        item->setText(6, fixed_text(record, "split_conversion", 4));
        item->setFont(6, bold);
    };
    return config;
}

} // namespace

FundSplitWidget::FundSplitWidget(PageHost *, QWidget *parent) : YearRecordsWidget(split_config(), parent) {}

} // namespace fund_data
