#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

// An answer the tests impose on one path, in place of (or on top of) the normal route.
// A path that ends with "*" names every path that begins with what comes before the "*"
// ("/stock_index/*"); an exact path wins over such a prefix, and a longer prefix over a shorter.
struct ServiceFault
{
    int status = 0; // > 0: answer with this status and body instead of the route
    QByteArray body;
    QByteArray content_type = "application/json";
    int delay_ms = 0; // wait this long before answering (with the route or the status above)
    // With delay_ms: run the route only when the answer goes out, as a service that is slow to
    // store a change (else it runs at once and only the answer waits).
    bool route_after_delay = false;
    bool no_answer = false; // keep the connection open and never answer
    bool drop = false;      // close the connection without answering
    // > 0: write the answer's status line and headers at once, then its body trickle_bytes at a
    // time, one piece every trickle_ms, as a link that keeps a reply alive without ever finishing
    // it in good time.
    int trickle_ms = 0;
    int trickle_bytes = 1;
    // > 0: write the answer's status line and headers at once, then its body at this many bytes a
    // second (never faster than the client takes it), as a slow link that keeps delivering.
    int pace_bytes_per_second = 0;
    // > 0: answer 200 with a JSON body of this many bytes ({"code":200,"data":"xx…x"}), made as it
    // is written and never held whole, as fast as the client takes it (or paced, above).
    qint64 stream_bytes = 0;
    // With pace_bytes_per_second or stream_bytes: the body goes without a Content-Length, and the
    // connection closes after it.
    bool no_length = false;
    // Run the route (a change is stored), then close the connection before the status line.
    bool drop_after_route = false;
    // Run the route (a change is stored), then send the status line, the headers (announcing the
    // whole length) and the first half of the body, and close the connection.
    bool cut_after_half_body = false;
    // With delay_ms and route_after_delay: the route runs when the delay is over even where the
    // client has given up meanwhile, as a real service goes on with a change it has begun.
    bool route_when_gone = false;
    // Answer with the normal route, then give the rows of its body values of the wrong type
    // (reply_helpers::with_wrong_types describes the rewrite).
    bool wrong_types = false;
    // Answer with the normal route, then change its rows as a real service sometimes sends them
    // (reply_helpers::with_row_edits): these members removed, set to null, or set to the given
    // JSON text ("\"--\"", "{}", "[1]", "\"\""). only_row >= 0 changes that row alone (counted
    // from 0 over every list of the body, in order); -1 changes every row.
    QStringList drop_keys;
    QStringList null_keys;
    QList<QPair<QString, QByteArray>> set_values;
    int only_row = -1;
    int times = -1; // how many requests it applies to; -1 = until cleared
    // Not empty: it applies only to requests of this method ("PUT"), so a path that is also read
    // (a group's detail and its rename) keeps answering its reads.
    QByteArray method;
};
