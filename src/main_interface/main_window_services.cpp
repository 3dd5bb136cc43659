// The main window's service calls: the version check with its update prompt and the followed-funds
// refresh after sign-in.
#include "main_window.h"

#include "options/followed_set.h"

#include "common/token_manager.h"
#include "components/box_place.h"
#include "components/browser.h"
#include "components/msg_box.h"
#include "components/site_links.h"
#include "components/user_session.h"
#include "components/view_load.h"
#include "services/followed_funds.h"
#include "updater/update_dialog.h"

#include "components/followed_funds_settle.h"
#include "components/fund_list_cells.h"
#include "services/transfer_reason.h"
#include "services/updates.h"

#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>

#include <memory>

// ---------------------------------------------------------------------------------------------
// Version check

void MainWindow::request_query_version(const QString &os_name)
{
    // Any failure before the body shows the box; an unreadable body ends the check in silence.
    // The check ends when its reply has been handled, the user's answer to its box included.
    // Its box waits for its turn when another box is up (the start question): the handler returns
    // at once, and the check ends when the box has been answered.
    // The check belongs to the session that asked: a log out drops its reply unseen, and a box it
    // would bring that has not come up by then never does (the log out lets a new check run).
    const QString failure = tr("Check version - data request failed:");
    services::fetch_version(
        os_name, failure, UserSession::context(),
        [this](const services::VersionInfo &info) { handle_query_version_response(info); },
        [this](const services::Failure &failure) {
            if (failure.stage == services::Stage::Body || failure.stage == services::Stage::Records) {
                version_check_running_ = false;
                return;
            }
            version_box_open_ = true;
            BoxPlace::show(this, BoxPlace::Kind::Session,
                           [self = QPointer<MainWindow>(this), text = failure.text](QWidget *) {
                               if (!self)
                                   return;
                               MsgBox::ask(self, QMessageBox::Critical, QStringLiteral("错误:"), text,
                                           QMessageBox::Ok, QMessageBox::Ok, {},
                                           [self](QMessageBox::StandardButton) {
                                               if (!self)
                                                   return;
                                               self->version_box_open_ = false;
                                               self->version_check_running_ = false;
                                           });
                           });
        });
}

void MainWindow::handle_query_version_response(const services::VersionInfo &version)
{
    const services::VersionInfo *info = &version;
    if (internal_version >= info->internal_num || !info->release_note) {
        version_check_running_ = false;
        return;
    }
    version_box_open_ = true;

    // %1 version, %2 internal version number, %3 release notes.
    const QString text = tr("The current software version is not the latest version!\n"
                            "The latest version is V%1(Internal version number:%2)，\n"
                            "Update Details:\n"
                            "%3\n"
                            "Click to confirm and download......")
                             .arg(info->version_text, info->internal_text, *info->release_note);

    // Only an http/https address from the reply is opened; otherwise the web site.
    QUrl package_url;
    if (info->package_url)
        package_url = QUrl(*info->package_url);
    if (!is_browsable_url(package_url))
        package_url = QUrl(SiteLinks::website());
    // The prompt waits for its turn when another box is up (the start question), and comes only
    // while the session that asked lasts.
    const QList<QPair<QMessageBox::StandardButton, QString>> buttons{{QMessageBox::Ok, tr("OK")},
                                                                     {QMessageBox::Cancel, tr("Cancel")}};
    const QString title = tr("ZoduruRoze - Friendly Reminder:");
    BoxPlace::show(this, BoxPlace::Kind::Session,
                   [self = QPointer<MainWindow>(this), title, text, buttons, package_url](QWidget *) {
                       if (!self)
                           return;
                       MsgBox::ask(nullptr, QMessageBox::Information, title, text,
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, buttons,
                                   [self, package_url](QMessageBox::StandardButton answer) {
                                       if (!self)
                                           return;
                                       if (answer == QMessageBox::Ok) {
#ifdef Q_OS_WIN
                                           // Opened, not run: the answer returns, and the window goes as it
                                           // closes.
                                           Q_UNUSED(package_url);
                                           UpdateDialog::open_window();
#else
                            open_in_browser(package_url);
#endif
                                       }
                                       self->version_box_open_ = false;
                                       self->version_check_running_ = false;
                                   });
                   });
}

// ---------------------------------------------------------------------------------------------
// Followed funds

void MainWindow::request_query_my_followed_funds()
{
    services::FollowedListTexts texts;
    texts.network = QStringLiteral("查询我的基金失败.");
    texts.network_detail = false;
    texts.status = QStringLiteral("查询我的基金失败.");
    texts.parse = QStringLiteral("解析我的基金数据异常:");
    texts.envelope = QStringLiteral("查询远程我关注的基金数据失败:");
    texts.detail_key = QStringLiteral("message");
    // The local rows take the service's list whole or not at all.
    texts.whole = true;
    // The reply belongs to the sign-in that asked: after a log-out, or under another sign-in,
    // it is dropped unseen.
    const FollowedFundsAsker asker;
    // A failure leaves the local list as it was, which may not be the service's: unless a whole list
    // has been stored meanwhile (by a page's own read), every star drawn from it says so, with the
    // reason, until a list is stored (the page 我关注的基金 reads it again with a click).
    const int asked_at = FollowedSet::stored_lists();
    // The request, for the reason of its transfer's failure.
    const auto request = std::make_shared<QPointer<QNetworkReply>>();
    *request = services::fetch_followed_funds(
        texts, UserSession::context(),
        [this, asker](const services::FollowedFunds &list) {
            if (asker.still_signed_in())
                handle_query_my_followed_funds_response(asker.user_id(), list);
        },
        [this, asker, asked_at, request](const services::Failure &failure) {
            if (!asker.still_signed_in())
                return;
            FollowedSet::mark_outdated(
                fund_list::outdated_reason(failure, services::transfer_reason(request->data())), asked_at);
            // A list of another shape, or with a record that cannot be read, ends the refresh
            // without a message and without a change.
            if (failure.stage == services::Stage::Records)
                return;
            // A box while the main window is what the user sees (no other window of the program
            // active over it, not hidden nor minimised); otherwise its status line says it. The
            // stars say it in place either way.
            const QString text = failure.text;
            if (!BoxPlace::show(this, BoxPlace::Kind::Load,
                                [text](QWidget *owner) { MsgBox::error_box(owner, text); }))
                set_notify_status_text(text);
        });
}

void MainWindow::handle_query_my_followed_funds_response(const QVariant &user_id,
                                                         const services::FollowedFunds &list)
{
    QList<FollowedSet::Entry> funds;
    for (const services::FollowedFund &fund : list.funds)
        funds.append({fund.fund_code, fund.followed_at});
    switch (FollowedSet::store(user_id, funds)) {
    case FollowedSet::Outcome::Stored:
        break;
    case FollowedSet::Outcome::NoDatabase:
        // Without a database nothing is read or written, and nothing is shown: the log keeps it.
        qWarning("Followed funds refresh: the local database cannot be opened, nothing stored");
        break;
    case FollowedSet::Outcome::Failed:
        // The service's list is not the local one: the stars say so until a list is stored.
        FollowedSet::mark_outdated(QStringLiteral("批量插入我关注的基金数据失败。"),
                                   FollowedSet::stored_lists());
        BoxPlace::show(this, BoxPlace::Kind::Session, [](QWidget *owner) {
            MsgBox::error_box(owner, QStringLiteral("批量插入我关注的基金数据失败。"));
        });
        break;
    }
}
