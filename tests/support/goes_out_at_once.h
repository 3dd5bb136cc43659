#pragma once

// The last step of a replaced-load test: with the service answering again, `choose` makes the next
// choice, whose request must reach the service within a second (the hung requests it replaced were
// aborted, so none of them holds a connection). `requests` counts what the service has received.
// The caller returns when QTest::currentTestFailed() says this failed.

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <functional>

inline void check_goes_out_at_once(const std::function<int()> &requests, const std::function<void()> &choose)
{
    const int hung = requests();
    QElapsedTimer clock;
    clock.start();
    choose();
    QTRY_VERIFY_WITH_TIMEOUT(requests() > hung, 5000);
    const qint64 reached_ms = clock.elapsed();
    QVERIFY2(reached_ms < 1000,
             qPrintable(QStringLiteral("reached the service after %1 ms").arg(reached_ms)));
}
