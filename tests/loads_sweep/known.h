#pragma once

// The faults of the program the sweep finds today, each with the check it fails and why: a case
// of one of these expects that check to fail (QEXPECT_FAIL) and stops there. An entry goes once
// its pages are mended (the case then passes its check, and the expected failure is reported as
// an unexpected pass).

#include "sweep.h"

#include <QList>
#include <QString>

namespace sweep {

struct KnownFault
{
    QString screens; // a screen, or every screen that begins with it where it ends with "/"
    QString route;   // empty: every route of those screens
    Known known;
    QStringList but = {}; // routes of those screens it is not a fault of
};

inline QList<KnownFault> known_faults_of_the_program()
{
    const Known no_reason{Step::ReasonInPlace,
                          "the failure in place says the page's own text (\"查询…请求失败.\") under its "
                          "heading but not the reason (time-out, cut, HTTP 500): the reason goes to the "
                          "status line only"};
    // The detail window's tabs read again as the user comes back to them.
    const Known row_lost_on_return{Step::SelectionKept,
                                   "the tab's read as the user comes back to it fails; loaded again from "
                                   "its notice, its rows come back with none chosen: the row chosen "
                                   "before is lost",
                                   {},
                                   false,
                                   false,
                                   true};
    // The market-wide lists keep no chosen row through a 刷新 that fails.
    const Known list_row_lost_on_refresh{Step::SelectionKept,
                                         "the list's 刷新 fails; loaded again from its notice, its rows come "
                                         "back with none chosen: the row chosen before is lost",
                                         {},
                                         false,
                                         false,
                                         true};
    return {
        // The market statistics pages keep it.
        {QStringLiteral("menu/基金数据/"),
         {},
         list_row_lost_on_refresh,
         {QStringLiteral("/fund/fund_scale_change_em"), QStringLiteral("/fund/fund_hold_structure_em"),
          QStringLiteral("/fund/fund_report_industry_allocation_cninfo"),
          QStringLiteral("/fund/fund_report_asset_allocation_cninfo")}},
        {QStringLiteral("menu/基金排行/"), {}, list_row_lost_on_refresh},
        {QStringLiteral("menu/基金净值/"), {}, list_row_lost_on_refresh},
        {QStringLiteral("detail/基金拆分"), {}, row_lost_on_return},
        {QStringLiteral("detail/基金经理"),
         QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"), row_lost_on_return},
        // Turned away from 累计收益率走势, the user is on 单位净值走势, whose own download of the same
        // route fails in view and brings its box there.
        {QStringLiteral("detail/累计收益率走势"),
         QStringLiteral("/fund/open_fund_history_net_value"),
         {Step::NoBoxOver,
          "turned away from 累计收益率走势 the user is on 单位净值走势, which downloads the same days: its "
          "own failure, in view, brings its box (\"查询基金净值请求失败.\") over the page the sweep "
          "counts as another",
          {},
          true}},
        {QStringLiteral("ledger/账户汇总"), QStringLiteral("/fund_ledger/user/{user}/ledgers-with-holdings"),
         no_reason},
        {QStringLiteral("detail/基金业绩"), {}, row_lost_on_return},
        {QStringLiteral("detail/基金分析"), {}, row_lost_on_return},
        {QStringLiteral("detail/基金持仓"), {}, row_lost_on_return},
        {QStringLiteral("detail/债券持仓"), {}, row_lost_on_return},
        {QStringLiteral("detail/行业配置"), {}, row_lost_on_return},
        {QStringLiteral("detail/资产配置"), {}, row_lost_on_return},
        {QStringLiteral("detail/基金公告"), {}, row_lost_on_return},
        {QStringLiteral("detail/分红送配"), {}, row_lost_on_return},
        {QStringLiteral("ledger/交易记录"),
         QStringLiteral("/fund_ledger/{ledger}/transactions_pagination"),
         {Step::SelectionKept,
          "交易记录's 刷新 that fails, loaded again from its notice, leaves the record chosen before it "
          "unchosen",
          {},
          false,
          false,
          true}},
        {QStringLiteral("menu/我的基金/我关注的基金"),
         QStringLiteral("/user/my_followed_funds"),
         {Step::SelectionKept,
          "我关注的基金's reload that fails (its 刷新, the reload after an unfollow), loaded again from "
          "its notice, leaves the fund chosen before it unchosen",
          {},
          false,
          false,
          true}},
        {QStringLiteral("ledger/账户汇总"),
         QStringLiteral("/fund_ledger/ledgers"),
         {Step::ReasonInPlace,
          "刷新's read of the ledger list that fails is told in a box or on the status line only: the "
          "ledger list shows no notice of its load in place",
          {},
          false,
          false,
          true}},
    };
}

// `rows` with the known faults of their screens.
inline QList<Row> with_known(QList<Row> rows)
{
    const QList<KnownFault> faults = known_faults_of_the_program();
    for (Row &row : rows) {
        for (const KnownFault &fault : faults) {
            const bool screen = fault.screens.endsWith(QLatin1Char('/'))
                                    ? row.screen.startsWith(fault.screens)
                                    : row.screen == fault.screens;
            if (screen && (fault.route.isEmpty() || fault.route == row.route) &&
                !fault.but.contains(row.route))
                row.known << fault.known;
        }
    }
    return rows;
}

} // namespace sweep
