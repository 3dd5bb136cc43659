#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

// A request body for HttpClient: nothing, a JSON object (written compactly), text (its UTF-8
// bytes) or raw bytes. A JSON value of any other kind (array, number, ...) is unsupported:
// is_valid() is false and error() reads "Unsupported data type: " and the kind.
class HttpBody
{
public:
    HttpBody() = default;                           // no body: empty bytes
    HttpBody(const nlohmann::ordered_json &object); // null -> empty; object -> compact JSON
    HttpBody(const QString &text);
    HttpBody(const QByteArray &bytes);
    HttpBody(const char *text) = delete; // say which kind is meant

    bool is_valid() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QString error_;
};
