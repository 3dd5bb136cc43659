#pragma once

#include "components/paged_fund_list_page.h"

namespace fund_rank {

// The status and failure texts of the ranking requests; `error_box`: failures in MsgBox::error_box.
inline PagedFundListPage::Texts rank_texts(bool error_box)
{
    return PagedFundListPage::Texts::about(QStringLiteral("基金排行"), error_box);
}

} // namespace fund_rank
