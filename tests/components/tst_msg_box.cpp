#include "components/msg_box.h"

#include "event_turns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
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
        QTRY_COMPARE(recorder.titles(), (QStringList{"错误:", "警告:", "提示:"}));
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
        QList<QMessageBox::StandardButton> heard;
        const auto hear = [&heard](QMessageBox::StandardButton answer) { heard << answer; };
        recorder.answer(QMessageBox::Yes);
        MsgBox::question(nullptr, "Q", "sure?", hear);
        // Without a queued answer: the default button.
        MsgBox::question(nullptr, "Q", "sure?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No, hear);
        QTRY_COMPARE(heard, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(recorder.shown().first().button_texts.size(), 2);
        bool plain_text = false;
        recorder.on_box([&](QMessageBox &box) { plain_text = box.textFormat() == Qt::PlainText; });
        QTRY_VERIFY(!MsgBox::waiting());
        MsgBox::error_box(nullptr, "x");
        QVERIFY(plain_text);
    }

    // The recorder follows the queue: a recorded box is up until it is answered, and what comes
    // meanwhile (a box, a question, a question asked from an answer) is recorded in its turn, in
    // the order it came.
    // A log out drops the boxes that wait behind the one up, unseen and unanswered.
    void waiting_boxes_dropped()
    {
        MsgBox::Recorder recorder;
        recorder.hold(true);
        bool answered = false;
        MsgBox::error_box(nullptr, "up");
        MsgBox::question(nullptr, "Q", "waits?", [&](QMessageBox::StandardButton) { answered = true; });
        MsgBox::information_box(nullptr, "waits too");
        MsgBox::drop_waiting();
        QVERIFY(recorder.answer_up(QMessageBox::Ok));
        QVERIFY(!MsgBox::waiting());
        QCOMPARE(recorder.texts(), QStringList{"up"});
        QVERIFY(!answered);
    }

    void recorded_boxes_take_turns()
    {
        MsgBox::Recorder recorder;
        recorder.hold(true);
        QStringList heard;
        MsgBox::question(nullptr, "Q1", "first?", [&](QMessageBox::StandardButton answer) {
            heard << QStringLiteral("Q1=%1").arg(int(answer));
            MsgBox::question(nullptr, "Q3", "from the answer?", [&](QMessageBox::StandardButton again) {
                heard << QStringLiteral("Q3=%1").arg(int(again));
            });
        });
        MsgBox::error_box(nullptr, "while Q1 is up");
        MsgBox::question(nullptr, "Q2", "second?", [&](QMessageBox::StandardButton answer) {
            heard << QStringLiteral("Q2=%1").arg(int(answer));
        });
        QCOMPARE(recorder.titles(), QStringList{"Q1"});
        QVERIFY(recorder.up());
        QVERIFY(recorder.answer_up(QMessageBox::No));
        QCOMPARE(recorder.titles(), (QStringList{"Q1", "错误:"}));
        QCOMPARE(recorder.shown().first().answer, QMessageBox::No);
        QVERIFY(recorder.answer_up(QMessageBox::Ok));
        QCOMPARE(recorder.titles(), (QStringList{"Q1", "错误:", "Q2"}));
        QVERIFY(recorder.answer_up(QMessageBox::Yes));
        QVERIFY(recorder.answer_up(QMessageBox::Yes));
        QCOMPARE(recorder.titles(), (QStringList{"Q1", "错误:", "Q2", "Q3"}));
        QCOMPARE(heard, (QStringList{QStringLiteral("Q1=%1").arg(int(QMessageBox::No)),
                                     QStringLiteral("Q2=%1").arg(int(QMessageBox::Yes)),
                                     QStringLiteral("Q3=%1").arg(int(QMessageBox::Yes))}));
        QVERIFY(!recorder.up());
        QVERIFY(!MsgBox::waiting());
        QVERIFY(!recorder.answer_up(QMessageBox::Yes));

        // Without hold: each is answered from a queued call, in turn.
        recorder.hold(false);
        recorder.clear();
        heard.clear();
        recorder.answer(QMessageBox::Yes);
        MsgBox::question(nullptr, "A", "a?",
                         [&](QMessageBox::StandardButton) { heard << recorder.titles().join(','); });
        MsgBox::information_box(nullptr, "b");
        QCOMPARE(recorder.titles(), QStringList{"A"});
        QVERIFY(heard.isEmpty());
        QTRY_VERIFY(!MsgBox::waiting());
        QCOMPARE(heard, QStringList{"A"});
        QCOMPARE(recorder.titles(), (QStringList{"A", "提示:"}));
    }

    // The recorder sees what the screen sees: a box goes with its owner, so one whose owner is
    // destroyed before its turn ends (a dialog closed, and so deleted, as it shows its box) is
    // recorded as lost, never as shown, and its answer function hears NoButton. One whose owner
    // stays, or went before its turn came (it then stands alone), is shown.
    void a_box_whose_owner_goes_is_lost_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("lost");
        QTest::newRow("owner stays") << QStringLiteral("stays") << false;
        QTest::newRow("owner closed, deleted on close") << QStringLiteral("close") << true;
        QTest::newRow("owner deleted later") << QStringLiteral("later") << true;
        QTest::newRow("owner deleted while the box is held up") << QStringLiteral("held") << true;
        QTest::newRow("owner gone before the box's turn") << QStringLiteral("before turn") << false;
    }
    void a_box_whose_owner_goes_is_lost()
    {
        QFETCH(QString, how);
        QFETCH(bool, lost);
        MsgBox::Recorder recorder;
        auto *owner = new QDialog;
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->show();
        QPointer<QDialog> alive(owner);
        const auto cleanup = qScopeGuard([alive] { delete alive.data(); });
        std::optional<QMessageBox::StandardButton> heard;
        const auto told = [&](QMessageBox::StandardButton answer) { heard = answer; };
        if (how == QLatin1String("held") || how == QLatin1String("before turn"))
            recorder.hold(true);
        if (how == QLatin1String("before turn"))
            MsgBox::information_box(nullptr, "first");
        MsgBox::ask(owner, QMessageBox::Information, "提示:", "told", QMessageBox::Ok, QMessageBox::Ok, {},
                    told);
        if (how == QLatin1String("close")) {
            owner->close();
        } else if (how == QLatin1String("later")) {
            owner->deleteLater();
        } else if (how == QLatin1String("held")) {
            QCOMPARE(recorder.texts(), QStringList{"told"}); // up
            delete owner;
        } else if (how == QLatin1String("before turn")) {
            delete owner;
            recorder.hold(false);
            QVERIFY(recorder.answer_up(QMessageBox::Ok));
        }
        QTRY_VERIFY(heard);
        QTRY_VERIFY(!MsgBox::waiting());
        if (lost) {
            QVERIFY(!alive);
            QCOMPARE(*heard, QMessageBox::NoButton);
            QVERIFY(!recorder.texts().contains(QStringLiteral("told")));
            QCOMPARE(recorder.lost_texts(), QStringList{"told"});
        } else {
            QCOMPARE(*heard, QMessageBox::Ok);
            QVERIFY(recorder.texts().contains(QStringLiteral("told")));
            QCOMPARE(recorder.lost_texts(), QStringList());
            if (how == QLatin1String("before turn"))
                QCOMPARE(recorder.shown().last().parent, nullptr); // stands alone
        }
    }

    // A box of one button that comes while a question is up (a reply's) comes only once the
    // question has been answered; its caller goes on at once.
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
            }
            --up;
        });
        std::optional<QMessageBox::StandardButton> answer;
        MsgBox::question(nullptr, "Q", "sure?", [&](QMessageBox::StandardButton a) { answer = a; });
        QTRY_VERIFY(recorded_at_return);
        QCOMPARE(*recorded_at_return, QStringList{"Q"});
        QTRY_COMPARE(recorder.titles(), (QStringList{"Q", "错误:"}));
        QCOMPARE(answer, std::optional<QMessageBox::StandardButton>(QMessageBox::Yes));
        QCOMPARE(recorder.texts().last(), QStringLiteral("late"));
        QVERIFY(!stacked);
    }

    // On screen (no recorder): a question that comes while a box is up waits until that box has
    // been answered, then comes up; never two boxes at once.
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
        // Whatever goes wrong, nothing stays up.
        QTimer::singleShot(20000, this, [] {
            for (QMessageBox *box : boxes_up())
                box->done(QMessageBox::Cancel);
        });
        MsgBox::show_box(nullptr, QMessageBox::Information, "first", "up");
        QVERIFY(box_up(QStringLiteral("first")));
        // While the first box is up, a question comes (a reply's handler) and is left waiting a while.
        QTimer::singleShot(50, this, [&] {
            late_asked = true;
            MsgBox::question(nullptr, "late", "again?",
                             [&](QMessageBox::StandardButton a) { late_answer = a; });
        });
        QTRY_VERIFY(late_asked);
        QVERIFY(queued_work_done()); // what the question queued has run: it still waits
        QVERIFY(!late_answer);
        QVERIFY(!box_up(QStringLiteral("late")));
        box_up(QStringLiteral("first"))->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(late_answer);
        QCOMPARE(*late_answer, QMessageBox::Yes);
        QCOMPARE(most_up, 1);
        QTRY_VERIFY(!MsgBox::waiting());
    }

    // A step that asks once its window is on screen runs after the window is exposed and before a
    // A box on screen is wide enough for its title beside a title bar's icon and three buttons (at
    // least 150 px of them), and for its text: the short "已保存" under "提示:" included, and a
    // long title over a short text.
    void a_box_fits_its_title_and_text_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("saved") << QStringLiteral("提示:") << QStringLiteral("已保存");
        QTest::newRow("long title") << QStringLiteral("基金账本的更改结果未知, 请稍后查看")
                                    << QStringLiteral("已保存");
        QTest::newRow("long text") << QStringLiteral("错误:")
                                   << QStringLiteral("服务已保存此更改 (应答在超时之后到达), 已重新载入, "
                                                     "请在持仓明细中查看更改后的持仓与交易记录");
    }

    void a_box_fits_its_title_and_text()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MsgBox::simple_message_box(&window, title, text, MsgBoxType::Information);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = box_up(title)) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QFont bold = box->font();
        bold.setBold(true);
        const int title_width = QFontMetrics(bold).horizontalAdvance(title);
        QVERIFY2(box->width() >= title_width + 150,
                 qPrintable(QStringLiteral("%1 px wide, title %2 px").arg(box->width()).arg(title_width)));
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // The text whole: on one line, or wrapped in as many as it needs.
        const int lines_needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY(label->height() >= lines_needed);
        if (!label->wordWrap())
            QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(box->screen()->availableGeometry().contains(box->frameGeometry()));
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!MsgBox::waiting());
    }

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
            MsgBox::question(&window, "start", "now?", {});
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
