#include "service_reply.h"

ServiceReply ServiceReply::json(int status, const QByteArray &body)
{
    ServiceReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ServiceReply ServiceReply::not_found()
{
    return json(404, R"({"error":"Not Found","message":"no such path"})");
}
