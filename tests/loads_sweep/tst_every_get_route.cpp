// Every GET route of the stand-in service has its row in the sweep (rows_all.h): a screen that loads
// it, or the test that covers a route no page loads; every row names a route the service answers,
// once for its screen; a row that says where a route is covered names tests CTest runs. A route
// added without a row fails here, with its path named. And the sweep's own machinery: a screen
// that sends a route no row of its screen covers is named by the sweep, though another screen's
// row covers the route.
#include "rows_all.h"

#include "ctest_names.h"
#include "local_service.h"
#include "screen_sweep.h"

#include <QRegularExpression>
#include <QSet>

class TestEveryGetRoute : public QObject
{
    Q_OBJECT

private slots:
    void every_get_route_has_a_row()
    {
        LocalService service(10);
        const QList<sweep::Row> rows = sweep::all_rows();
        QSet<QString> with_row;
        for (const sweep::Row &row : rows)
            with_row.insert(row.route);
        QStringList without_row;
        for (const RouteTable::Listed &route : service.routes()) {
            if (route.method == "GET" && !with_row.contains(route.path))
                without_row << route.path;
        }
        QVERIFY2(without_row.isEmpty(),
                 qPrintable(QStringLiteral("GET routes without a row in the load sweep: ") +
                            without_row.join(QStringLiteral(", "))));
    }

    void every_row_names_a_get_route_once_for_its_screen()
    {
        LocalService service(10);
        QSet<QString> listed;
        for (const RouteTable::Listed &route : service.routes()) {
            if (route.method == "GET")
                listed.insert(route.path);
        }
        QSet<QString> seen;
        for (const sweep::Row &row : sweep::all_rows()) {
            // A screen that reads nothing of its own has a row without a route.
            QVERIFY2(listed.contains(row.route) || (row.route.isEmpty() && (row.open || row.open_modal)),
                     qPrintable(row.route + QStringLiteral(": no such GET route")));
            const QString key = row.screen + QLatin1Char(' ') + row.route;
            QVERIFY2(!seen.contains(key), qPrintable(key + QStringLiteral(": two rows")));
            seen.insert(key);
            // A row either opens what loads the route or says where the route is covered.
            QVERIFY2((row.open || row.open_modal) != !row.covered_elsewhere.isEmpty(), qPrintable(row.route));
            // A row that opens a view says on which screen.
            QVERIFY2(
                !(row.open || row.open_modal) || !row.screen.isEmpty(),
                qPrintable(row.route + QStringLiteral(" (") + row.name + QStringLiteral("): no screen")));
        }
    }

    // A route covered elsewhere names tests, and each is one that CTest runs.
    void covered_elsewhere_names_tests_that_run()
    {
        QSet<QString> tests;
        for (const char *name : ctest_names)
            tests.insert(QString::fromLatin1(name));
        QVERIFY(tests.contains(QStringLiteral("loads_sweep_tst_every_get_route")));
        static const QRegularExpression test_name(QStringLiteral("\\b[a-z_]+_tst_[a-z0-9_]+\\b"));
        for (const sweep::Row &row : sweep::all_rows()) {
            if (row.covered_elsewhere.isEmpty())
                continue;
            QStringList named;
            for (auto match = test_name.globalMatch(row.covered_elsewhere); match.hasNext();)
                named << match.next().captured();
            QVERIFY2(!named.isEmpty(),
                     qPrintable(row.route + QStringLiteral(": names no test: ") + row.covered_elsewhere));
            for (const QString &name : named)
                QVERIFY2(tests.contains(name), qPrintable(row.route + QStringLiteral(": ") + name +
                                                          QStringLiteral(" is no test CTest runs")));
        }
    }

    // Every page the screen sweep reaches (its table's pages: the menus' pages, the ledger page's
    // views and tabs, the detail windows' tabs) is a screen of the sweep: a screen of its rows is
    // the page, or the page lies within it (the account summary's tabs in "ledger/账户汇总").
    void every_page_of_the_screen_sweep_is_swept()
    {
        QSet<QString> screens;
        for (const sweep::Row &row : sweep::all_rows())
            screens.insert(row.screen);
        // Pages of the screen sweep under another name here: the ledger page as its menu entry
        // opens it is its account summary.
        const QMap<QString, QString> named_here = {
            {QStringLiteral("menu/我的基金/基金账本"), QStringLiteral("ledger/账户汇总")},
        };
        QStringList unswept;
        for (const auto &[key, row] : screen_sweep::table()) {
            if (row.opens != screen_sweep::Opens::Page)
                continue;
            bool swept = screens.contains(named_here.value(key, key));
            for (const QString &screen : screens)
                swept = swept || key.startsWith(screen + QLatin1Char('/'));
            if (!swept)
                unswept << key;
        }
        QVERIFY2(unswept.isEmpty(), qPrintable(QStringLiteral("pages of the screen sweep without a screen in "
                                                              "the load sweep: ") +
                                               unswept.join(QStringLiteral(", "))));
    }

    // A new screen that loads a route another screen's row covers: the sweep names what it sends.
    void a_new_screen_of_a_covered_route_is_named()
    {
        sweep::Program program;
        QVERIFY(program.ready());
        // A screen the sweep has no rows for, reached as 基金公司 is: it sends the companies' list,
        // which 基金公司's row covers, but not for this screen; its row's route it never sends.
        const QList<sweep::Row> rows = {
            sweep::on(QStringLiteral("scratch/新页面"), {QStringLiteral("/fund/fund_new_found_ths"), "新页面",
                                                         sweep::menu(&MainWindow::act_fund_company)})};
        QList<sweep::Row> every_row = sweep::all_rows();
        every_row << rows;
        QStringList problems;
        for (const sweep::Case &one : sweep::derive_cases(program, rows, every_row)) {
            if (!one.problem.isEmpty())
                problems << one.problem;
        }
        QCOMPARE(
            problems,
            QStringList(
                {QStringLiteral("scratch/新页面 never sends GET /fund/fund_new_found_ths (its row: 新页面)"),
                 QStringLiteral("scratch/新页面 sends GET /fund/fund_company_list_pagination, which "
                                "no row of the sweep covers")}));
    }
};

QTEST_MAIN(TestEveryGetRoute)
#include "tst_every_get_route.moc"
