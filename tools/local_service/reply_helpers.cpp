#include "reply_helpers.h"

#include "sample_data.h"
#include "service_request.h"
#include "service_state.h"

namespace reply_helpers {

ServiceReply json_reply(int status, const json &body)
{
    return ServiceReply::json(status, QByteArray::fromStdString(body.dump()));
}

ServiceReply api_reply(const json &data, int code, const QString &message)
{
    json body = json::object();
    body["code"] = code;
    body["message"] = str(message);
    body["data"] = data;
    return json_reply(200, body);
}

ServiceReply account_reply(const QString &code, const QString &msg, const json &result)
{
    json body = json::object();
    body["code"] = str(code);
    body["msg"] = str(msg);
    body["result"] = result;
    return json_reply(200, body);
}

ServiceReply error_reply(int status, const QString &error, const QString &message)
{
    json body = json::object();
    body["error"] = str(error);
    if (!message.isEmpty())
        body["message"] = str(message);
    return json_reply(status, body);
}

bool parse_object(const QByteArray &body, json *out)
{
    json parsed = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        *out = json::object();
        return false;
    }
    *out = std::move(parsed);
    return true;
}

QString text_member(const json &object, const char *key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

ServiceReply refused(int code, const QString &message)
{
    return api_reply(nullptr, code, message);
}

ServiceReply not_signed_in()
{
    json body = json::object();
    body["code"] = 401;
    body["message"] = "登录已失效，请重新登录";
    body["data"] = nullptr;
    return json_reply(401, body);
}

int id_of(const QString &segment)
{
    bool ok = false;
    const int id = segment.toInt(&ok);
    return ok && id > 0 ? id : 0;
}

int fund_index(const ServiceRequest &request, ServiceState &state, QString *error)
{
    const QString code = request.query_value(QStringLiteral("fund_code"));
    if (code.isEmpty()) {
        *error = QStringLiteral("缺少参数: fund_code");
        return -1;
    }
    const int index = state.data().index_of(code);
    if (index < 0)
        *error = QStringLiteral("未找到基金: ") + code;
    return index;
}

} // namespace reply_helpers
