#pragma once

#include <QByteArray>

// An answer the tests impose on one path, in place of (or on top of) the normal route.
struct ServiceFault
{
    int status = 0; // > 0: answer with this status and body instead of the route
    QByteArray body;
    QByteArray content_type = "application/json";
    int delay_ms = 0;       // wait this long before answering (with the route or the status above)
    bool no_answer = false; // keep the connection open and never answer
    bool drop = false;      // close the connection without answering
    int times = -1;         // how many requests it applies to; -1 = until cleared
};
