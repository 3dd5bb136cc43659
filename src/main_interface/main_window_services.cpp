// The main window's service calls: the version check with its update prompt and the followed-funds
// refresh after sign-in.
#include "main_window.h"

#include "options/followed_funds_store.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/browser.h"
#include "components/simple_message_box.h"
#include "components/site_links.h"
#include "updater/update_dialog.h"

#include "services/updates.h"

#include <QUrl>

#include <nlohmann/json.hpp>

// ---------------------------------------------------------------------------------------------
// Version check

void MainWindow::request_query_version(const QString &os_name)
{
    // Any failure before the body shows the box; an unreadable body ends the check in silence.
    const QString failure = tr("Check version - data request failed:");
    services::fetch_version(
        os_name, failure, this,
        [this](const services::VersionInfo &info) { handle_query_version_response(info); },
        [this](const services::Failure &failure) {
            if (failure.stage != services::Stage::Body && failure.stage != services::Stage::Records)
                MsgBox::error_box(this, failure.text);
        });
}

void MainWindow::handle_query_version_response(const services::VersionInfo &version)
{
    const services::VersionInfo *info = &version;
    if (internal_version >= info->internal_num || !info->release_note)
        return;

    // %1 version, %2 internal version number, %3 release notes.
    const QString text = tr("The current software version is not the latest version!\n"
                            "The latest version is V%1(Internal version number:%2)，\n"
                            "Update Details:\n"
                            "%3\n"
                            "Click to confirm and download......")
                             .arg(info->version_text, info->internal_text, *info->release_note);

    const auto answer =
        MsgBox::show_box(nullptr, QMessageBox::Information, tr("ZoduruRoze - Friendly Reminder:"), text,
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                         {{QMessageBox::Ok, tr("OK")}, {QMessageBox::Cancel, tr("Cancel")}});
    if (answer != QMessageBox::Ok)
        return;
#ifdef Q_OS_WIN
    UpdateDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
#else
    // Only an http/https address from the reply is opened; otherwise the web site.
    QUrl package_url;
    if (info->package_url)
        package_url = QUrl(*info->package_url);
    if (!is_browsable_url(package_url))
        package_url = QUrl(SiteLinks::website());
    open_in_browser(package_url);
#endif
}

// ---------------------------------------------------------------------------------------------
// Followed funds

void MainWindow::request_query_my_followed_funds()
{
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询我的基金失败.");
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = QStringLiteral("查询我的基金失败.");
    check.parse_prefix = QStringLiteral("解析我的基金数据异常:");
    check.envelope = net::Envelope::NoErrorKey;
    check.envelope_prefix = QStringLiteral("查询远程我关注的基金数据失败:");
    check.detail_key = QStringLiteral("message");
    check.payload_key = QString();
    net::call(
        net::Endpoint::get(QStringLiteral("/user/my_followed_funds"), {}, check, net::Auth::Token), this,
        [this](const net::ReplyResult &result) { handle_query_my_followed_funds_response(result); },
        [this](const net::ReplyResult &result) {
            // JSON that is not an object carries no failure message either: the refresh just ends.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                return;
            MsgBox::error_box(this, result.error);
        });
}

void MainWindow::handle_query_my_followed_funds_response(const net::ReplyResult &result)
{
    // A body of another shape ends the refresh without a message and without a change.
    const nlohmann::ordered_json &body = result.body;
    if (!body.is_object())
        return;
    const auto funds_it = body.find("funds");
    if (funds_it == body.end() || !funds_it->is_array())
        return;
    QList<FollowedFundsStore::Entry> funds;
    for (const auto &entry : *funds_it) {
        if (!entry.is_object())
            return;
        const std::optional<QString> code = json_read::text(entry, "fund_code");
        if (!code)
            return;
        const nlohmann::ordered_json *at = json_read::member(entry, "followed_at");
        funds.append({*code, at ? json_text(*at) : QString()});
    }

    if (!FollowedFundsStore::reconcile(TokenManager::instance().user_id(), funds))
        MsgBox::error_box(this, QStringLiteral("批量插入我关注的基金数据失败。"));
}
