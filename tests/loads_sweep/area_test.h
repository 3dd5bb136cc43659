#pragma once

// The one test of every area of the sweep (sweep.h): an executable per area, so that they run side
// by side, each with the rows of its area. An area's file is its rows and SWEEP_AREA:
//
//   #include "rows_lists.h"
//   SWEEP_AREA(sweep::list_rows)
//   #include "moc_area_test.cpp"

#include "known.h"
#include "rows_all.h"
#include "sweep.h"

#include <QObject>
#include <QTest>

#include <memory>

namespace sweep {

class AreaLoads : public QObject
{
    Q_OBJECT

public:
    explicit AreaLoads(QList<Row> (*rows)()) : rows_(with_known(rows())) {}

private slots:
    void initTestCase()
    {
        program_ = std::make_unique<Program>();
        QVERIFY(program_->ready());
    }
    void cleanupTestCase() { program_.reset(); }

    // The cases come from the screens: what each sends (add_cases).
    void route_fails_then_recovers_data() { add_cases(*program_, rows_, all_rows()); }
    void route_fails_then_recovers()
    {
        QFETCH(int, row);
        QFETCH(int, fault);
        QFETCH(bool, behind);
        QFETCH(QString, problem);
        QFETCH(int, again);
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem));
        if (Again(again) != Again::First)
            run_reload_case(*program_, rows_.at(row), Fault(fault), Again(again));
        else
            run_case(*program_, rows_.at(row), Fault(fault), behind);
    }

private:
    const QList<Row> rows_;
    std::unique_ptr<Program> program_;
};

} // namespace sweep

// The test of the area whose rows `rows` (a function) gives.
#define SWEEP_AREA(rows)                                                                                     \
    class Area : public sweep::AreaLoads                                                                     \
    {                                                                                                        \
    public:                                                                                                  \
        Area() : sweep::AreaLoads(rows) {}                                                                   \
    };                                                                                                       \
    QTEST_MAIN(Area)
