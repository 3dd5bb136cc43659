// The main window's service calls: the version check with its update prompt and the followed-funds
// refresh after sign-in.
#include "main_window.h"

#include "followed_funds_store.h"

#include "common/browser.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/site_links.h"
#include "common/token_manager.h"
#include "components/simple_message_box.h"
#include "updater/update_dialog.h"

#include <QNetworkReply>
#include <QUrl>

#include <nlohmann/json.hpp>

// ---------------------------------------------------------------------------------------------
// Version check

void MainWindow::request_query_version(const QString &os_name)
{
    const QUrl url =
        net::service_url(QStringLiteral("/common/version"),
                         net::make_query({{QStringLiteral("app_name"), QStringLiteral("zodururoze")},
                                          {QStringLiteral("platform"), os_name}}));
    QNetworkReply *reply = net::send(this, "GET", net::build_request(url, net::Auth::None));
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { handle_query_version_response(reply); });
}

void MainWindow::handle_query_version_response(QNetworkReply *reply)
{
    // The reply goes together with its own network access manager.
    if (reply->manager())
        reply->manager()->deleteLater();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200) {
        MsgBox::error_box(this, tr("Check version - data request failed") + QStringLiteral(":") + reply->errorString());
        return;
    }

    const QByteArray raw = reply->readAll();
    const nlohmann::ordered_json info = nlohmann::ordered_json::parse(raw.constData(), raw.constData() + raw.size(),
                                                                      nullptr, false);
    if (info.is_discarded() || !info.is_object())
        return;

    long long internal_num = 0;
    const auto num_it = info.find("internal_num");
    if (num_it != info.end() && !num_it->is_null() && !net::json_int(*num_it, internal_num))
        return;
    if (internal_version >= internal_num)
        return;

    const auto note_it = info.find("release_note");
    if (note_it == info.end() || !note_it->is_string())
        return;
    QString release_note = QString::fromStdString(note_it->get<std::string>());
    release_note.replace(QStringLiteral(";"), QStringLiteral("\n"));
    release_note.replace(QStringLiteral("；"), QStringLiteral("\n"));

    const QString version_text = json_text(info, "version");
    const QString internal_text = num_it == info.end() ? QStringLiteral("None") : json_text(*num_it);
    const QString text = tr("The current software version is not the latest version") + QStringLiteral("!\n")
        + tr("The latest version is") + QStringLiteral(" V") + version_text + QStringLiteral("(")
        + tr("Internal version number") + QStringLiteral(":") + internal_text + QStringLiteral(")，\n")
        + tr("Update Details") + QStringLiteral(":\n") + release_note + QStringLiteral("\n")
        + tr("Click to confirm and download") + QStringLiteral("......");

    const auto answer = MsgBox::show_box(nullptr, QMessageBox::Information,
                                         tr("ZoduruRoze - Friendly Reminder") + QStringLiteral(":"), text,
                                         QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
#ifdef Q_OS_WIN
    UpdateDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
#else
    // Only an http/https address from the reply is opened; otherwise the web site.
    QUrl package_url;
    const auto url_it = info.find("package_url");
    if (url_it != info.end() && url_it->is_string())
        package_url = QUrl(QString::fromStdString(url_it->get<std::string>()));
    if (!is_browsable_url(package_url))
        package_url = QUrl(SiteLinks::website());
    open_in_browser(package_url);
#endif
}

// ---------------------------------------------------------------------------------------------
// Followed funds

void MainWindow::request_query_my_followed_funds()
{
    QNetworkReply *reply = net::send(
        this, "GET",
        net::build_request(net::service_url(QStringLiteral("/user/my_followed_funds")), net::Auth::Token));
    connect(reply, &QNetworkReply::finished, this,
            [this, reply]() { handle_query_my_followed_funds_response(reply); });
}

void MainWindow::handle_query_my_followed_funds_response(QNetworkReply *reply)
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
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_key = QString();
    check.release_manager = true;
    const net::ReplyResult result = net::check_reply(reply, check);
    if (!result) {
        // JSON that is not an object carries no failure message either: the refresh just ends.
        if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
            return;
        MsgBox::error_box(this, result.error);
        return;
    }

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
        const auto code_it = entry.find("fund_code");
        if (code_it == entry.end() || !code_it->is_string())
            return;
        QString followed_at;
        const auto at_it = entry.find("followed_at");
        if (at_it != entry.end() && !at_it->is_null())
            followed_at = at_it->is_string() ? QString::fromStdString(at_it->get<std::string>()) : json_text(*at_it);
        funds.append({QString::fromStdString(code_it->get<std::string>()), followed_at});
    }

    if (!FollowedFundsStore::reconcile(TokenManager::instance().user_id(), funds))
        MsgBox::error_box(this, QStringLiteral("批量插入我关注的基金数据失败。"));
}
