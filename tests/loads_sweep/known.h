#pragma once

// The faults of the program the sweep finds today, each with the check it fails and why: a case
// of one of these expects that check to fail (QEXPECT_FAIL) and stops there. An entry goes once
// its pages are mended (the case then passes its check, and the expected failure is reported as
// an unexpected pass).

#include "sweep.h"

#include <QList>
#include <QString>

namespace sweep {

struct KnownFault
{
    QString screens; // a screen, or every screen that begins with it where it ends with "/"
    QString route;   // empty: every route of those screens
    Known known;
    QStringList but = {}; // routes of those screens it is not a fault of
};

inline QList<KnownFault> known_faults_of_the_program()
{
    return {
        // Turned away from 累计收益率走势, the user is on 单位净值走势, whose own download of the same
        // route fails in view and brings its box there.
        {QStringLiteral("detail/累计收益率走势"),
         QStringLiteral("/fund/open_fund_history_net_value"),
         {Step::NoBoxOver,
          "turned away from 累计收益率走势 the user is on 单位净值走势, which downloads the same days: its "
          "own failure, in view, brings its box (\"查询基金净值请求失败.\") over the page the sweep "
          "counts as another",
          {},
          true}},
    };
}

// `rows` with the known faults of their screens.
inline QList<Row> with_known(QList<Row> rows)
{
    const QList<KnownFault> faults = known_faults_of_the_program();
    for (Row &row : rows) {
        for (const KnownFault &fault : faults) {
            const bool screen = fault.screens.endsWith(QLatin1Char('/'))
                                    ? row.screen.startsWith(fault.screens)
                                    : row.screen == fault.screens;
            if (screen && (fault.route.isEmpty() || fault.route == row.route) &&
                !fault.but.contains(row.route))
                row.known << fault.known;
        }
    }
    return rows;
}

} // namespace sweep
