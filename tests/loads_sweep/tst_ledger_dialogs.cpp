// The sweep over the read paths of the dialogs the ledger page opens (see sweep.h).
#include "rows_ledger.h"

class TestLedgerDialogLoads : public QObject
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
    const QList<sweep::Row> rows_ = sweep::ledger_dialog_rows();
    std::unique_ptr<sweep::Program> program_;
};

QTEST_MAIN(TestLedgerDialogLoads)
#include "tst_ledger_dialogs.moc"
