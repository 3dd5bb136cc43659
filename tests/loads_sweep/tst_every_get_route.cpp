// Every GET route of the stand-in service has its row in the sweep (rows_all.h): the page or view that
// loads it, or the test that covers a route no page loads; and every row names a route the service
// answers. A route added without a row fails here, with its path named.
#include "rows_all.h"

#include "local_service.h"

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

    void every_row_names_a_get_route_once()
    {
        LocalService service(10);
        QSet<QString> listed;
        for (const RouteTable::Listed &route : service.routes()) {
            if (route.method == "GET")
                listed.insert(route.path);
        }
        QSet<QString> seen;
        for (const sweep::Row &row : sweep::all_rows()) {
            QVERIFY2(listed.contains(row.route),
                     qPrintable(row.route + QStringLiteral(": no such GET route")));
            QVERIFY2(!seen.contains(row.route), qPrintable(row.route + QStringLiteral(": two rows")));
            seen.insert(row.route);
            // A row either opens what loads the route or says where the route is covered.
            QVERIFY2((row.open || row.open_modal) != !row.covered_elsewhere.isEmpty(), qPrintable(row.route));
        }
    }
};

QTEST_MAIN(TestEveryGetRoute)
#include "tst_every_get_route.moc"
