#pragma once

#include "components/paged_fund_list_page.h"

namespace fund_rank {

// The status and failure texts of the ranking requests; `error_box`: failures in MsgBox::error_box.
inline PagedFundListPage::Texts rank_texts(bool error_box)
{
    PagedFundListPage::Texts texts;
    texts.start = QStringLiteral("开始请求基金排行数据...");
    texts.progress = QStringLiteral("查询基金排行:");
    texts.done = QStringLiteral("请求基金排行数据完毕.");
    texts.network = QStringLiteral("查询基金排行请求失败.");
    texts.status = QStringLiteral("查询基金排行失败.");
    texts.parse = QStringLiteral("解析基金排行数据异常:");
    texts.envelope = QStringLiteral("查询基金排行失败:");
    texts.error_box = error_box;
    return texts;
}

} // namespace fund_rank
