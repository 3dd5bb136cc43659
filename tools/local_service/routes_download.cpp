#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "service_state.h"

using namespace reply_helpers;

namespace {

constexpr qint64 default_size = 3000;
constexpr qint64 largest_size = 64ll * 1024 * 1024;

// A fixed stand-in installer body: "MZ" and a repeating byte pattern. ?size=N sets its length.
QByteArray installer_bytes(const ServiceRequest &request)
{
    bool ok = false;
    qint64 size = request.query_value(QStringLiteral("size")).toLongLong(&ok);
    if (!ok || size < 0)
        size = default_size;
    size = qMin(size, largest_size);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xff);
    if (size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    return bytes;
}

ServiceReply installer(const QByteArray &bytes)
{
    ServiceReply reply;
    reply.body = bytes;
    reply.content_type = "application/octet-stream";
    reply.extra_headers.append(
        qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"installer.exe\"")));
    return reply;
}

} // namespace

// The installer downloads the version reply points at, with the broken variants the updater
// must survive.
void register_download_routes(RouteTable &table)
{
    // Complete, with Content-Length.
    table.add(
        "GET", QStringLiteral("/download/installer.exe"),
        [](const ServiceRequest &request, ServiceState &) { return installer(installer_bytes(request)); });
    // No Content-Length: the body ends when the connection closes.
    table.add("GET", QStringLiteral("/download/installer_no_length.exe"),
              [](const ServiceRequest &request, ServiceState &) {
                  ServiceReply reply = installer(installer_bytes(request));
                  reply.framing = ServiceReply::Framing::NoLength;
                  return reply;
              });
    // An error status with a body (and its Content-Length).
    table.add(
        "GET", QStringLiteral("/download/installer_error.exe"), [](const ServiceRequest &, ServiceState &) {
            return error_reply(500, QStringLiteral("安装包暂不可用"), QStringLiteral("package unavailable"));
        });
    // Announces the whole length, sends half of it and closes the connection.
    table.add("GET", QStringLiteral("/download/installer_truncated.exe"),
              [](const ServiceRequest &request, ServiceState &) {
                  const QByteArray bytes = installer_bytes(request);
                  ServiceReply reply = installer(bytes.left(bytes.size() / 2));
                  reply.framing = ServiceReply::Framing::Truncated;
                  reply.announced_length = bytes.size();
                  return reply;
              });
}
