/*
 * Shows real windows, sends them synthetic mouse events and checks the size, position and state
 * that result; backdrop requests are read through a hook. Every test builds its own windows on the
 * stack, so the hook is the state that outlives a test. Mouse input starts only after the window
 * is exposed. Title bar tests aim at bar widgets, while the edge test aims at the native window
 * handle.
 */
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "components/frameless_window.h"
#include "components/mica_window.h"
#include "components/standard_title_bar.h"
#include "components/title_bar_button.h"
#include "components/window_effect.h"

class TestFramelessWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void title_bar_buttons();
    void title_bar_replaced();
    void drag_moves_window();
    void edge_drag_resizes();
    void mica_backdrop_requests();
};

void TestFramelessWindow::cleanup()
{
    // Runs after a failed test too. The hook set in mica_backdrop_requests captures a local list
    // by reference, so a hook left in place would write to a dead list when a later test makes a
    // request.
    WindowEffect::setRequestHook({});
}

void TestFramelessWindow::title_bar_buttons()
{
    FramelessWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    StandardTitleBar *bar = window.titleBar;
    QVERIFY(bar);
    QCOMPARE(bar->width(), 400);

    QTest::mouseClick(bar->maxBtn, Qt::LeftButton);
    QVERIFY(window.isMaximized());
    // The button keeps its own state, which has to follow the window both ways, so each click is
    // checked on both.
    QVERIFY(bar->maxBtn->isMaxState());
    QTest::mouseClick(bar->maxBtn, Qt::LeftButton);
    QVERIFY(!window.isMaximized());
    QVERIFY(!bar->maxBtn->isMaxState());

    // A double click on the bar toggles as well.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(150, 10));
    QVERIFY(window.isMaximized());
    window.showNormal();

    QTest::mouseClick(bar->minBtn, Qt::LeftButton);
    QVERIFY(window.isMinimized());
    window.showNormal();

    QTest::mouseClick(bar->closeBtn, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TestFramelessWindow::title_bar_replaced()
{
    FramelessWindow window;
    window.resize(300, 200);
    QPointer<StandardTitleBar> old = window.titleBar;
    auto *bar = new StandardTitleBar(&window);
    bar->setTitle(QStringLiteral("塔梅基金"));
    bar->setIcon(QIcon());
    window.setTitleBar(bar);
    // A QPointer turns null once its object is destroyed. No event loop runs in between, so
    // setTitleBar must delete the old bar at once, not through deleteLater.
    QVERIFY(old.isNull());
    QCOMPARE(window.titleBar, bar);
    QCOMPARE(bar->title(), QStringLiteral("塔梅基金"));
    // An explicit hide() outlasts the parent's show(), so these two stay hidden while closeBtn
    // appears.
    bar->minBtn->hide();
    bar->maxBtn->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->geometry(), QRect(0, 0, 300, bar->height()));
    QVERIFY(bar->closeBtn->isVisible());
    window.resize(350, 200);
    QCOMPARE(bar->width(), 350);

    // Without a visible maximise button a double click changes nothing.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QVERIFY(!window.isMaximized());
}

void TestFramelessWindow::drag_moves_window()
{
    FramelessWindow window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    StandardTitleBar *bar = window.titleBar;
    // The pointer goes from (100, 10) to (150, 30) within the bar, so the window must shift by
    // (50, 20).
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(bar, QPoint(150, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(150, 30));
    QCOMPARE(window.pos(), start + QPoint(50, 20));
}

void TestFramelessWindow::edge_drag_resizes()
{
    FramelessWindow window;
    window.setGeometry(100, 100, 400, 300);
    auto *content = new QWidget(&window); // the edges work over children too
    auto *layout = new QVBoxLayout(&window);
    // With no margins the content covers the window up to its edges, so the presses below land
    // over a child.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The handle exists only once the window has been created natively, hence after show(). Events
    // sent to it use window coordinates.
    QWindow *handle = window.windowHandle();
    QVERIFY(handle);

    // x = 398 is 2 px inside the right edge of 400. Moving 40 px left gives a width of 360 and
    // leaves the height alone.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(398, 150));
    QTest::mouseMove(handle, QPoint(358, 150));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(358, 150));
    QCOMPARE(window.size(), QSize(360, 300));

    const QPoint before = window.pos();
    // Dragging this corner by (10, 20) shrinks 360x300 to 350x280 and moves the position by the
    // same amount, so the bottom-right corner stays put.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2)); // top-left corner
    QTest::mouseMove(handle, QPoint(12, 22));
    // The window's corner has followed the pointer: the same screen point is (2, 2) again.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(window.size(), QSize(350, 280));
    QCOMPARE(window.pos(), before + QPoint(10, 20));

    // A fixed size is never resized.
    window.setFixedSize(350, 280);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(348, 278));
    QTest::mouseMove(handle, QPoint(300, 250));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 250));
    QCOMPARE(window.size(), QSize(350, 280));
}

void TestFramelessWindow::mica_backdrop_requests()
{
    QList<QPair<quint32, quint32>> requests;
    // Set before any window is built, because the constructors already make requests.
    WindowEffect::setRequestHook([&](QWidget *, quint32 attribute, quint32 value) {
        requests.append({attribute, value});
    });

    MicaWindow main_kind;
    // value() gives a default pair for index -1, so an empty list fails the comparison instead of
    // asserting in last().
    QCOMPARE(requests.value(requests.size() - 1), qMakePair(quint32(38), quint32(2)));
    MicaWindow alt(nullptr, true);
    QCOMPARE(requests.last(), qMakePair(quint32(38), quint32(3)));

    main_kind.setMicaEffectEnabled(false);
    QCOMPARE(requests.last().second, quint32(1));
    // Enabling again must bring back 2, this window's own value, though alt requested 3 in the
    // meantime.
    main_kind.setMicaEffectEnabled(true);
    QCOMPARE(requests.last().second, quint32(2));
    QVERIFY(main_kind.titleBar);

#ifndef Q_OS_WIN
    // Elsewhere the call is made to nobody.
    QVERIFY(!WindowEffect::setSystemBackdrop(&main_kind, WindowEffect::DWMSBT_MAINWINDOW));
#endif
}

QTEST_MAIN(TestFramelessWindow)
#include "tst_frameless_window.moc"
