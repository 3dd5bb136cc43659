#include "components/simple_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// The program's boxes on screen now.
QList<QMessageBox *> boxes_up()
{
    QList<QMessageBox *> up;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            up << box;
    }
    return up;
}

QMessageBox *box_up(const QString &title)
{
    for (QMessageBox *box : boxes_up()) {
        if (box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void kinds_give_icons_data()
    {
        QTest::addColumn<int>("which"); // 0: text kind, 1: enum kind, 2: no kind
        QTest::addColumn<QString>("text_kind");
        QTest::addColumn<int>("enum_kind");
        QTest::addColumn<int>("icon");
        QTest::newRow("critical text") << 0 << "critical" << 0 << int(QMessageBox::Critical);
        QTest::newRow("Critical text is information")
            << 0 << "Critical" << 0 << int(QMessageBox::Information);
        QTest::newRow("warning text") << 0 << "warning" << 0 << int(QMessageBox::Warning);
        QTest::newRow("question text") << 0 << "question" << 0 << int(QMessageBox::Question);
        QTest::newRow("empty text") << 0 << "" << 0 << int(QMessageBox::Information);
        QTest::newRow("enum critical") << 1 << "" << int(MsgBoxType::Critical) << int(QMessageBox::Critical);
        QTest::newRow("enum warning") << 1 << "" << int(MsgBoxType::Warning) << int(QMessageBox::Warning);
        QTest::newRow("enum question") << 1 << "" << int(MsgBoxType::Question) << int(QMessageBox::Question);
        QTest::newRow("enum information")
            << 1 << "" << int(MsgBoxType::Information) << int(QMessageBox::Information);
        QTest::newRow("no kind") << 2 << "" << 0 << int(QMessageBox::NoIcon);
    }

    void kinds_give_icons()
    {
        QFETCH(int, which);
        QFETCH(QString, text_kind);
        QFETCH(int, enum_kind);
        QFETCH(int, icon);
        MsgBox::Recorder recorder;
        if (which == 0)
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", text_kind);
        else if (which == 1)
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", static_cast<MsgBoxType>(enum_kind));
        else
            MsgBox::simple_message_box(nullptr, "T", "<b>msg</b>", std::nullopt);
        QCOMPARE(recorder.count(), 1);
        const MsgBox::Shown &shown = recorder.shown().first();
        QCOMPARE(int(shown.icon), icon);
        QCOMPARE(shown.title, QStringLiteral("T"));
        QCOMPARE(shown.text, QStringLiteral("<b>msg</b>"));
        QCOMPARE(shown.button_texts, QStringList{QStringLiteral("确定")});
    }

    void shorthands()
    {
        MsgBox::Recorder recorder;
        QWidget parent;
        MsgBox::error_box(nullptr, "e");
        MsgBox::warning_box(&parent, "w");
        MsgBox::information_box(nullptr, "i");
        QCOMPARE(recorder.titles(), (QStringList{"错误:", "警告:", "提示:"}));
        QCOMPARE(recorder.texts(), (QStringList{"e", "w", "i"}));
        QCOMPARE(recorder.shown().at(0).icon, QMessageBox::Critical);
        QCOMPARE(recorder.shown().at(1).icon, QMessageBox::Warning);
        QCOMPARE(recorder.shown().at(1).parent, &parent);
        QCOMPARE(recorder.shown().at(2).icon, QMessageBox::Information);
        for (const auto &shown : recorder.shown())
            QCOMPARE(shown.button_texts, QStringList{QStringLiteral("确定")});
    }

    void questions_take_queued_answers()
    {
        MsgBox::Recorder recorder;
        recorder.answer(QMessageBox::Yes);
        QCOMPARE(MsgBox::question(nullptr, "Q", "sure?"), QMessageBox::Yes);
        // Without a queued answer: the default button.
        QCOMPARE(MsgBox::question(nullptr, "Q", "sure?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(recorder.shown().first().button_texts.size(), 2);
        bool plain_text = false;
        recorder.on_box([&](QMessageBox &box) { plain_text = box.textFormat() == Qt::PlainText; });
        MsgBox::error_box(nullptr, "x");
        QVERIFY(plain_text);
    }

    // A box of one button that comes while a question is up (a reply's, from the question's event
    // loop) comes only once the question has been answered; its caller goes on at once.
    void a_box_waits_for_the_question_up()
    {
        MsgBox::Recorder recorder;
        int up = 0;
        bool stacked = false;
        std::optional<QStringList> recorded_at_return;
        recorder.on_box([&](QMessageBox &box) {
            stacked = stacked || up > 0;
            ++up;
            if (box.windowTitle() == QLatin1String("Q")) {
                QTimer::singleShot(0, [&] {
                    MsgBox::error_box(nullptr, "late");
                    recorded_at_return = recorder.titles();
                });
                QTest::qWait(200);
            }
            --up;
        });
        QCOMPARE(MsgBox::question(nullptr, "Q", "sure?"), QMessageBox::Yes);
        QVERIFY(recorded_at_return);
        QCOMPARE(*recorded_at_return, QStringList());
        QTRY_COMPARE(recorder.titles(), (QStringList{"Q", "错误:"}));
        QCOMPARE(recorder.texts().last(), QStringLiteral("late"));
        QVERIFY(!stacked);
    }

    // On screen (no recorder): a question that comes while a box is up waits in an event loop of
    // its own until that box has been answered, then comes up; never two boxes at once.
    void a_question_waits_for_the_box_up()
    {
        int most_up = 0;
        bool late_asked = false;
        std::optional<QMessageBox::StandardButton> late_answer;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            most_up = std::max(most_up, int(boxes_up().size()));
            // The late question, once it is up, is answered Yes.
            if (QMessageBox *late = box_up(QStringLiteral("late")))
                late->button(QMessageBox::Yes)->click();
        });
        watch.start();
        // While the first box is up, a question comes (a reply's handler) and is left waiting a while.
        QTimer::singleShot(50, this, [&] {
            late_asked = true;
            late_answer = MsgBox::question(nullptr, "late", "again?");
        });
        QTimer::singleShot(50, this, [&] {
            QTRY_VERIFY(late_asked);
            QTest::qWait(300);
            if (QMessageBox *first = box_up(QStringLiteral("first")))
                first->button(QMessageBox::Ok)->click();
        });
        // Whatever goes wrong, nothing stays up.
        QTimer::singleShot(20000, this, [] {
            for (QMessageBox *box : boxes_up())
                box->done(QMessageBox::Cancel);
        });
        MsgBox::show_box(nullptr, QMessageBox::Information, "first", "up");
        QTRY_VERIFY(late_answer);
        QCOMPARE(*late_answer, QMessageBox::Yes);
        QCOMPARE(most_up, 1);
    }

    // A step that asks once its window is on screen runs after the window is exposed and before a
    // box that came after it; a window hidden before its turn drops it.
    void a_step_waits_for_its_window()
    {
        MsgBox::Recorder recorder;
        QWidget window;
        window.resize(300, 200);
        window.show();
        std::optional<bool> exposed_at_step;
        MsgBox::when_on_screen(&window, [&] {
            exposed_at_step = window.windowHandle() && window.windowHandle()->isExposed();
            MsgBox::question(&window, "start", "now?");
        });
        MsgBox::error_box(&window, "came after");
        QCOMPARE(recorder.count(), 0);
        QTRY_COMPARE(recorder.titles(), (QStringList{"start", "错误:"}));
        QCOMPARE(exposed_at_step, std::optional<bool>(true));

        QWidget hidden;
        hidden.show();
        bool ran = false;
        MsgBox::when_on_screen(&hidden, [&] { ran = true; });
        hidden.hide();
        MsgBox::error_box(nullptr, "next");
        QTRY_COMPARE(recorder.count(), 3);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msg_box.moc"
