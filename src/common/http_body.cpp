/*
 * Converts each input to bytes at construction; an unsupported JSON kind leaves only error text,
 * which HttpClient checks before sending.
 */
#include "http_body.h"

#include <nlohmann/json.hpp>

HttpBody::HttpBody(const nlohmann::ordered_json &object)
{
    // Both members stay empty, so null still counts as valid.
    if (object.is_null())
        return;
    if (!object.is_object()) {
        error_ = QStringLiteral("Unsupported data type: ") + QString::fromLatin1(object.type_name());
        return;
    }
    // Invalid UTF-8 inside text values is replaced rather than thrown on.
    const std::string text = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    bytes_ = QByteArray::fromStdString(text);
}

// Text gets no JSON quoting: abc becomes three bytes.
HttpBody::HttpBody(const QString &text) : bytes_(text.toUtf8()) {}

HttpBody::HttpBody(const QByteArray &bytes) : bytes_(bytes) {}
