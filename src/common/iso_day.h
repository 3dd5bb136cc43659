#pragma once

#include <QDate>
#include <QStringView>

// The day QDate::fromString(text, "yyyy-MM-dd") reads, read directly when the text is ten ASCII
// characters "dddd-dd-dd" (the usual form: Qt's format parser costs a few microseconds a call,
// which long histories feel). An invalid QDate when the text names no day.
QDate parse_iso_day(QStringView text);
