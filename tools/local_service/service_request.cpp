#include "service_request.h"

QByteArray ServiceRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool ServiceRequest::has_header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ServiceRequest::query_value(const QString &name) const
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QString ServiceRequest::bearer_token() const
{
    const QByteArray value = header("Authorization").trimmed();
    const QByteArray scheme = "Bearer ";
    if (value.size() <= scheme.size() || !value.startsWith(scheme))
        return {};
    return QString::fromUtf8(value.mid(scheme.size()).trimmed());
}
