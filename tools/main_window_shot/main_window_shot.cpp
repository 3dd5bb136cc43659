// Builds the signed-in main window against an in-process stand-in service and writes screenshots:
// <out>/main_window_search.png (search pop-up open), <out>/main_window_menu.png (data menu open),
// <out>/market_index_home.png (the home page), <out>/market_distribution.png (the distribution page) and
// <out>/fund_detail_trend.png (a fund's detail window, opened as the program opens it, on its
// net-value trend tab).
// Run under a display (xvfb-run). Usage: main_window_shot <out folder> [locale]
#include "components/fund_detail_opener.h"
#include "main_interface/fund_detail_windows.h"
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"

#include "local_service.h"
#include "sample_data.h"
#include "shot_support/shot_support.h"
#include "shot_support/signed_in.h"

#include "options/option_config.h"
#include "services/account.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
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

    // The archive, for the search pop-up.
    shot_support::fill_archive(300);

    // The other synchronised tables stay empty: the window's question at start is answered "No".
    QTimer::singleShot(500, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;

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

    // The detail window runs modally: it is grabbed and closed from a timer inside its run.
    FundDetailWindows::install();
    bool ok_detail = false;
    QTimer::singleShot(1500, [&ok_detail, out] {
        QWidget *detail = QApplication::activeModalWidget();
        auto *tabs = detail ? detail->findChild<QTabWidget *>() : nullptr;
        if (!tabs) {
            if (detail)
                detail->close();
            return;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).contains(QStringLiteral("净值"))) {
                tabs->setCurrentIndex(i);
                break;
            }
        }
        settle(2500);
        ok_detail = detail->grab().save(QDir(out).filePath(QStringLiteral("fund_detail_trend.png")));
        detail->close();
    });
    FundDetailOpener::open(SampleData::fund_code(0), FundPrimaryClassification::OpenEndFund);

    MainWindow::set_start_window_factory({});
    std::printf("search: %s, menu: %s, home: %s, distribution: %s, detail: %s\n",
                ok_search ? "saved" : "failed", ok_menu ? "saved" : "failed", ok_home ? "saved" : "failed",
                ok_distribution ? "saved" : "failed", ok_detail ? "saved" : "failed");
    return ok_search && ok_menu && ok_home && ok_distribution && ok_detail ? 0 : 1;
}
