// The sweep over the read paths of the other tabs of the detail window (see sweep.h).
#include "rows_detail.h"

class TestDetailTabLoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        program_ = std::make_unique<sweep::Program>();
        QVERIFY(program_->ready());
    }
    void cleanupTestCase() { program_.reset(); }

    void route_fails_then_recovers_data() { sweep::add_cases(rows_); }
    void route_fails_then_recovers()
    {
        QFETCH(int, row);
        QFETCH(int, fault);
        QFETCH(bool, behind);
        sweep::run_case(*program_, rows_.at(row), sweep::Fault(fault), behind);
    }

private:
    const QList<sweep::Row> rows_ = sweep::detail_tab_rows();
    std::unique_ptr<sweep::Program> program_;
};

QTEST_MAIN(TestDetailTabLoads)
#include "tst_detail_tabs.moc"
