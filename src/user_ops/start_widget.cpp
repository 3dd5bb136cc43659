/*
 * Builds the start window around its settings menu and page stack, centres and shows it, and runs
 * the version check the menu offers. A check goes from the menu action through check_app_version
 * and request_query_version to the service; the reply reaches handle_query_version_response, which
 * tells the user the build is current, logs a reply without notes, or asks whether to download. An
 * OK leads to open_update_dialog on Windows and to the browser elsewhere. Requests run under the
 * context of calls_, so it must exist before a check can start.
 */
#include "start_widget.h"

#include "page_calls.h"
#include "signup_widget.h"

#include "common/settings.h"
#include "common/utils.h"
#include "components/browser.h"
#include "components/msg_box.h"
#include "components/site_links.h"
#include "components/standard_title_bar.h"
#include "components/title_bar_button.h"
#include "components/view_load.h"
#include "services/updates.h"
#include "updater/help_dialogs.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

StartWidget::StartWidget(SignInTarget *main_window)
    : BaseWindow(nullptr), internal_version(Settings::INTERNAL_VERSION), main_window(main_window)
{
    calls_ = new PageCalls(this);
#ifdef Q_OS_MACOS
    setWindowTitle(QStringLiteral("塔梅基金"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
    setFixedWidth(450);
#else
    auto *title_bar = new StandardTitleBar(this);
    title_bar->setTitle(QStringLiteral("塔梅基金"));
    title_bar->setIcon(QStringLiteral(":/assets/icons/logo.png"));
    setTitleBar(title_bar);
    titleBar->minBtn->hide();
    titleBar->maxBtn->hide();
    titleBar->closeBtn->show();
    titleBar->raise();
    // The size has to be fixed before the centring below, which reads size().
    setFixedSize(400, 450);
#endif

    init_ui();

    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        move(centred_position(screens.first()->size(), size()));
    show();
}

// For a 1920x1080 screen and a 400x450 window this gives (760, 315). A screen 395 wide gives -5 /
// 2 = -2, so the left edge then lies off the screen.
QPoint StartWidget::centred_position(const QSize &screen_size, const QSize &window_size)
{
    // Integer division truncates toward zero, also for a screen smaller than the window.
    return QPoint((screen_size.width() - window_size.width()) / 2,
                  (screen_size.height() - window_size.height()) / 2);
}

void StartWidget::closeEvent(QCloseEvent *event)
{
    // The base class handles the event first because it may ignore it; a window that stays open
    // must keep its pending calls, so they are dropped only after an accepted close.
    BaseWindow::closeEvent(event);
    if (event->isAccepted())
        PageCalls::drop_all(this);
}

void StartWidget::init_ui()
{
    auto *btn_setup = new QPushButton(this);
    btn_setup->setObjectName(QStringLiteral("btn_setup"));
    btn_setup->setIcon(QIcon(QStringLiteral(":/assets/images/setup_48.png")));

    // QPushButton::setMenu does not take ownership of the menu, so the window is its parent; the
    // actions belong to the menu and are destroyed with it.
    auto *menu_setup = new QMenu(this);
    menu_setup->setObjectName(QStringLiteral("menu_setup"));
    auto *act_check_update = new QAction(tr("Check update"), menu_setup);
    act_check_update->setObjectName(QStringLiteral("act_check_update"));
    connect(act_check_update, &QAction::triggered, this, &StartWidget::check_app_version);
    auto *act_about = new QAction(tr("About"), menu_setup);
    act_about->setObjectName(QStringLiteral("act_about"));
    connect(act_about, &QAction::triggered, this, &StartWidget::open_about_dialog);
    menu_setup->addAction(act_check_update);
    menu_setup->addAction(act_about);
    btn_setup->setMenu(menu_setup);

    auto *lbl_icon = new QLabel(this);
    lbl_icon->setObjectName(QStringLiteral("lbl_icon"));
    const QPixmap banner(QStringLiteral(":/assets/images/start_banner.png"));
    // A banner that fails to load leaves the label empty. Otherwise it is fitted inside 480x140
    // with its proportions kept: a 1200x280 image is scaled by 0.4 to 480x112.
    if (!banner.isNull())
        lbl_icon->setPixmap(banner.scaled(480, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lbl_icon->setAlignment(Qt::AlignHCenter);

    auto *widget_remote = new SignupWidget(this, main_window);
    widget_remote->setObjectName(QStringLiteral("widget_remote"));

    layout = new QVBoxLayout();
    layout->addSpacing(20);
    layout->addWidget(btn_setup, 0, Qt::AlignLeft);
    layout->addWidget(lbl_icon);
    layout->addWidget(widget_remote);
    // Installing the layout makes this window the parent of the widgets in it, including the page
    // stack, which is built without one.
    setLayout(layout);
}

void StartWidget::open_about_dialog()
{
    if (HelpDialogs::open_about())
        return;
    // No about box registered (a build without the main window): a short note.
    MsgBox::information_box(this, tr("ZoduruRoze fund client V%1").arg(Settings::version_text()));
}

void StartWidget::open_qq_group()
{
    HelpDialogs::open_discuss(this);
}

void StartWidget::open_update_dialog()
{
    if (HelpDialogs::open_update())
        return;
    // The update dialog is offered on Windows; elsewhere the download page opens in the browser.
    open_in_browser(SiteLinks::website());
}

void StartWidget::check_app_version()
{
    request_query_version(Utils::version_platform());
}

void StartWidget::request_query_version(const QString &os_name)
{
    const QString failure = tr("Check Version,Remote request Failed:");
    // Both callbacks capture a plain this, so they must not run once the window is gone; they are
    // tied to the context of calls_, and closeEvent drops the window's calls.
    services::fetch_version(
        os_name, failure, calls_->context(),
        [this](const services::VersionInfo &info) { handle_query_version_response(info); },
        [this](const services::Failure &failure) {
            // A failed transfer or a failure status is shown; a reply that came but cannot be read
            // ends the check with a line in the log.
            if (failure.stage == services::Stage::Network || failure.stage == services::Stage::Status)
                ViewLoad::tell(this, failure.text);
            else
                qWarning().noquote() << tr("Check Version,Remote request Failed:%1").arg(failure.detail);
        });
}

// The three-argument arg() replaces all the places in one pass, so release notes that themselves
// contain "%1" or "%2" appear as written.
QString StartWidget::update_prompt_text(const QString &version, const QString &internal_num,
                                        const QString &release_note)
{
    // %1 version, %2 internal version number, %3 release notes.
    return tr("The current software version is not the latest version!\n"
              "The latest version is V%1(Internal version number:%2)，\n"
              "Update Details:\n"
              "%3\n"
              "Click to confirm and download......")
        .arg(version, internal_num, release_note);
}

void StartWidget::handle_query_version_response(const services::VersionInfo &info)
{
    const auto failure = [](const QString &detail) {
        return tr("Check Version,Remote request Failed:%1").arg(detail);
    };
    // Only the integer build numbers decide: with 120 installed, a reply of 120 or 119 ends here,
    // and 121 goes on to the prompt. The text forms in the reply are for display.
    if (internal_version >= info.internal_num) {
        MsgBox::information_box(this, QStringLiteral("恭喜您！您使用的是最新版本!"));
        return;
    }
    if (!info.release_note) {
        // A newer build without its notes cannot be offered: the check ends with a line in the log.
        qWarning().noquote() << failure(tr("the version reply has no release notes"));
        return;
    }

    // Dereferencing release_note relies on the check above having returned when it is empty.
    const QString text = update_prompt_text(info.version_text, info.internal_text, *info.release_note);
    // The prompt opens and returns; the download is offered from its answer.
    QUrl package_url;
    // Without an address in the reply the URL stays empty, and the choice of where to go is left
    // to the answer callback.
    if (info.package_url)
        package_url = QUrl(*info.package_url);
    // The answer arrives after this method has returned, when the start window may already be
    // destroyed. The callback therefore holds a QPointer, which becomes null in that case, and its
    // own copy of the address rather than a reference to the reply.
    MsgBox::ask(nullptr, QMessageBox::Information, tr("ZoduruRoze - Friendly Reminder:"), text,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                {{QMessageBox::Ok, tr("OK")}, {QMessageBox::Cancel, tr("Cancel")}},
                [self = QPointer<StartWidget>(this), package_url](QMessageBox::StandardButton answer) {
                    // Anything but OK, or a window destroyed in the meantime, opens nothing.
                    if (!self || answer != QMessageBox::Ok)
                        return;
#ifdef Q_OS_WIN
                    // Windows does not use the address from the reply; the update dialog, or the
                    // web site when there is none, takes over.
                    Q_UNUSED(package_url);
                    self->open_update_dialog();
#else
                    // The package address from the reply when it is a web address; otherwise the web
                    // site.
                    open_in_browser(is_browsable_url(package_url) ? package_url : QUrl(SiteLinks::website()));
#endif
                });
}
