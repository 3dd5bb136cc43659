#pragma once

#include "service_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the client sends to each path of the service: the method, the query items, the Content-Type
// and whether the request carries the user's token. The stand-in compares every request it receives
// with this table and notes each one that differs (LocalService::notes()).
enum class ExpectedAuth {
    None,            // no Authorization header
    Token,           // "Authorization: Bearer <token>"
    WhenOnlyFollowed // the token when the query item only_show_followed is "true", none otherwise
};

struct RequestExpectation
{
    QByteArray method;
    // Segments separated by "/"; "*" stands for any one segment, a last "**" for one or more.
    QString path;
    QStringList required_items; // query items the request must carry
    QStringList optional_items; // query items it may carry besides
    // The Content-Types the callers of this path send; an empty entry stands for none.
    QList<QByteArray> content_types;
    ExpectedAuth auth = ExpectedAuth::None;
    // When set, the row holds only for requests whose query item `when_item` has `when_value`.
    QString when_item;
    QString when_value;
};

// One caller's Content-Type on a path that several callers share with different headers: while a
// test pins it, requests to `path` (a pattern as in the table) whose query item `when_item` has
// `when_value` (every request of the path when `when_item` is empty) must carry exactly
// `content_type` (empty: none), whatever else the table lets the path's other callers send.
struct ContentTypePin
{
    QString path;
    QByteArray content_type;
    QString when_item;
    QString when_value;
};

// The table, one row per method and path (and query condition).
const QList<RequestExpectation> &request_expectations();

// The note of a request that differs from its row, as one readable line
// ("<METHOD> <path>: <difference>; <difference>"); empty when the request is as expected. A pin
// that applies to the request (the last one given, when several do) replaces the Content-Types of
// its row.
QString request_note(const ServiceRequest &request, const QList<ContentTypePin> &pins = {});
