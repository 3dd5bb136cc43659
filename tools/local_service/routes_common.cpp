/*
 * Answers the version query and stores feedback. The version reply is assembled from ServiceState
 * fields on each request, so a change to them shows in the next reply. Feedback needs a signed-in
 * user, then a JSON object, then a text member "content", and is refused at the first of these
 * that fails.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "service_state.h"

using namespace reply_helpers;

namespace {

// GET /common/version?app_name=...&platform=...: VersionInfo, no envelope.
ServiceReply version(const ServiceRequest &request, ServiceState &state)
{
    // A URL set in the state wins. Otherwise the Host header supplies the address, port included,
    // so the package is fetched from where the client already connects.
    QString package_url = state.version_package_url;
    if (package_url.isEmpty()) {
        QString host = QString::fromLatin1(request.header("Host"));
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
        package_url = QStringLiteral("http://") + host + state.version_package_path;
    }
    json body = json::object();
    body["app_name"] = str(request.query_value(QStringLiteral("app_name")));
    body["platform"] = str(request.query_value(QStringLiteral("platform")));
    body["internal_num"] = state.version_internal_num;
    body["version"] = str(state.version_text);
    body["release_note"] = str(state.version_release_note);
    body["package_url"] = str(package_url);
    body["publish_date"] = "2026-05-26";
    return json_reply(200, body);
}

// POST /common/feedback: stored for the signed-in user (from the token only); 201 on success.
ServiceReply feedback(const ServiceRequest &request, ServiceState &state)
{
    const ServiceState::User *user = state.user_from_request(request);
    if (!user)
        return error_reply(401, QStringLiteral("Not authenticated"));
    json object;
    if (!parse_object(request.body, &object))
        return error_reply(400, QStringLiteral("Invalid request body"));
    // contains() goes first because operator[] on a non-const json object would insert a missing
    // member. An empty string passes.
    if (!object.contains("content") || !object["content"].is_string())
        return error_reply(422, QStringLiteral("content is required"));
    state.feedback.append({user->id, QString::fromUtf8(request.body)});
    json body = json::object();
    // Read after the append, so feedback added to an empty list gets id 1.
    body["id"] = state.feedback.size();
    body["user_id"] = user->id;
    body["content"] = object["content"];
    body["create_time"] = str(state.now_text());
    return json_reply(201, body);
}

} // namespace

void register_common_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/common/version"), version);
    table.add("POST", QStringLiteral("/common/feedback"), feedback);
}
