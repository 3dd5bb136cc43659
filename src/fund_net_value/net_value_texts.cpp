/*
 * Supplies the net-value pages with their message texts, their header dates and the text of a
 * number cell.
 */
#include "fund_net_value/net_value_texts.h"

#include "common/utils.h"
#include "components/fund_list_cells.h"

namespace fund_net_value {

PagedFundListPage::Texts net_value_texts(bool error_box)
{
    return PagedFundListPage::Texts::about(QStringLiteral("基金净值"), error_box);
}

QPair<QString, QString> last_two_workdays()
{
    const QList<QDate> days = Utils::get_last_two_workdays(2);
    const QString format = QStringLiteral("yyyy-MM-dd");
    // value() yields an invalid QDate for a missing entry, which formats as an empty string, where
    // at() would require the entry.
    return {days.value(0).toString(format), days.value(1).toString(format)};
}

bool record_dates(const services::ListRecord &record, QPair<QString, QString> *dates)
{
    const services::ListValue &today = record.value("today_date");
    const services::ListValue &yesterday = record.value("yesterday_date");
    // One date alone is refused and `dates` stays untouched, so the headers cannot mix two
    // sources.
    if (!today.is_text() || !yesterday.is_text() || today.text.isEmpty() || yesterday.text.isEmpty())
        return false;
    *dates = {today.text, yesterday.text};
    return true;
}

QString number_text(const services::ListRecord &record, const char *field)
{
    const services::ListValue &value = record.value(field);
    // Zero is not treated as missing here.
    if (value.is_null() || !value.is_cell_value())
        return fund_list::dashes();
    return value.text;
}

} // namespace fund_net_value
