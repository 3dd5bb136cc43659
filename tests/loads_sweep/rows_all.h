/*
 * Joins the rows of the separate areas into one list, in which a route without a page still has a
 * row that names its tests. The area test passes this whole list to add_cases beside the rows of
 * its own area. The area functions supply the rows that open something, and elsewhere() builds the
 * others from three texts.
 */
#pragma once

// Every row of the sweep, and the routes no page loads with the test that covers each instead (a
// test CTest runs: tst_every_get_route checks the names).

#include "rows_account.h"
#include "rows_detail.h"
#include "rows_ledger.h"
#include "rows_lists.h"
#include "rows_market.h"

namespace sweep {

// Sets the route, the name and the covering tests and leaves the other members of Row at their
// defaults, so the row brings no way to open a page. `test` may hold several test names, separated
// by a comma and a space.
inline Row elsewhere(const QString &route, const QString &what, const QString &test)
{
    Row row;
    row.route = route;
    row.name = what;
    row.covered_elsewhere = test;
    return row;
}

// The routes that no page or view loads: the synchronisation's bulk lists, the installer download,
// images, the version check, and what the program never reads.
inline QList<Row> elsewhere_rows()
{
    const QString fund = QStringLiteral("/fund/");
    // Shared by the five bulk lists. Two of them append a further test, and the text they add
    // starts with ", " so that the result remains one comma-separated list.
    const QString sync = QStringLiteral("sync_tst_fund_data_sync, sync_tst_main_window_sync");
    // Used by three of the four installer rows; the truncated download names the updater test
    // alone.
    const QString download = QStringLiteral("updater_tst_download_thread, common_tst_blocking_http_client");
    return {
        elsewhere(fund + "fund_archive_list", "数据同步 fund archive", sync),
        elsewhere(fund + "open_fund_net_value_list", "数据同步 open-end net values",
                  sync + QStringLiteral(", sync_tst_sync_slow_link")),
        elsewhere(fund + "money_fund_real_time_earnings_list", "数据同步 money fund earnings", sync),
        elsewhere(fund + "exchange_traded_fund_net_value_list", "数据同步 exchange-traded net values", sync),
        elsewhere(fund + "fund_rating_all", "数据同步 ratings",
                  sync + QStringLiteral(", sync_tst_fund_archive_sync_worker")),
        elsewhere(QStringLiteral("/download/installer.exe"), "检查更新 installer download", download),
        elsewhere(QStringLiteral("/download/installer_no_length.exe"), "installer download without a length",
                  download),
        elsewhere(QStringLiteral("/download/installer_error.exe"), "installer download refused", download),
        elsewhere(QStringLiteral("/download/installer_truncated.exe"), "installer download cut",
                  QStringLiteral("updater_tst_download_thread")),
        on(QStringLiteral("detail/基金经理"),
           elsewhere(QStringLiteral("/images/{name}.png"), "a manager's portrait",
                     QStringLiteral("components_tst_remote_image_control"))),
        elsewhere(QStringLiteral("/common/version"), "the version check at start and 检查更新",
                  QStringLiteral("main_interface_tst_version_check, updater_tst_update_dialog")),
        elsewhere(QStringLiteral("/fund_ledger/{ledger}/transactions"),
                  "read by no page (the program posts purchases there)",
                  QStringLiteral("local_service_tst_ledger_routes")),
    };
}

inline QList<Row> all_rows()
{
    QList<Row> rows;
    // A new rows function has to be added here as well as to its area's SWEEP_AREA: the area would
    // run without this, but its rows would be absent from the list every area passes to add_cases.
    // The known faults are not put on these rows here; AreaLoads adds them to its own area's list
    // through with_known.
    rows << list_rows() << directory_rows() << manager_and_record_rows() << market_stats_rows()
         << market_card_rows() << market_flow_and_news_rows() << market_trend_rows() << detail_trend_rows()
         << detail_tab_rows() << ledger_summary_rows() << ledger_page_rows() << ledger_dialog_rows()
         << account_rows() << elsewhere_rows();
    return rows;
}

} // namespace sweep
