#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What the stand-in service sends back for one request.
struct ServiceReply
{
    // How the body is framed on the wire.
    enum class Framing {
        ContentLength, // normal: Content-Length announces the body
        NoLength,      // no Content-Length; the connection is closed after the body
        Truncated,     // Content-Length says announced_length, fewer bytes follow, then close
    };

    int status = 200;
    QByteArray body;
    QByteArray content_type = "application/json";
    QList<QPair<QByteArray, QByteArray>> extra_headers;
    Framing framing = Framing::ContentLength;
    qint64 announced_length = 0; // Truncated only

    static ServiceReply json(int status, const QByteArray &body);
    static ServiceReply not_found();
};
