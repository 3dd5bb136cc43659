/*
 * Hands every parsed request with its socket to the handler given at construction and reports it
 * as handled, so that the handler alone decides what is written.
 */
#include "http_endpoint.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

HttpEndpoint::HttpEndpoint(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), handler_(std::move(handler))
{
}

bool HttpEndpoint::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handler_(request, socket);
    return true;
}

void HttpEndpoint::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    // Not reached: handleRequest takes every request.
    socket->abort();
}
