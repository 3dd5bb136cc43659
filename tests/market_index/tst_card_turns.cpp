// Cards built a few a turn: a queue held by its page builds nothing in its turns while every other
// queue goes on, a section asked for now is built at once even while held, and a release goes on
// where the queue stopped, in its order.
#include "market_index/card_turns.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// Queues `count` cards of `section` on `turns`; each notes its name in `built` as it is built.
void queue_cards(CardTurns &turns, int section, int count, QStringList &built)
{
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1.%2").arg(section).arg(i);
        turns.queue(section, [&built, name] { built.append(name); });
    }
}

} // namespace

class TestCardTurns : public QObject
{
    Q_OBJECT

private slots:
    // Two pages' queues: the one held builds nothing while the other builds all its cards; a
    // section asked for now is built though the queue is held; released, it builds the rest in
    // the order they were queued and says once that all are built.
    void a_held_queue_holds_only_itself()
    {
        QObject owner;
        QStringList held_built;
        QStringList other_built;
        CardTurns held(2, 2, &owner);
        CardTurns other(2, 2, &owner);
        queue_cards(held, 0, 4, held_built);
        queue_cards(held, 1, 4, held_built);
        queue_cards(other, 0, 4, other_built);
        queue_cards(other, 1, 4, other_built);
        QSignalSpy held_done(&held, &CardTurns::all_cards_built);
        QSignalSpy other_done(&other, &CardTurns::all_cards_built);
        held.start();
        other.start();
        held.hold();

        QTRY_COMPARE(other_done.count(), 1);
        QCOMPARE(other_built.size(), 8);
        QVERIFY(other.all_built());
        QVERIFY(held_built.isEmpty());
        QVERIFY(!held.section_built(0));

        held.build_now(1);
        QCOMPARE(held_built, (QStringList{"1.0", "1.1", "1.2", "1.3"}));
        QVERIFY(held.section_built(1));
        QVERIFY(!held.all_built());

        held.release();
        QTRY_COMPARE(held_done.count(), 1);
        QCOMPARE(held_built, (QStringList{"1.0", "1.1", "1.2", "1.3", "0.0", "0.1", "0.2", "0.3"}));
        QVERIFY(held.all_built());
        QCOMPARE(other_done.count(), 1);
    }

    // A reply kept for a section whose cards wait is shown once they are built, also when the
    // queue was held meanwhile.
    void kept_fill_waits_for_its_section()
    {
        QObject owner;
        QStringList built;
        CardTurns turns(1, 1, &owner);
        queue_cards(turns, 0, 3, built);
        turns.start();
        turns.hold();
        QStringList filled;
        turns.when_built(0, [&] { filled.append(QString::number(built.size())); });
        QVERIFY(filled.isEmpty());
        turns.release();
        QTRY_COMPARE(filled, QStringList{"3"});
        turns.when_built(0, [&] { filled.append(QStringLiteral("now")); });
        QCOMPARE(filled, (QStringList{"3", "now"}));
    }
};

QTEST_GUILESS_MAIN(TestCardTurns)
#include "tst_card_turns.moc"
