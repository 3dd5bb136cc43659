// A probe loaded into the real program (LD_PRELOAD) that drives one user's session and times the waits
// the user sees: how long the user-interface thread is blocked, and when windows are painted. It knows
// the program only by what a user sees of it (window classes, object names, menu texts), so the same
// probe measures any build of the program.
//
// The session: the start window (the splash gone), the sign-in with the ready account (timed from the
// click until the empty-database question is up: its longest block, and when the main window was
// first painted), the empty-database question answered 是, the synchronisation, three pages, the fund manager
// page (the first page that needs pinyin initials), the fund map opened three times, one fund's detail
// window, then three searches in the toolbar's box: the whole archive after a narrow search, the whole
// archive again, a fund code; last, 市场行情 from its menu entry.
//
// Settings come from the environment:
//   TAMREL_PROBE_LOG       where the lines go (one "name value" a line; stderr when unset)
//   TAMREL_PROBE_T0_NS     the launch time, CLOCK_REALTIME in nanoseconds (the driver's `date +%s%N`)
//   TAMREL_PROBE_USER, TAMREL_PROBE_PASSWORD   the account
//   TAMREL_PROBE_FUND      the fund whose detail window opens (a long history)
//   TAMREL_PROBE_BLOCK_MS  blocks longer than this are listed one by one ("block ..."; 30 when unset)
//   TAMREL_PROBE_TRACE     when set, large paints and resizes, and the windows' layout requests,
//                          exposes and activations during a step ("trace ...")
//   TAMREL_PROBE_SHOTS     a folder: a picture of the screen for each message box ("box-N.png")
//
// A block is the time between two turns of the event loop, seen by a 1 ms timer: the longest block
// of a step is the longest the window froze during it. A step ends once the loop has run without a
// block over 8 ms for 1.5 s (and no sooner than its minimum). The synchronisation is timed as a step
// too, from 是 to its completion notice: its longest block, and the longest in its first second (the
// main window's first paint and its home page's first replies).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

qint64 realtime_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Milliseconds since the launch.
double since_launch_ms()
{
    static const qint64 t0 = [] {
        const QByteArray env = qgetenv("TAMREL_PROBE_T0_NS");
        return env.isEmpty() ? realtime_ns() : env.toLongLong();
    }();
    return double(realtime_ns() - t0) / 1e6;
}

void out(const QString &line)
{
    static QFile *file = [] {
        auto *f = new QFile(QString::fromLocal8Bit(qgetenv("TAMREL_PROBE_LOG")));
        if (f->fileName().isEmpty() || !f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            delete f;
            return static_cast<QFile *>(nullptr);
        }
        return f;
    }();
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (file) {
        file->write(bytes);
        file->flush();
    } else {
        std::fputs(bytes.constData(), stderr);
    }
}

QString ms(double v)
{
    return QString::number(v, 'f', 1);
}

QWidget *top_level_of_class(const char *cls)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(cls))
            return w;
    return nullptr;
}

// The top-level widget of the class, shown or not.
QWidget *top_level_of_class_any(const char *cls)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits(cls))
            return w;
    return nullptr;
}

template <typename T> T *find_named(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (T *found : w->findChildren<T *>(name))
                if (found->isVisible()) // the page in view, not its hidden twin
                    return found;
    return nullptr;
}

QAction *action_of(const QString &text)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == text)
                return a;
    return nullptr;
}

QLineEdit *search_box()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->placeholderText() == QStringLiteral("基金代码/名称/拼音"))
                return e;
    return nullptr;
}

QTreeWidget *search_popup(QLineEdit *box)
{
    QWidget *window = box ? box->window() : nullptr;
    if (!window)
        return nullptr;
    for (QTreeWidget *t : window->findChildren<QTreeWidget *>())
        if (t->headerItem() && t->headerItem()->text(0) == QStringLiteral("基金代码") &&
            t->columnCount() == 3 && t->headerItem()->text(1) == QStringLiteral("基金拼音"))
            return t;
    return nullptr;
}

bool status_says(const QString &part)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && l->text().contains(part))
                    return true;
    return false;
}

class Probe : public QObject
{
public:
    // Made while the application object is made: it watches windows from the start, and begins its
    // session on the event loop's first turn.
    Probe()
    {
        clock_.start();
        QCoreApplication::instance()->installEventFilter(this);
        out(QStringLiteral("probe_loaded_ms %1").arg(ms(since_launch_ms())));
        QMetaObject::invokeMethod(this, &Probe::begin, Qt::QueuedConnection);
    }

private:
    void begin()
    {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(1);
        connect(&tick_, &QTimer::timeout, this, &Probe::on_tick);
        last_tick_ = clock_ms();
        tick_.start();
        next();
        // A session that stops moving is ended, with what it measured so far.
        QTimer::singleShot(600000, this, [] {
            out(QStringLiteral("gave_up 1"));
            std::_Exit(3);
        });
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (trace_ && !step_.isEmpty())
            trace(obj, event);
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Paint)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w)
            return false;
        if (w->isWindow() && (type == QEvent::Show || type == QEvent::Hide)) {
            out(QStringLiteral("window_%1 %2 %3")
                    .arg(type == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("hidden"),
                         QString::fromLatin1(w->metaObject()->className()), ms(since_launch_ms())));
        }
        if (type == QEvent::Show && qobject_cast<QMessageBox *>(w))
            box_shown(static_cast<QMessageBox *>(w));
        if (type == QEvent::Hide && w->inherits("QSplashScreen"))
            splash_gone_ms_ = since_launch_ms();
        if (type == QEvent::Paint && w->isWindow() && w->inherits("StartWidget") && start_painted_ms_ < 0)
            start_painted_ms_ = since_launch_ms();
        if (type == QEvent::Paint && watch_paint_ && obj == watch_paint_) {
            watch_paint_ = nullptr;
            // After the paint returns.
            QTimer::singleShot(0, this, [this] { painted_ms_ = clock_ms(); });
        }
        return false;
    }

private:
    double clock_ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    // With TAMREL_PROBE_TRACE set, during a step: each large paint (a window's with the parts of its
    // region), each resize of a large widget, each layout request, expose and activation of a window.
    void trace(QObject *obj, QEvent *event)
    {
        const QEvent::Type type = event->type();
        QString what;
        QString name;
        if (auto *window = qobject_cast<QWindow *>(obj)) {
            if (type != QEvent::Expose)
                return;
            name = window->objectName();
            what = QStringLiteral("expose");
        } else if (auto *w = qobject_cast<QWidget *>(obj)) {
            name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
            if (type == QEvent::Paint) {
                const auto *paint = static_cast<QPaintEvent *>(event);
                const QRect r = paint->rect();
                if (r.width() * r.height() < 40000 && !w->isWindow())
                    return;
                what = QStringLiteral("paint %1x%2").arg(r.width()).arg(r.height());
                if (w->isWindow())
                    for (const QRect &part : paint->region())
                        what += QStringLiteral(" [%1,%2 %3x%4]")
                                    .arg(part.x())
                                    .arg(part.y())
                                    .arg(part.width())
                                    .arg(part.height());
            } else if (type == QEvent::Resize) {
                const auto *resize = static_cast<QResizeEvent *>(event);
                if (resize->size().width() * resize->size().height() < 40000)
                    return;
                what = QStringLiteral("resize %1x%2 from %3x%4")
                           .arg(resize->size().width())
                           .arg(resize->size().height())
                           .arg(resize->oldSize().width())
                           .arg(resize->oldSize().height());
            } else if (w->isWindow() && type == QEvent::LayoutRequest) {
                what = QStringLiteral("layout_request");
            } else if (w->isWindow() &&
                       (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)) {
                what = type == QEvent::WindowActivate ? QStringLiteral("activated")
                                                      : QStringLiteral("deactivated");
            } else {
                return;
            }
        } else {
            return;
        }
        out(QStringLiteral("trace %1 %2 %3").arg(ms(clock_ms()), name, what));
    }

    // A message box came up: what it says, whether another box was up, and whether the main window
    // was on screen; with TAMREL_PROBE_SHOTS set, a picture of the screen a moment later.
    void box_shown(QMessageBox *box)
    {
        int others = 0;
        bool main_on_screen = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != box && top->isVisible() && qobject_cast<QMessageBox *>(top))
                ++others;
            if (top->inherits("MainWindow"))
                main_on_screen = top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed();
        }
        const int n = ++boxes_shown_;
        out(QStringLiteral("box_up %1 at %2 others_up %3 main_window_on_screen %4 title %5 text %6")
                .arg(n)
                .arg(ms(since_launch_ms()))
                .arg(others)
                .arg(main_on_screen ? 1 : 0)
                .arg(box->windowTitle(), box->text().simplified()));
        const QString dir = qEnvironmentVariable("TAMREL_PROBE_SHOTS");
        if (dir.isEmpty())
            return;
        QTimer::singleShot(300, this, [dir, n] {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(QStringLiteral("%1/box-%2.png").arg(dir).arg(n));
        });
    }

    void on_tick()
    {
        const double now = clock_ms();
        const double block = now - last_tick_;
        last_tick_ = now;
        if (block > step_longest_)
            step_longest_ = block;
        if (block > 8.0)
            quiet_since_ = now;
        if (now - step_started_ <= 1000.0 && block > step_first_second_)
            step_first_second_ = block;
        if (block > listed_block_ms_ && !step_.isEmpty())
            out(QStringLiteral("block %1 %2 at %3").arg(step_, ms(block), ms(now)));
    }

    // Runs one step: `act` starts it, and it ends once the loop is quiet (or `done` says so and the
    // loop is quiet), after at least `min_ms`.
    void step(const QString &name, std::function<void()> act, std::function<bool()> done = {},
              double min_ms = 2000, double quiet_ms = 1500)
    {
        step_ = name;
        step_longest_ = 0;
        painted_ms_ = -1;
        const double started = clock_ms();
        quiet_since_ = started;
        act();
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [=, this] {
            const double now = clock_ms();
            if (now - started < min_ms || now - quiet_since_ < quiet_ms || (done && !done()))
                return;
            poll->stop();
            poll->deleteLater();
            out(QStringLiteral("step %1 longest_block_ms %2 settled_ms %3%4")
                    .arg(name, ms(step_longest_), ms(quiet_since_ - started),
                         painted_ms_ >= 0 ? QStringLiteral(" painted_ms %1").arg(ms(painted_ms_ - started))
                                          : QString()));
            step_.clear();
            next();
        });
        poll->start();
    }

    // Closes any message box that is not the one the session waits for, noting its text.
    void close_stray_boxes()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                if (box->button(QMessageBox::Yes))
                    continue;
                out(QStringLiteral("box %1").arg(box->text().simplified()));
                if (QAbstractButton *b = box->defaultButton()
                                             ? static_cast<QAbstractButton *>(box->defaultButton())
                                             : box->escapeButton())
                    b->click();
                else
                    box->close();
            }
    }

    void close_page_tab()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("MainWindow"))
                if (auto *tabs = w->findChild<QTabWidget *>()) {
                    const int index = tabs->currentIndex();
                    if (index >= 0)
                        QMetaObject::invokeMethod(tabs, "tabCloseRequested", Q_ARG(int, index));
                }
    }

    void search(const QString &text)
    {
        QLineEdit *box = search_box();
        if (!box)
            return;
        box->setText(text);
        if (QTreeWidget *popup = search_popup(box))
            watch_paint_ = popup->viewport();
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }

    void next()
    {
        close_stray_boxes();
        ++stage_;
        const QString user = QString::fromLocal8Bit(qgetenv("TAMREL_PROBE_USER"));
        const QString password = QString::fromLocal8Bit(qgetenv("TAMREL_PROBE_PASSWORD"));
        const QString fund = QString::fromLocal8Bit(qgetenv("TAMREL_PROBE_FUND"));
        switch (stage_) {
        case 1: // The start window usable: painted, the splash gone.
            wait_for(
                [this] { return start_painted_ms_ >= 0 && top_level_of_class("QSplashScreen") == nullptr; },
                [this] {
                    out(QStringLiteral("start_window_painted_ms %1").arg(ms(start_painted_ms_)));
                    out(QStringLiteral("splash_gone_ms %1").arg(ms(splash_gone_ms_)));
                    out(QStringLiteral("start_window_usable_ms %1")
                            .arg(ms(std::max(start_painted_ms_, splash_gone_ms_))));
                    QTimer::singleShot(1000, this, [this] { next(); });
                });
            return;
        case 2: { // Sign in; the empty-database question comes.
            auto *name = find_named<QLineEdit>(QStringLiteral("edit_username"));
            auto *pass = find_named<QLineEdit>(QStringLiteral("edit_password"));
            auto *login = find_named<QAbstractButton>(QStringLiteral("btn_login"));
            if (!name || !pass || !login) {
                out(QStringLiteral("error no_sign_in_fields"));
                std::_Exit(4);
            }
            name->setText(user);
            pass->setText(password);
            out(QStringLiteral("signing_in %1 %2").arg(name->text()).arg(pass->text().size()));
            // Timed from the click until the question is up and the loop quiet: the longest block
            // is the freeze the user meets while the main window comes up with its home page.
            if (QWidget *main_window = top_level_of_class_any("MainWindow"))
                watch_paint_ = main_window;
            return step(
                QStringLiteral("sign_in"), [login] { login->click(); },
                [] { return question_box() != nullptr; }, 500, 1000);
        }
        case 3: { // 是: the synchronisation runs to its end.
            const double started = clock_ms();
            step_ = QStringLiteral("sync");
            step_longest_ = 0;
            step_started_ = started;
            step_first_second_ = 0;
            QMessageBox *box = question_box();
            QTimer::singleShot(0, box->button(QMessageBox::Yes), &QAbstractButton::click);
            wait_for(
                [] {
                    return status_says(QStringLiteral("Synchronized completion")) ||
                           status_says(QStringLiteral("同步完成")) || status_says(QStringLiteral("同步未"));
                },
                [this, started] {
                    out(QStringLiteral("sync_ms %1").arg(ms(clock_ms() - started)));
                    out(QStringLiteral("step sync longest_block_ms %1 first_second_block_ms %2")
                            .arg(ms(step_longest_), ms(step_first_second_)));
                    step_.clear();
                    QTimer::singleShot(2000, this, [this] { next(); });
                });
            return;
        }
        case 4:
            return open_page(QStringLiteral("开放式基金净值"));
        case 5:
            return open_page(QStringLiteral("开放式基金排行"));
        case 6:
            return open_page(QStringLiteral("基金评级"));
        case 7:
            return open_page(QStringLiteral("基金经理"), QStringLiteral("manager_first_open"));
        case 8:
            return open_page(QStringLiteral("基金地图"), QStringLiteral("map_open_1"));
        case 9:
        case 11:
            return step(
                QStringLiteral("close_tab"), [this] { close_page_tab(); }, {}, 500, 500);
        case 10:
            return open_page(QStringLiteral("基金地图"), QStringLiteral("map_open_2"));
        case 12:
            return open_page(QStringLiteral("基金地图"), QStringLiteral("map_open_3"));
        case 13: // The fund's row in the search pop-up, then its detail window.
            return step(QStringLiteral("search_fund_code"), [this, fund] { search(fund); });
        case 14:
            return step(
                QStringLiteral("detail_window_first_load"),
                [] {
                    QLineEdit *box = search_box();
                    QTreeWidget *popup = search_popup(box);
                    QTreeWidgetItem *row = popup ? popup->topLevelItem(0) : nullptr;
                    if (!row) {
                        out(QStringLiteral("error no_search_row"));
                        return;
                    }
                    const QRect rect = popup->visualItemRect(row);
                    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, rect.center());
                },
                {}, 4000);
        case 15:
            return step(
                QStringLiteral("close_detail_window"),
                [] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->isVisible() && !w->inherits("MainWindow") && !w->inherits("QTreeWidget") &&
                            w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
                            w->close();
                },
                {}, 1000, 1000);
        case 16:
            return step(QStringLiteral("search_list_all_after_narrow"), [this] { search(QString()); });
        case 17:
            return step(QStringLiteral("search_list_all_over_list_all"), [this] { search(QString()); });
        case 18:
            return step(QStringLiteral("search_narrow_after_list_all"), [this, fund] { search(fund); });
        case 19: // 市场行情 from its menu entry: 270 cards and four boards.
            return open_page(QStringLiteral("市场行情"), QStringLiteral("market_distribution_open"));
        default:
            out(QStringLiteral("done_ms %1").arg(ms(since_launch_ms())));
            std::_Exit(0);
        }
    }

    void open_page(const QString &text, const QString &name = {})
    {
        QAction *action = action_of(text);
        if (!action) {
            out(QStringLiteral("error no_action %1").arg(text));
            std::_Exit(5);
        }
        step(name.isEmpty() ? QStringLiteral("page ") + text : name, [action] { action->trigger(); });
    }

    static QMessageBox *question_box()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w);
                box && box->isVisible() && box->button(QMessageBox::Yes))
                return box;
        return nullptr;
    }

    void wait_for(std::function<bool()> ready, std::function<void()> then)
    {
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [=] {
            if (!ready())
                return;
            poll->stop();
            poll->deleteLater();
            then();
        });
        poll->start();
    }

    QTimer tick_;
    QElapsedTimer clock_;
    double last_tick_ = 0;
    const bool trace_ = qEnvironmentVariableIsSet("TAMREL_PROBE_TRACE");
    double quiet_since_ = 0;
    double step_longest_ = 0;
    double step_started_ = -1e9; // the synchronisation's start, for its first second
    double step_first_second_ = 0;
    const double listed_block_ms_ = qEnvironmentVariableIsSet("TAMREL_PROBE_BLOCK_MS")
                                        ? qEnvironmentVariable("TAMREL_PROBE_BLOCK_MS").toDouble()
                                        : 30.0;
    double painted_ms_ = -1;
    double start_painted_ms_ = -1;
    double splash_gone_ms_ = -1;
    QPointer<QWidget> watch_paint_;
    QString step_;
    int stage_ = 0;
    int boxes_shown_ = 0;
};

void start_probe()
{
    // Only a widgets program: the application object being made is a QApplication.
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication"))
        new Probe;
}

struct Loader
{
    Loader()
    {
        since_launch_ms();
        // Only the program: helpers it starts (none today) would inherit the preload.
        qAddPreRoutine(start_probe);
    }
} loader;

} // namespace
