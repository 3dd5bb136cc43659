// The page's box of changes of unknown outcome (tell_unknown_outcome): one open on a page at a time;
// the texts told while it is up come together in one box after it has been answered, and a text
// open or waiting is not told twice.
#include "components/followed_funds_settle.h"
#include "components/msg_box.h"
#include "components/user_session.h"

#include "event_turns.h"

#include <QTest>
#include <QWidget>

class TestUnknownOutcomeBox : public QObject
{
    Q_OBJECT

private slots:
    void texts_told_while_up_come_after_it_data()
    {
        QTest::addColumn<QStringList>("told_while_up");
        QTest::addColumn<QStringList>("texts"); // the boxes, in their order
        QTest::newRow("nothing more") << QStringList() << QStringList{"a"};
        QTest::newRow("two others") << QStringList{"b", "c"} << QStringList{"a", "b\nc"};
        QTest::newRow("the one up again") << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("one again, with another") << QStringList{"b", "a", "b"} << QStringList{"a", "b"};
    }
    void texts_told_while_up_come_after_it()
    {
        QFETCH(QStringList, told_while_up);
        QFETCH(QStringList, texts);
        MsgBox::Recorder boxes;
        boxes.hold(true);
        QWidget page;
        page.show();
        tell_unknown_outcome(&page, QStringLiteral("a"));
        QTRY_VERIFY(boxes.up());
        QCOMPARE(boxes.texts(), QStringList{"a"});
        for (const QString &text : told_while_up)
            tell_unknown_outcome(&page, text);
        // Nothing comes over the box up, whatever turns of the event loop go by.
        QVERIFY(queued_work_done());
        QCOMPARE(boxes.count(), 1);
        boxes.hold(false); // the boxes after it are answered as they come
        QVERIFY(boxes.answer_up(QMessageBox::Ok));
        QTRY_COMPARE(boxes.texts(), texts);
        QTRY_VERIFY(!MsgBox::waiting());
        QCOMPARE(boxes.texts(), texts);
        for (const MsgBox::Shown &shown : boxes.shown()) {
            QCOMPARE(shown.title, QStringLiteral("警告:"));
            QCOMPARE(shown.icon, QMessageBox::Warning);
            QCOMPARE(shown.parent, &page);
        }
    }

    // A log out ends the texts of the user who left: the box of that user no longer holds the
    // next user's back.
    void a_new_session_is_told_at_once()
    {
        MsgBox::Recorder boxes;
        boxes.hold(true);
        QObject owner;
        UserSession::begin(&owner);
        QWidget page;
        page.show();
        tell_unknown_outcome(&page, QStringLiteral("before"));
        QTRY_VERIFY(boxes.up());
        UserSession::begin(&owner); // log out, and the next sign-in
        boxes.hold(false);
        QVERIFY(boxes.answer_up(QMessageBox::Ok));
        tell_unknown_outcome(&page, QStringLiteral("after"));
        QTRY_COMPARE(boxes.texts(), (QStringList{"before", "after"}));
    }
};

QTEST_MAIN(TestUnknownOutcomeBox)
#include "tst_unknown_outcome_box.moc"
