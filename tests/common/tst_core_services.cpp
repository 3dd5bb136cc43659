/*
 * Checks services that the whole process shares: settings read from the environment, the login
 * state, singletons built on first use, a clock that can be fixed, and the opening of links, as
 * well as the style sheets put on widgets. Tests that change the environment, the clock or the
 * link handlers undo it at their end. The login state and the Counted singleton are not reset, so
 * their first checks hold only once per process.
 */
#include "common/clock.h"
#include "common/settings.h"
#include "common/singleton_meta.h"
#include "common/token_manager.h"
#include "components/browser.h"
#include "components/control_style.h"

#include <QDesktopServices>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <thread>
#include <vector>

// Catches the browser openings of the program.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Must stay a slot taking one QUrl: QDesktopServices finds it by its name through the
    // meta-object system.
    void open(const QUrl &url) { opened << url; }
};

// Counts its constructions in an atomic, since threads racing to build the singleton could
// otherwise corrupt the count. The value shows whose argument was used.
struct Counted
{
    static inline std::atomic_int constructions{0};
    explicit Counted(int v = 0) : value(v) { ++constructions; }
    int value;
};

class TestCoreServices : public QObject
{
    Q_OBJECT

private slots:
    void settings_base_url()
    {
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:5555/");
        // The trailing slash is dropped, so paths can be appended with their own.
        QCOMPARE(Settings::TAMREL_FUND_SERVICE_BASE_URL(), QStringLiteral("http://127.0.0.1:5555"));
        qunsetenv("TAMREL_FUND_SERVICE_BASE_URL");
        // The variable is looked up again on each call: removing it brings back the https default
        // at once.
        QVERIFY(Settings::TAMREL_FUND_SERVICE_BASE_URL().startsWith("https://"));
        QCOMPARE(Settings::version_text(), QStringLiteral(TAMREL_VERSION_TEXT));
        QCOMPARE(QString::fromLatin1(Settings::TAMREL_FUND_AUTH_TYPE), QStringLiteral("Bearer "));
    }

    void login_state_is_one_object()
    {
        TokenManager &first = TokenManager::instance();
        // Holds only while nothing has set the login state in this process; unset fields are null,
        // not empty text.
        QVERIFY(first.token().isNull());
        QVERIFY(!first.user_id().isValid());
        QVERIFY(first.user_name().isNull() && first.theme_name().isNull() && first.token_type().isNull());
        first.set_token("t1");
        first.set_user_id(42);
        QCOMPARE(TokenManager::instance().token(), QStringLiteral("t1"));
        QCOMPARE(TokenManager::instance().user_id_text(), QStringLiteral("42"));
        QCOMPARE(&TokenManager::instance(), &first);
        first.set_user_id(QStringLiteral("u-7"));
        QCOMPARE(first.user_id_text(), QStringLiteral("u-7"));
        // A floating id reads as digits when whole; one beyond the integer range keeps its own text.
        first.set_user_id(7.0);
        QCOMPARE(first.user_id_text(), QStringLiteral("7"));
        // 1e300 fits no 64-bit integer, so only the presence of a text is checked, not its form.
        first.set_user_id(1e300);
        QVERIFY(!first.user_id_text().isEmpty());
    }

    void singleton_constructs_once_across_threads()
    {
        std::vector<std::thread> threads;
        // Sized before the threads start: each writes its own element, so no lock is needed and
        // nothing reallocates.
        std::vector<Counted *> seen(8);
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([i, &seen]() { seen[i] = &SingletonMeta::instance<Counted>(i + 1); });
        for (auto &t : threads)
            t.join();
        // Eight threads passed 1 to 8, and which one built the object depends on scheduling. The
        // value is therefore compared with itself below, not with a fixed number.
        QCOMPARE(Counted::constructions.load(), 1);
        for (Counted *c : seen)
            QCOMPARE(c, seen.front());
        // Later arguments are ignored.
        const int value = seen.front()->value;
        QCOMPARE(SingletonMeta::instance<Counted>(99).value, value);
        QCOMPARE(Counted::constructions.load(), 1);
    }

    void clock_can_be_fixed()
    {
        Clock::set_fixed(QDate(2026, 5, 26));
        QCOMPARE(Clock::today(), QDate(2026, 5, 26));
        Clock::set_fixed(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
        QCOMPARE(Clock::now(), QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
        // The fixed time is static and would otherwise stay in force for later tests.
        Clock::reset();
        QVERIFY(!Clock::is_fixed());
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void browser_opens_only_web_links()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        // Caught as well, so a file link that slipped through would show up as a third opening
        // instead of starting a real program.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QVERIFY(open_in_browser(QStringLiteral("https://fund.example.com/a?b=1")));
        QVERIFY(open_in_browser(QUrl("http://example.org")));
        QVERIFY(!open_in_browser(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!open_in_browser(QStringLiteral("javascript:alert(1)")));
        // The scheme is right, but there is no host to open.
        QVERIFY(!open_in_browser(QStringLiteral("https://")));
        QVERIFY(!open_in_browser(QStringLiteral("not a url")));
        QCOMPARE(catcher.opened.size(), 2);
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
    }

    void styles_replace_only_their_widget()
    {
        QTreeWidget tree;
        // A sheet set beforehand shows that the style replaces the old text rather than adding to
        // it.
        tree.setStyleSheet("QTreeWidget { color: red; }");
        ControlStyle::apply_table_style(&tree);
        QVERIFY(tree.styleSheet().startsWith("QTreeWidget {"));
        QVERIFY(!tree.styleSheet().contains("red"));
        QVERIFY(tree.styleSheet().contains("QHeaderView::section:first { border-left: 1px solid #022E2F; }"));
        const QString table = tree.styleSheet();
        ControlStyle::apply_table_style(&tree);
        // Applying the style twice gives the same text, so repeated calls do not make the sheet
        // grow.
        QCOMPARE(tree.styleSheet(), table);

        ControlStyle::apply_vscroll_style(tree.verticalScrollBar());
        QVERIFY(tree.verticalScrollBar()->styleSheet().contains("QScrollBar:vertical"));
        // The style goes on the given scroll bar itself; neither its sibling nor the tree is
        // touched.
        QVERIFY(tree.horizontalScrollBar()->styleSheet().isEmpty());
        QCOMPARE(tree.styleSheet(), table);
    }
};

// Widgets need a full QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestCoreServices)
#include "tst_core_services.moc"
