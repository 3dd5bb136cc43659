#pragma once

#include "components/paged_fund_list_page.h"

#include <QPair>
#include <QString>

namespace fund_net_value {

// The status and failure texts of the net-value list requests; `error_box`: failures in
// MsgBox::error_box, else in a critical box titled "异常".
PagedFundListPage::Texts net_value_texts(bool error_box);

// The two most recent weekdays before today as "yyyy-MM-dd" (the header dates before any reply).
QPair<QString, QString> last_two_workdays();

// The header dates of a reply: its first record's `today_date` and `yesterday_date`, when both are
// non-empty texts (otherwise the header keeps its dates).
bool record_dates(const services::ListRecord &record, QPair<QString, QString> *dates);

// The text of a number column: the value's display text, "--" when it is absent, null or of the
// wrong kind.
QString number_text(const services::ListRecord &record, const char *field);

} // namespace fund_net_value
