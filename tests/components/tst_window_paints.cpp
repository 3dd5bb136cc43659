#include "components/window_paints.h"
#include "event_turns.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

class tst_window_paints : public QObject
{
    Q_OBJECT

    qint64 now_ = 1000;

    // A shown window, painted once at the clock's time.
    std::unique_ptr<QWidget> painted_window()
    {
        auto window = std::make_unique<QWidget>();
        window->resize(200, 120);
        PaintedRegion first(window.get());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()) ||
            !QTest::qWaitFor([&first] { return first.paints > 0; }))
            return {};
        return window;
    }

private slots:
    void initTestCase()
    {
        WindowPaints::set_clock([this] { return now_; });
        WindowPaints::install();
    }
    void cleanupTestCase() { WindowPaints::set_clock({}); }

    // Repaints asked for within a frame of the last paint: none in the turn that asked, one paint
    // for all of them once the frame has ended.
    void repaints_within_a_frame_wait_for_its_end()
    {
        const auto window = painted_window();
        QVERIFY(window);
        PaintedRegion paints(window.get());
        now_ += 5;
        window->update(QRect(0, 0, 10, 10));
        QCoreApplication::sendPostedEvents(); // the update request is delivered here
        QCOMPARE(paints.paints, 0);
        now_ += 5;
        window->update(QRect(100, 60, 10, 10));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(paints.paints, 0);

        now_ += 6; // the frame (16 ms) has ended
        QTRY_COMPARE(paints.paints, 1);
        QVERIFY(paints.painted.contains(QRect(0, 0, 10, 10)));
        QVERIFY(paints.painted.contains(QRect(100, 60, 10, 10)));
    }

    // A repaint asked for once a frame has passed since the last paint is not held for a frame,
    // but it still runs in a turn of its own: not in the batch of events that asked for it.
    void repaint_after_a_frame_in_the_next_turn()
    {
        const auto window = painted_window();
        QVERIFY(window);
        PaintedRegion paints(window.get());
        now_ += 16;
        window->update(QRect(0, 0, 10, 10));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(paints.paints, 0);
        QTRY_COMPARE(paints.paints, 1); // the clock stands still: no frame's end awaited
    }

    // A window closed while its repaint waits is let go; the next window's rules are its own.
    void window_gone_while_its_repaint_waits()
    {
        auto window = painted_window();
        QVERIFY(window);
        now_ += 1;
        window->update();
        QCoreApplication::sendPostedEvents();
        window.reset();
        now_ += 100;
        const auto next = painted_window();
        QVERIFY(next);
        PaintedRegion paints(next.get());
        now_ += 100;
        next->update(QRect(0, 0, 10, 10));
        QTRY_COMPARE(paints.paints, 1);
    }

    // A step after the paint runs once the repaint asked for before it is on screen, however long
    // that waits; with no repaint waiting it runs in a turn of its own all the same.
    void step_after_the_paint()
    {
        const auto window = painted_window();
        QVERIFY(window);
        PaintedRegion paints(window.get());
        now_ += 5;
        window->update(QRect(0, 0, 10, 10));
        int painted_before_step = -1;
        WindowPaints::after_paint(window.get(), window.get(), [&] { painted_before_step = paints.paints; });
        QCOMPARE(painted_before_step, -1);
        // The turn in which the step would run without the paint has passed (timers due sooner
        // go first); the frame has not ended by the clock the rules read.
        bool later_turn = false;
        QTimer::singleShot(5, Qt::PreciseTimer, this, [&later_turn] { later_turn = true; });
        QTRY_VERIFY(later_turn);
        QCOMPARE(painted_before_step, -1);
        now_ += 11;
        QTRY_COMPARE(painted_before_step, 1);

        now_ += 100;
        bool ran = false;
        WindowPaints::after_paint(window.get(), window.get(), [&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void frame_of_a_screen_data()
    {
        QTest::addColumn<qreal>("rate");
        QTest::addColumn<int>("frame");
        QTest::newRow("60 Hz") << qreal(60) << 16;
        QTest::newRow("59.95 Hz") << qreal(59.95) << 16;
        QTest::newRow("144 Hz") << qreal(144) << 6;
        QTest::newRow("30 Hz") << qreal(30) << 33;
        QTest::newRow("none told") << qreal(0) << 16;
        QTest::newRow("not a screen's") << qreal(100000) << 16;
    }
    void frame_of_a_screen()
    {
        QFETCH(qreal, rate);
        QFETCH(int, frame);
        QCOMPARE(WindowPaints::frame_ms(rate), frame);
    }
};

QTEST_MAIN(tst_window_paints)
#include "tst_window_paints.moc"
