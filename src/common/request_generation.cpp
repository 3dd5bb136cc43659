/*
 * Numbers a page's requests and carries the number on the reply as a dynamic property, so a
 * handler can recognise a superseded one.
 */
#include "request_generation.h"

#include "common/service_client.h"

#include <QNetworkReply>
#include <QVariant>

namespace {
constexpr const char generation_property[] = "tamrel_request_generation";
}

int RequestGeneration::supersede(const QPointer<QNetworkReply> &load, const QNetworkReply *keep)
{
    const int generation = next();
    // Held apart: a handler of the aborted request may store a new one in `load`.
    if (QNetworkReply *replaced = load.data(); replaced && replaced != keep && !replaced->isFinished())
        replaced->abort();
    // Not current(): a handler run by the abort may have called next() again.
    return generation;
}

int RequestGeneration::supersede_calls(QObject *context)
{
    const int generation = next();
    net::abort_calls(context);
    return generation;
}

void RequestGeneration::tag(QObject *object, int generation)
{
    if (object)
        object->setProperty(generation_property, generation);
}

int RequestGeneration::of(const QObject *object)
{
    if (!object)
        return -1;
    // An unset property converts to 0, which would match current() before the first next(); `ok`
    // tells the two apart.
    bool ok = false;
    const int value = object->property(generation_property).toInt(&ok);
    return ok ? value : -1;
}
