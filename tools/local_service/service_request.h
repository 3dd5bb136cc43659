#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the stand-in service received it. The tests read these back to check what
// the client sent; route handlers get the same record.
struct ServiceRequest
{
    QByteArray method;                            // "GET", "POST", ...
    QString path;                                 // decoded path, e.g. "/user/follow_fund/000001"
    QUrlQuery query;                              // query items as sent
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order
    QByteArray body;
    QString tail; // for prefix routes: the path after the prefix

    // Value of the first header with this name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool has_header(const QByteArray &name) const;
    // Fully decoded value of a query item; empty when absent.
    QString query_value(const QString &name) const;
    // The token of an "Authorization: Bearer <token>" header; empty when absent or another scheme.
    QString bearer_token() const;
};
