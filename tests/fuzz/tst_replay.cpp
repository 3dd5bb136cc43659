/*
 * Runs stored fuzz inputs as a data-driven Qt test. The table in entries() pairs a name with a
 * function, and replay_data() walks the directories of that name and makes one test row per file,
 * holding the pair's index and the file's path. replay() then reads that file and passes its bytes
 * to the function at that index. The table is built once and never changed, so an index stored by
 * the first slot still means the same function in the second.
 */
#include "fuzz_entries.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>

#include <functional>

// Every seed input and every crash input found by fuzzing, run once through its entry point
// without the fuzzing engine: a reader that crashes again on a known input fails here.
class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

namespace {

using Entry = std::function<int(const uint8_t *, size_t)>;

// The name in each pair is also the directory name looked up under corpus and crashes, so the two
// have to be spelled alike. A new entry point needs a line here, or its stored inputs are never
// read.
const QList<QPair<QString, Entry>> &entries()
{
    static const QList<QPair<QString, Entry>> list = {
        {QStringLiteral("reply_check"), fuzz::reply_check},
        {QStringLiteral("sync_rows"), fuzz::sync_rows},
        {QStringLiteral("fund_history"), fuzz::fund_history},
        {QStringLiteral("fund_detail_info"), fuzz::fund_detail_info},
        {QStringLiteral("market_stats"), fuzz::market_stats},
        {QStringLiteral("followed_funds"), fuzz::followed_funds},
        {QStringLiteral("fund_archive"), fuzz::fund_archive},
        {QStringLiteral("fund_map"), fuzz::fund_map},
        {QStringLiteral("updates"), fuzz::updates},
        {QStringLiteral("market"), fuzz::market},
        {QStringLiteral("fund_lists"), fuzz::fund_lists},
        {QStringLiteral("holdings"), fuzz::holdings},
        {QStringLiteral("directory"), fuzz::directory},
        {QStringLiteral("ledger"), fuzz::ledger},
        {QStringLiteral("account"), fuzz::account},
    };
    return list;
}

} // namespace

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("path");
    const QDir root(QStringLiteral(TAMREL_FUZZ_DIR));
    for (int i = 0; i < entries().size(); ++i) {
        const QString name = entries().at(i).first;
        int inputs = 0;
        for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("crashes")}) {
            const QDir dir(root.filePath(kind + QLatin1Char('/') + name));
            // A directory that does not exist gives an empty list, so an entry point without crash
            // inputs needs no crashes directory. Sorting by name keeps the order of the rows
            // stable between runs.
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
                // QDir::Files leaves out hidden files, but a leading dot does not hide a file on
                // Windows. Skipping such names here keeps a placeholder file from being replayed,
                // or counted as an input, on either platform.
                if (file.startsWith(QLatin1Char('.')))
                    continue;
                QTest::newRow(qPrintable(name + QLatin1Char('/') + kind + QLatin1Char('/') + file))
                    << i << dir.filePath(file);
                ++inputs;
            }
        }
        // A target without a single seed is a target nobody replays.
        if (inputs == 0)
            QTest::newRow(qPrintable(name + QStringLiteral("/no inputs"))) << i << QString();
    }
}

void TestFuzzReplay::replay()
{
    QFETCH(int, entry);
    QFETCH(QString, path);
    // Only the "/no inputs" row carries an empty path, so a target without seeds fails here under
    // its own name instead of going unnoticed.
    QVERIFY2(!path.isEmpty(), "the target has no seed inputs");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // An empty file is replayed as well: the size is 0 while constData() still gives a valid
    // pointer.
    QCOMPARE(entries().at(entry).second(reinterpret_cast<const uint8_t *>(input.constData()),
                                        size_t(input.size())),
             0);
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_replay.moc"
