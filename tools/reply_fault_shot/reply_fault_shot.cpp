// Builds the signed-in main window against an in-process stand-in service that sends what a real
// service sometimes sends, opens the pages through their menus and writes screenshots to <out>:
// reits_nulls.png (REITs quotes with null and missing figures), rating_out_of_range.png (ratings of
// -1, 6 and 7.5), reits_without_codes.png (a quote without its code) and ranking_codes_as_numbers.png
// (an open-end ranking whose codes came as numbers), search_no_match.png (a search that finds nothing),
// ledger_all_funds_unreadable.png and ledger_holdings_unreadable.png (a holding with a figure of the wrong
// kind), ledger_all_funds_day_profit_no_value.png and ledger_holdings_day_profit_no_value.png (a yesterday's
// profit sent as "--"), ledger_switch_list.png, ledger_switch_groups.png and ledger_switch_categories.png
// (the holdings page after another ledger is chosen in each view) and boxes.txt (every message box). Run
// under a display (xvfb-run). Usage: reply_fault_shot <out folder> [locale]
#include "main_interface/main_window.h"

#include "local_service.h"
#include "sample_data.h"
#include "service_state.h"
#include "shot_support/shot_run.h"
#include "shot_support/shot_support.h"
#include "shot_support/signed_in.h"

#include "components/msg_box.h"
#include "fund_ledger/holding_detail_widget.h"
#include "options/option_config.h"
#include "services/account.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <cstdio>

using shot_support::grab;
using shot_support::settle;

int main(int argc, char *argv[])
{
    shot_support::ShotRun run(argc, argv);
    const QString &out = run.out;
    MsgBox::Recorder boxes; // no box blocks the run; every box is kept for boxes.txt

    LocalService service(300);
    if (!shot_support::ShotRun::serve(service))
        return 1;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;
    shot_support::fill_archive(300); // once the window has opened the database
    const int user_id = service.add_user(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    int ledger_id = 0;
    service.with_state([&](ServiceState &state) {
        ledger_id =
            state
                .add_ledger(user_id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        const int other_ledger =
            state
                .add_ledger(user_id, nlohmann::ordered_json{{"ledger_name", "第二账本"}, {"description", ""}})
                .id;
        // Four holdings in the first ledger, three in the second.
        for (int i = 0; i < 7; ++i) {
            ServiceState::Holding *holding =
                state.holding_for_fund(user_id, i < 4 ? ledger_id : other_ledger, SampleData::fund_code(i),
                                       SampleData::fund_abbr(i));
            state.add_transaction(
                *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", "2026-05-01"},
                                                 {"trade_amount", 1000.0 * (i + 1)},
                                                 {"trade_shares", 1000.0 * (i + 1)},
                                                 {"trade_net_value", 1.0}});
        }
    });
    shot_support::sign_in(window, service, user_id);
    window.resize(1400, 860);
    window.show();
    settle(800);

    bool ok = true;
    {
        ServiceFault nulls;
        nulls.null_keys = {QStringLiteral("最新价"), QStringLiteral("涨跌额"), QStringLiteral("涨跌幅")};
        nulls.only_row = 0;
        service.set_fault(QStringLiteral("/fund_net_value/reits_realtime_em"), nulls);
    }
    window.act_reits_realtime_data->trigger();
    settle(1500);
    ok &= grab(QDir(out).filePath(QStringLiteral("reits_nulls.png")));

    {
        ServiceFault ratings;
        ratings.set_values = {{QStringLiteral("shanghai_securities"), "6"},
                              {QStringLiteral("zhaoshang_securities"), "-1"},
                              {QStringLiteral("jianjinxing_securities"), "7.5"}};
        ratings.only_row = 0;
        service.set_fault(QStringLiteral("/fund/fund_rating_all_pagination"), ratings);
    }
    window.act_fund_rating->trigger();
    settle(1500);
    ok &= grab(QDir(out).filePath(QStringLiteral("rating_out_of_range.png")));

    {
        // Quotes and ranking rows without a readable code: null, missing, a number.
        ServiceFault quotes;
        quotes.null_keys = {QStringLiteral("代码")};
        quotes.only_row = 1;
        service.set_fault(QStringLiteral("/fund_net_value/reits_realtime_em"), quotes);
        ServiceFault ranking;
        ranking.set_values = {{QStringLiteral("fund_code"), "19865"}};
        service.set_fault(QStringLiteral("/fund_rank/open_fund_rank_pagination"), ranking);
    }
    window.act_reits_realtime_data->trigger(); // the open tab again: refreshed through its button
    if (auto *page = window.findChild<QTabWidget *>()->currentWidget())
        for (QPushButton *button : page->findChildren<QPushButton *>(QStringLiteral("refresh_button")))
            button->click();
    settle(1500);
    ok &= grab(QDir(out).filePath(QStringLiteral("reits_without_codes.png")));
    window.act_open_end_fund_rank->trigger();
    settle(1500);
    ok &= grab(QDir(out).filePath(QStringLiteral("ranking_codes_as_numbers.png")));

    {
        // The all-funds tree: the second holding of the one ledger (row 0 is the ledger itself).
        ServiceFault unreadable;
        unreadable.set_values = {{QStringLiteral("market_value"), "{\"value\":1}"}};
        unreadable.only_row = 2;
        service.set_fault(QStringLiteral("/fund_ledger/user/%1/ledgers-with-holdings").arg(user_id),
                          unreadable);
        // The holdings page: one figure of the wrong kind, one holding without its code.
        ServiceFault holdings;
        holdings.set_values = {{QStringLiteral("market_value"), "{\"value\":1}"}};
        holdings.only_row = 1;
        service.set_fault(QStringLiteral("/fund_ledger/%1/holdings").arg(ledger_id), holdings);
    }
    window.act_fund_ledger->trigger();
    settle(2000);
    QWidget *ledger_page = window.findChild<QTabWidget *>()->currentWidget();
    for (QTabWidget *tabs : ledger_page->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("所有基金"))
                tabs->setCurrentIndex(i);
    }
    settle(1500);
    ok &= grab(QDir(out).filePath(QStringLiteral("ledger_all_funds_unreadable.png")));
    if (auto *selector = ledger_page->findChild<QComboBox *>(); selector && selector->count() > 1)
        selector->setCurrentIndex(1);
    settle(2500);
    ok &= grab(QDir(out).filePath(QStringLiteral("ledger_holdings_unreadable.png")));

    {
        // A yesterday's profit sent as "--": the first holding of the first ledger.
        ServiceFault day;
        day.set_values = {{QStringLiteral("yesterday_profit"), "\"--\""}};
        day.only_row = 0;
        service.set_fault(QStringLiteral("/fund_ledger/%1/holdings").arg(ledger_id), day);
        day.only_row = 1; // after the ledger's own row
        service.set_fault(QStringLiteral("/fund_ledger/user/%1/ledgers-with-holdings").arg(user_id), day);
    }
    auto *selector = ledger_page->findChild<QComboBox *>();
    auto *holdings = ledger_page->findChild<HoldingDetailWidget *>();
    if (!selector || selector->count() < 3 || !holdings) {
        std::fprintf(stderr, "ledger page without its two ledgers\n");
        return 1;
    }
    selector->setCurrentIndex(0); // 账户汇总, on its "所有基金" tab
    settle(2500);
    ok &= grab(QDir(out).filePath(QStringLiteral("ledger_all_funds_day_profit_no_value.png")));
    selector->setCurrentIndex(1);
    settle(2500);
    ok &= grab(QDir(out).filePath(QStringLiteral("ledger_holdings_day_profit_no_value.png")));

    // Each view of the holdings page, then the second ledger chosen in it.
    const char *views[] = {"list", "groups", "categories"};
    for (int mode = 0; mode < 3; ++mode) {
        selector->setCurrentIndex(1);
        settle(1500);
        holdings->mode_combo->setCurrentIndex(mode);
        settle(1500);
        selector->setCurrentIndex(2);
        settle(2500);
        ok &=
            grab(QDir(out).filePath(QStringLiteral("ledger_switch_%1.png").arg(QLatin1String(views[mode]))));
    }

    window.edit_search->setText(QStringLiteral("没有这样的基金"));
    window.on_edit_search_return_pressed();
    settle(500);
    ok &= grab(QDir(out).filePath(QStringLiteral("search_no_match.png")));

    QFile file(QDir(out).filePath(QStringLiteral("boxes.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        for (const MsgBox::Shown &shown : boxes.shown())
            stream << shown.title << " | " << shown.text << '\n';
        stream << "notes:\n";
        for (const QString &note : service.notes())
            stream << note << '\n';
    }
    MainWindow::set_start_window_factory({});
    std::printf("%s\n", ok ? "saved" : "failed");
    return ok ? 0 : 1;
}
