// What became of something the user did, told as its box comes where the user is (BoxPlace,
// Kind::Outcome): a note sent from 意见反馈 whose dialog the user closed, answered while the main
// window is minimised or hidden to the tray, is told over the main window once it is back on
// screen, never on an empty desktop.
#include "main_window_harness.h"

#include "common/service_client.h"
#include "main_interface/feedback.h"

#include "local_service_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

const QString sent =
    QStringLiteral("Your feedback has been sent; closing the window does not withdraw it. Its "
                   "outcome will be shown when it comes.");
const QString thanks = QStringLiteral("Thank you for your feedback. We will take your comments seriously and "
                                      "respond accordingly. Thanks again!");

bool settled()
{
    return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty();
}

// What the program has already asked of the event loop has run.
bool caught_up()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, 5000);
}

} // namespace

class TestOutcomeBoxes : public QObject
{
    Q_OBJECT

private slots:
    void a_notes_outcome_waits_while_the_main_window_is_away_data()
    {
        QTest::addColumn<bool>("minimised"); // else hidden to the tray
        QTest::newRow("minimised") << true;
        QTest::newRow("tray") << false;
    }
    void a_notes_outcome_waits_while_the_main_window_is_away()
    {
        QFETCH(bool, minimised);
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const LocalServiceFixture::User user = service.add_signed_in_user();
        MainWindowHarness h;
        h.sign_in(user);
        h.boxes.answer(QMessageBox::No); // the empty local archive's question
        h.window->show_main_window();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        QTRY_VERIFY(!MsgBox::waiting() && settled());
        h.boxes.clear();
        MainWindow &w = *h.window;

        // The user sends a note from the Help menu; the service is slow to answer.
        const QString path = QStringLiteral("/common/feedback");
        service->set_delay(path, 800);
        w.act_feedback->trigger();
        QPointer<FeedbackDialog> dialog;
        QTRY_VERIFY((dialog = w.findChild<FeedbackDialog *>()) && dialog->isVisible());
        QTest::keyClicks(dialog->edit_content, QStringLiteral("The chart is slow"));
        QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
        QVERIFY(service.wait_for_requests(1, 5000, path));

        // The user closes the dialog (it says the note is on its way) and puts the window away.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_COMPARE(h.boxes.texts(), QStringList{sent});
        QTRY_VERIFY(!MsgBox::waiting());
        if (minimised)
            w.showMinimized();
        else
            w.close();

        // The answer comes and is handled: no box on the empty desktop.
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<QObject *>(QStringLiteral("feedback_watch")), 10000);
        QVERIFY(caught_up());
        QTRY_VERIFY(!MsgBox::waiting());
        QCOMPARE(h.boxes.texts(), QStringList{sent});

        // Back on screen: the thanks come over the main window.
        bool on_screen_then = false;
        h.boxes.on_box(
            [&w, &on_screen_then](QMessageBox &) { on_screen_then = w.isVisible() && !w.isMinimized(); });
        h.boxes.answer(QMessageBox::No); // the empty archive's question, asked again as it shows
        if (minimised)
            w.showNormal();
        else
            w.show_main_window();
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.texts().contains(thanks), 10000);
        QTRY_VERIFY(!MsgBox::waiting());
        QVERIFY(on_screen_then);
        QCOMPARE(h.boxes.texts().count(thanks), 1);
        for (const MsgBox::Shown &box : h.boxes.shown()) {
            if (box.text == thanks)
                QCOMPARE(box.parent, static_cast<QWidget *>(&w));
        }
        QCOMPARE(h.boxes.lost_texts(), QStringList());
        QCOMPARE(service->request_count(path), 1);
    }
};

QTEST_MAIN(TestOutcomeBoxes)
#include "tst_outcome_boxes.moc"
