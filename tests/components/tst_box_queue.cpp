// The boxes' queue on screen (no recorder): real boxes, answered by clicking their buttons, with
// boxes and questions arriving from timers and queued calls (as a reply's handler does) while other
// boxes are up or waiting.
#include "components/msg_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

QList<QMessageBox *> boxes_up()
{
    QList<QMessageBox *> up;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            up << box;
    }
    return up;
}

// What was asked of the event loop before now has run.
bool caught_up()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, 5000);
}

QMessageBox::StandardButton button_named(const QString &name)
{
    if (name == QLatin1String("Yes"))
        return QMessageBox::Yes;
    if (name == QLatin1String("No"))
        return QMessageBox::No;
    if (name == QLatin1String("Cancel"))
        return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

// One arrival of a row: "WHEN HOW KIND TITLE [BUTTON]".
//  WHEN: `start`, `up:T` (while box T is up, from its show) or `answer:T` (from T's answer function).
//  HOW: `timer` (a single-shot timer) or `queued` (a queued call); `now` runs in WHEN's own call.
//  The arrivals of one WHEN and one HOW come in the row's order.
//  KIND: `box` (one button), `told` (one button, its answer to a function), `ask` (a question whose
//  answer goes to a function, Yes/No) or `step`
//  (when_on_screen on the test's window, whose step asks the question TITLE).
//  BUTTON: the button the test clicks on TITLE once it is up (Ok for a box).
struct Arrival
{
    QString when;
    QString how;
    QString kind;
    QString title;
    QString button;
};

Arrival parse(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Arrival a;
    a.when = parts.value(0);
    a.how = parts.value(1);
    a.kind = parts.value(2);
    a.title = parts.value(3);
    a.button = parts.value(4, QStringLiteral("Ok"));
    return a;
}

// Plays a row: makes each arrival at its moment, answers each box once all that arrives while it is
// up has arrived, and notes what came up, in which order, and what each answer function heard.
class Player : public QObject
{
public:
    explicit Player(const QStringList &lines, QWidget *window) : window_(window)
    {
        for (const QString &line : lines)
            arrivals_ << parse(line);
        qApp->installEventFilter(this);
    }
    ~Player() override { qApp->removeEventFilter(this); }

    void start() { run_arrivals(QStringLiteral("start")); }

    QStringList arrived;                               // titles, in the order the program was asked for them
    QStringList shown;                                 // titles, in the order they came up
    QHash<QString, QMessageBox::StandardButton> heard; // what each answer function was called with
    int most_up = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                const QString title = box->windowTitle();
                shown << title;
                most_up = std::max(most_up, int(boxes_up().size()));
                pending_[title] = 0;
                for (const Arrival &a : std::as_const(arrivals_)) {
                    if (a.when == QLatin1String("up:") + title)
                        ++pending_[title];
                }
                up_ = box;
                run_arrivals(QLatin1String("up:") + title);
                answer_when_ready(title);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Arrival arrival_of(const QString &title) const
    {
        for (const Arrival &a : arrivals_) {
            if (a.title == title)
                return a;
        }
        return {};
    }

    void run_arrivals(const QString &when)
    {
        for (qsizetype i = 0; i < arrivals_.size(); ++i) {
            const Arrival &a = arrivals_.at(i);
            if (a.when != when)
                continue;
            const QString owner = when.startsWith(QLatin1String("up:")) ? when.mid(3) : QString();
            auto make = [this, a, owner] {
                arrive(a);
                if (!owner.isEmpty()) {
                    --pending_[owner];
                    answer_when_ready(owner);
                }
            };
            // A timer of its own (a zero one would be a queued call), due in the row's order.
            if (a.how == QLatin1String("timer"))
                QTimer::singleShot(int(1 + i), Qt::PreciseTimer, this, make);
            else if (a.how == QLatin1String("queued"))
                QMetaObject::invokeMethod(this, make, Qt::QueuedConnection);
            else
                make();
        }
    }

    void arrive(const Arrival &a)
    {
        arrived << a.title;
        const QString title = a.title;
        const auto answered = [this, title](QMessageBox::StandardButton answer) {
            heard.insert(title, answer);
            run_arrivals(QLatin1String("answer:") + title);
        };
        if (a.kind == QLatin1String("box")) {
            MsgBox::simple_message_box(nullptr, title, QStringLiteral("told"), MsgBoxType::Information);
        } else if (a.kind == QLatin1String("told")) {
            MsgBox::ask(nullptr, QMessageBox::Information, title, QStringLiteral("told"), QMessageBox::Ok,
                        QMessageBox::Ok, {}, answered);
        } else if (a.kind == QLatin1String("ask")) {
            ask(title, answered);
        } else if (a.kind == QLatin1String("step")) {
            // Its place among the boxes is taken now; its question comes when the step runs.
            MsgBox::when_on_screen(window_, [title, answered] { ask(title, answered); });
        }
    }

    static void ask(const QString &title, const std::function<void(QMessageBox::StandardButton)> &answered)
    {
        MsgBox::ask(nullptr, QMessageBox::Question, title, QStringLiteral("sure?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {}, answered);
    }

    // Answers the box up once all that arrives while it is up has arrived, as the user's click.
    void answer_when_ready(const QString &title)
    {
        if (pending_.value(title) != 0 || !up_ || up_->windowTitle() != title)
            return;
        const QPointer<QMessageBox> box = up_;
        up_.clear();
        const QMessageBox::StandardButton button = button_named(arrival_of(title).button);
        QTimer::singleShot(0, this, [box, button] {
            if (box && box->isVisible()) {
                if (QAbstractButton *b = box->button(button))
                    b->click();
                else
                    box->done(button);
            }
        });
    }

    QList<Arrival> arrivals_;
    QHash<QString, int> pending_; // arrivals still to come while the box of that title is up
    QPointer<QMessageBox> up_;
    QWidget *window_;
};

// A page with a row list whose context menu opens where the user right-clicks (as the program's
// lists do: a custom context menu, popped up) and a chooser.
class MenuPage : public QWidget
{
public:
    MenuPage()
    {
        auto *layout = new QVBoxLayout(this);
        rows = new QWidget(this);
        rows->setMinimumSize(300, 150);
        rows->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rows, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(QStringLiteral("修改"));
            menu->addAction(QStringLiteral("删除"));
            menu->popup(rows->mapToGlobal(pos));
        });
        layout->addWidget(rows);
        chooser = new QComboBox(this);
        chooser->addItems({QStringLiteral("全部"), QStringLiteral("股票型"), QStringLiteral("债券型")});
        layout->addWidget(chooser);
    }

    QWidget *rows = nullptr;
    QComboBox *chooser = nullptr;
};

} // namespace

class TestBoxQueue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (QMessageBox *box : boxes_up())
            box->done(QMessageBox::Cancel);
        QTRY_VERIFY(!MsgBox::waiting());
    }

    void boxes_come_once_in_their_order_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("order");   // the titles in the order they come up
        QTest::addColumn<QStringList>("answers"); // TITLE=BUTTON heard by the questions' functions

        // Box A up, B queued behind it, question Q asked while B is up.
        QTest::newRow("a question while the queued box is up")
            << QStringList{"start now box A", "up:A timer box B", "up:B queued ask Q Yes"}
            << QStringList{"A", "B", "Q"} << QStringList{"Q=Yes"};
        // A question asked from the answer of a box that waited (queued with ask()), while another
        // box waits.
        QTest::newRow("a question from a queued box's answer")
            << QStringList{"start now box A", "up:A timer told K", "up:A timer box W",
                           "answer:K now ask Q2 No"}
            << QStringList{"A", "K", "W", "Q2"} << QStringList{"Q2=No"};
        // After all that, C, and D while C is up.
        QTest::newRow("a box while the box up came after others")
            << QStringList{"start now box A", "up:A timer box B", "up:B queued ask Q Yes",
                           "answer:Q timer box C", "up:C queued box D"}
            << QStringList{"A", "B", "Q", "C", "D"} << QStringList{"Q=Yes"};
        // Three boxes and two questions close together, from timers and queued calls, while boxes
        // are up: questions come in the order they were asked, not the last first.
        QTest::newRow("three boxes and two questions")
            << QStringList{"start timer box B1", "up:B1 queued ask Q1 Yes", "up:B1 queued box B2",
                           "up:B1 queued ask Q2 No", "up:Q1 timer box B3"}
            << QStringList{"B1", "Q1", "B2", "Q2", "B3"} << QStringList{"Q1=Yes", "Q2=No"};
        // A step waiting for its window keeps its place among the boxes.
        QTest::newRow("a step among the boxes") << QStringList{"start now box A", "up:A queued step S Yes",
                                                               "up:A queued box B", "answer:S queued box C"}
                                                << QStringList{"A", "S", "B", "C"} << QStringList{"S=Yes"};
    }

    void boxes_come_once_in_their_order()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, order);
        QFETCH(QStringList, answers);
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Player player(arrivals, &window);
        // Whatever goes wrong, nothing stays up: a box left up is closed (and the row fails).
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [] {
            for (QMessageBox *box : boxes_up())
                box->done(QMessageBox::Cancel);
        });
        rescue.start(20000);
        player.start();
        QTRY_COMPARE_WITH_TIMEOUT(player.shown.size(), order.size(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 15000);
        QCOMPARE(player.shown, order);
        QCOMPARE(player.shown, player.arrived);
        QCOMPARE(player.most_up, 1);
        QStringList heard;
        for (const QString &expected : answers) {
            const QString title = expected.section(QLatin1Char('='), 0, 0);
            QVERIFY2(player.heard.contains(title), qPrintable(title));
            heard << title + QLatin1Char('=') +
                         (player.heard.value(title) == QMessageBox::Yes  ? QStringLiteral("Yes")
                          : player.heard.value(title) == QMessageBox::No ? QStringLiteral("No")
                                                                         : QStringLiteral("other"));
        }
        QCOMPARE(heard, answers);
        QVERIFY(boxes_up().isEmpty());
    }

    // A box or question opens and returns: its caller goes on while it is up.
    void a_box_and_a_question_open_and_return()
    {
        bool heard = false;
        MsgBox::show_box(nullptr, QMessageBox::Information, "one", "up", QMessageBox::Ok);
        QCOMPARE(boxes_up().size(), 1);
        MsgBox::ask(nullptr, QMessageBox::Question, "two", "sure?", QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No, {}, [&heard](QMessageBox::StandardButton) { heard = true; });
        QCOMPARE(boxes_up().size(), 1);
        QVERIFY(MsgBox::waiting());
        boxes_up().first()->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(boxes_up().size(), 1);
        QCOMPARE(boxes_up().first()->windowTitle(), QStringLiteral("two"));
        QVERIFY(!heard);
        boxes_up().first()->button(QMessageBox::Yes)->click();
        QTRY_VERIFY(heard);
        QTRY_VERIFY(!MsgBox::waiting());
    }

    // A box whose owner goes while it is up ends its turn: the next one comes, and the question's
    // function hears no button.
    void an_owner_gone_while_up()
    {
        auto owner = std::make_unique<QWidget>();
        owner->show();
        std::optional<QMessageBox::StandardButton> heard;
        MsgBox::ask(owner.get(), QMessageBox::Question, "owned", "sure?", QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No, {}, [&heard](QMessageBox::StandardButton answer) { heard = answer; });
        MsgBox::information_box(nullptr, "next");
        QTRY_COMPARE(boxes_up().size(), 1);
        owner.reset();
        QTRY_VERIFY(heard);
        QCOMPARE(*heard, QMessageBox::NoButton);
        QTRY_COMPARE(boxes_up().size(), 1);
        QCOMPARE(boxes_up().first()->text(), QStringLiteral("next"));
        boxes_up().first()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!MsgBox::waiting());
    }

    // A box that comes while the user has a context menu or a combo's list open (a reply's box,
    // from the event loop) does not come up over it: it waits, and comes once the user has closed
    // the menu or list. The recorder sees the same.
    void a_box_waits_for_an_open_popup_data()
    {
        QTest::addColumn<bool>("menu"); // a context menu, else a combo's list
        QTest::addColumn<bool>("recorded");
        QTest::newRow("context menu, on screen") << true << false;
        QTest::newRow("context menu, recorded") << true << true;
        QTest::newRow("combo's list, on screen") << false << false;
        QTest::newRow("combo's list, recorded") << false << true;
    }
    void a_box_waits_for_an_open_popup()
    {
        QFETCH(bool, menu);
        QFETCH(bool, recorded);
        std::optional<MsgBox::Recorder> recorder;
        if (recorded)
            recorder.emplace();
        MenuPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // The user opens the popup: a right click on a row, or a click on the chooser.
        if (menu) {
            const QPoint at = page.rows->rect().center();
            QContextMenuEvent right(QContextMenuEvent::Mouse, at, page.rows->mapToGlobal(at));
            QApplication::sendEvent(page.rows, &right);
        } else {
            QTest::mouseClick(page.chooser, Qt::LeftButton);
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        QPointer<QWidget> popup = QApplication::activePopupWidget();
        QVERIFY(menu ? qobject_cast<QMenu *>(popup.data()) != nullptr : page.chooser->view()->isVisible());

        // A load's box arrives meanwhile.
        bool asked = false;
        QTimer::singleShot(1, &page, [&page, &asked] {
            MsgBox::error_box(&page, QStringLiteral("查询失败."));
            asked = true;
        });
        QTRY_VERIFY(asked);
        QVERIFY(caught_up());
        QVERIFY(popup && popup->isVisible());
        QVERIFY(MsgBox::waiting());
        QVERIFY(boxes_up().isEmpty());
        if (recorded)
            QCOMPARE(recorder->count(), 0);

        // The user closes it with Escape: the box comes.
        QTest::keyClick(menu ? popup.data() : static_cast<QWidget *>(page.chooser->view()), Qt::Key_Escape);
        QTRY_VERIFY(!popup || !popup->isVisible());
        if (recorded) {
            QTRY_COMPARE(recorder->texts(), QStringList{QStringLiteral("查询失败.")});
        } else {
            QTRY_COMPARE(boxes_up().size(), 1);
            QCOMPARE(boxes_up().first()->text(), QStringLiteral("查询失败."));
            boxes_up().first()->button(QMessageBox::Ok)->click();
        }
        QTRY_VERIFY(!MsgBox::waiting());
    }

    // A dialog deleted as it closes that shows its box and closes: the box goes with the dialog
    // before anyone can answer it. On screen no box is up once the dialog has gone; the recorder
    // sees the same, the box lost and not shown. Over the window beneath the dialog, the box stays.
    void a_box_over_a_closing_dialog_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("over_beneath"); // the box's owner: the window beneath the dialog
        QTest::newRow("on screen, over the dialog") << false << false;
        QTest::newRow("recorded, over the dialog") << true << false;
        QTest::newRow("on screen, over the window beneath") << false << true;
        QTest::newRow("recorded, over the window beneath") << true << true;
    }
    void a_box_over_a_closing_dialog()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, over_beneath);
        std::optional<MsgBox::Recorder> recorder;
        if (recorded)
            recorder.emplace();
        QWidget beneath;
        beneath.resize(400, 300);
        beneath.show();
        QPointer<QDialog> dialog = new QDialog(&beneath);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        std::optional<QMessageBox::StandardButton> heard;
        MsgBox::ask(over_beneath ? &beneath : dialog.data(), QMessageBox::Information, "told", "done",
                    QMessageBox::Ok, QMessageBox::Ok, {},
                    [&heard](QMessageBox::StandardButton answer) { heard = answer; });
        dialog->close();
        QTRY_VERIFY(!dialog);
        if (recorded) {
            QTRY_VERIFY(heard);
            QCOMPARE(recorder->texts(), over_beneath ? QStringList{"done"} : QStringList());
            QCOMPARE(recorder->lost_texts(), over_beneath ? QStringList() : QStringList{"done"});
        } else if (over_beneath) {
            QCOMPARE(boxes_up().size(), 1);
            QCOMPARE(boxes_up().first()->parentWidget(), &beneath);
            boxes_up().first()->button(QMessageBox::Ok)->click();
            QTRY_VERIFY(heard);
        } else {
            QTRY_VERIFY(heard);
            QVERIFY(boxes_up().isEmpty());
        }
        QCOMPARE(*heard, over_beneath ? QMessageBox::Ok : QMessageBox::NoButton);
        QTRY_VERIFY(!MsgBox::waiting());
    }
};

QTEST_MAIN(TestBoxQueue)
#include "tst_box_queue.moc"
