#include "request_generation.h"

#include <QVariant>

namespace {
constexpr const char generation_property[] = "tamrel_request_generation";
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
    bool ok = false;
    const int value = object->property(generation_property).toInt(&ok);
    return ok ? value : -1;
}
