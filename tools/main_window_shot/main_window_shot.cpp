// Builds the signed-in main window against an in-process stand-in service and writes screenshots:
// <out>/main_window_search.png (search pop-up open), <out>/main_window_menu.png (data menu open),
// <out>/market_index_home.png (the home page) and <out>/market_distribution.png (the distribution page).
// Run under a display (xvfb-run). Usage: main_window_shot <out folder> [locale]
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"

#include "local_service.h"
#include "sample_data.h"
#include "shot_support/shot_support.h"

#include "options/option_config.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <cstdio>

using shot_support::grab;
using shot_support::settle;

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString locale = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("zh_CN");
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, locale);

    LocalService service(300);
    if (!service.start(0)) {
        std::fprintf(stderr, "stand-in service did not start\n");
        return 1;
    }
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;

    OptionConfig::DataList archive;
    for (int i = 0; i < 300; ++i) {
        archive.append({SampleData::fund_code(i), SampleData::fund_pinyin(i), SampleData::fund_abbr(i),
                        SampleData::fund_type(i), SampleData::fund_pinyin_full_name(i)});
    }
    OptionConfig::batch_insert_fund_archive(archive);

    const int user_id = service.add_user(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    const QString token = service.token_for(user_id);
    window.set_userinfo({{"access_token", token.toStdString()},
                         {"token_type", "bearer"},
                         {"user_id", user_id},
                         {"username", "13800000001"}});
    window.set_data_context(QStringLiteral("remote"));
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

    MainWindow::set_start_window_factory({});
    std::printf("search: %s, menu: %s, home: %s, distribution: %s\n", ok_search ? "saved" : "failed",
                ok_menu ? "saved" : "failed", ok_home ? "saved" : "failed",
                ok_distribution ? "saved" : "failed");
    return ok_search && ok_menu && ok_home && ok_distribution ? 0 : 1;
}
