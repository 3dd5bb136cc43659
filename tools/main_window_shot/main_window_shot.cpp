// Builds the signed-in main window against an in-process stand-in service and writes screenshots:
// <out>/main_window_search.png (search pop-up open), <out>/main_window_menu.png (data menu open),
// <out>/market_index_home.png (the home page), <out>/market_distribution.png (the distribution page), and
// a fund's detail window, opened as the program opens it, on several of its tabs: <out>/fund_detail_trend.png
// (net-value trend), <out>/detail_overview.png, <out>/detail_holdings.png (stocks),
// <out>/detail_holdings_bond.png, <out>/detail_holdings_industry.png and
// <out>/detail_asset_allocation.png (with a fifth asset type beside the usual four).
// Run under a display (xvfb-run). Usage: main_window_shot <out folder> [locale]
#include "common/clock.h"
#include "components/fund_detail_opener.h"
#include "main_interface/fund_detail_windows.h"
#include "main_interface/main_window.h"

#include "local_service.h"
#include "sample_data.h"
#include "shot_support/shot_run.h"
#include "shot_support/shot_support.h"
#include "shot_support/signed_in.h"

#include "common/data_class.h"
#include "options/option_config.h"
#include "services/account.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <initializer_list>
#include <utility>

using shot_support::grab;
using shot_support::settle;

int main(int argc, char *argv[])
{
    shot_support::ShotRun run(argc, argv);
    const QString &out = run.out;

    LocalService service(300);
    if (!shot_support::ShotRun::serve(service))
        return 1;

    // The other synchronised tables stay empty: the window's question at start is answered "No".
    QTimer::singleShot(500, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;
    shot_support::fill_archive(300); // for the search pop-up, once the window has opened the database

    const int user_id = service.add_user(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    shot_support::sign_in(window, service, user_id);
    window.update_my_followed_funds();
    window.show_market_index_widget();
    window.show();
    window.update_status_bar_progress(QStringLiteral("查询基金排行:"), 45);
    settle(1500);
    const bool ok_home = grab(QDir(out).filePath(QStringLiteral("market_index_home.png")));

    const QString first_pinyin = SampleData::fund_pinyin(0).left(2);
    window.edit_search->setText(first_pinyin);
    window.on_edit_search_return_pressed();
    settle(500);
    const bool ok_search = grab(QDir(out).filePath(QStringLiteral("main_window_search.png")));
    window.fund_tree_popup->hide();

    window.mn_fund_data->popup(window.menubar->mapToGlobal(
        window.menubar->actionGeometry(window.mn_fund_data->menuAction()).bottomLeft()));
    settle(500);
    const bool ok_menu = grab(QDir(out).filePath(QStringLiteral("main_window_menu.png")));
    window.mn_fund_data->hide();

    window.show_market_distribution_widget();
    settle(1500);
    const bool ok_distribution = grab(QDir(out).filePath(QStringLiteral("market_distribution.png")));

    // The detail window's overview and header read the fund's overview from the local database; its
    // holdings tabs open on a quarter the sample data has.
    const QString detail_code = SampleData::fund_code(0);
    auto detail_overview =
        FundOverView::from_values(QList<QVariant>(FundOverView::field_names().size(), QString()));
    detail_overview->fund_code = detail_code;
    detail_overview->fund_abbr = SampleData::fund_abbr(0);
    detail_overview->fund_name = SampleData::fund_name(0);
    detail_overview->fund_type = SampleData::fund_type(0);
    detail_overview->establishment_date = SampleData::establishment_date(0);
    detail_overview->fund_manager = SampleData::fund_manager(0);
    detail_overview->fund_company = SampleData::fund_company(0);
    detail_overview->asset_size = QStringLiteral("12.5亿元");
    OptionConfig::insert_fund_overview(*detail_overview);
    Clock::set_fixed(QDate(2025, 11, 20));

    // The asset allocation tab gets a fifth asset type beside the usual four.
    nlohmann::ordered_json assets = nlohmann::ordered_json::array();
    for (const auto &[type, share] : std::initializer_list<std::pair<const char *, nlohmann::ordered_json>>{
             {"股票", "62.4"}, {"债券", "20.1"}, {"现金", 9.5}, {"其他", 3}, {"权证", "5"}})
        assets.push_back({{"资产类型", type}, {"仓位占比", share}});
    const nlohmann::ordered_json asset_reply = {{"code", 200}, {"message", "success"}, {"data", assets}};
    service.set_reply(QStringLiteral("/fund/fund_individual_detail_hold"), 200,
                      QByteArray::fromStdString(asset_reply.dump()));

    // The detail window is modal: its tabs are grabbed and it is closed from a timer.
    FundDetailWindows::install();
    QStringList detail_failed;
    const QList<std::pair<QString, QString>> shots = {
        {QStringLiteral("单位净值"), QStringLiteral("fund_detail_trend")},
        {QStringLiteral("基金概况"), QStringLiteral("detail_overview")},
        {QStringLiteral("基金持仓"), QStringLiteral("detail_holdings")},
        {QStringLiteral("债券持仓"), QStringLiteral("detail_holdings_bond")},
        {QStringLiteral("行业配置"), QStringLiteral("detail_holdings_industry")},
        {QStringLiteral("资产配置"), QStringLiteral("detail_asset_allocation")}};
    for (const auto &shot : shots)
        detail_failed.append(shot.second);
    shot_support::on_next_modal(1500, [&detail_failed, &shots, out](QWidget *detail) {
        auto *tabs = detail->findChild<QTabWidget *>();
        if (!tabs)
            return;
        detail->resize(1400, 860);
        for (const auto &[tab, name] : shots) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i).contains(tab)) {
                    tabs->setCurrentIndex(i);
                    settle(2500); // the replies and the chart animations
                    if (detail->grab().save(QDir(out).filePath(name + QStringLiteral(".png"))))
                        detail_failed.removeOne(name);
                    break;
                }
            }
        }
    });
    FundDetailOpener::open(detail_code, FundPrimaryClassification::OpenEndFund);
    // The window opens and returns: its tabs are grabbed from the timer, which then closes it.
    {
        QElapsedTimer waited;
        waited.start();
        while ((waited.elapsed() < 2000 || FundDetailOpener::window_open()) && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    Clock::reset();

    MainWindow::set_start_window_factory({});
    const bool ok_detail = detail_failed.isEmpty();
    std::printf(
        "search: %s, menu: %s, home: %s, distribution: %s, detail tabs: %s\n", ok_search ? "saved" : "failed",
        ok_menu ? "saved" : "failed", ok_home ? "saved" : "failed", ok_distribution ? "saved" : "failed",
        ok_detail ? "saved" : qPrintable(QStringLiteral("failed: ") + detail_failed.join(QLatin1Char(' '))));
    return ok_search && ok_menu && ok_home && ok_distribution && ok_detail ? 0 : 1;
}
