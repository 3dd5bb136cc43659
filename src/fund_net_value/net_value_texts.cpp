#include "fund_net_value/net_value_texts.h"

#include "common/json_text.h"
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
    return {days.value(0).toString(format), days.value(1).toString(format)};
}

bool record_dates(const nlohmann::ordered_json &record, QPair<QString, QString> *dates)
{
    const auto today = record.find("today_date");
    const auto yesterday = record.find("yesterday_date");
    if (today == record.end() || yesterday == record.end() || !today->is_string() || !yesterday->is_string())
        return false;
    const QString d1 = QString::fromStdString(today->get<std::string>());
    const QString d2 = QString::fromStdString(yesterday->get<std::string>());
    if (d1.isEmpty() || d2.isEmpty())
        return false;
    *dates = {d1, d2};
    return true;
}

QString number_text(const nlohmann::ordered_json &record, const char *field)
{
    const auto it = record.find(field);
    if (it == record.end() || it->is_null() || !fund_list::is_cell_value(*it))
        return fund_list::dashes();
    return json_text(*it);
}

} // namespace fund_net_value
