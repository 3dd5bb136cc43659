#include "fund_data/fund_dividend_widget.h"

#include "fund_data/fund_list_rows.h"

#include <QTreeWidgetItem>

namespace fund_data {

namespace {

// The text of an absent value.
const QString none = QStringLiteral("None");

YearRecordsWidget::Config dividend_config()
{
    auto config = YearRecordsWidget::Config::about(QStringLiteral("基金分红"));
    config.headers = {QStringLiteral("权益登记日"), QStringLiteral("除息日期"), QStringLiteral("分红(元/份)"),
                      QStringLiteral("分红发送日")};
    config.list_path = QStringLiteral("/fund/fund_dividend_list_pagination");
    config.year_path = QStringLiteral("/fund/fund_dividend_by_year");
    config.texts.empty_is_error = true;
    config.fill = [bold = bold_font()](QTreeWidgetItem *item, const nlohmann::ordered_json &record) {
        item->setText(4, value_text(record, "record_date", none));
        item->setText(5, value_text(record, "ex_dividend_date", none));
        item->setText(6, value_text(record, "dividend", none));
        item->setFont(6, bold);
        // A payment date not known yet leaves the cell empty.
        item->setText(7, value_text(record, "dividend_payment_date", QString()));
    };
    return config;
}

} // namespace

FundDividendWidget::FundDividendWidget(PageHost *, QWidget *parent)
    : YearRecordsWidget(dividend_config(), parent)
{
}

} // namespace fund_data
