#pragma once

// What the tests of the paged fund list pages (rankings, net values) share: a host that gives the
// signed-in user's token and otherwise does nothing, the setting of each case (a database, the
// stand-in service, no one signed in), the page of a kind, the texts of a table column and pictures
// of the pages.

#include "common/clock.h"
#include "common/token_manager.h"
#include "components/paged_fund_list_page.h"

#include "local_service_fixture.h"
#include "stub_page_host.h"
#include "test_database.h"

#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace list_page_test {

using StubHost = StubPageHost;

// The setting of a list page test: start() before each case (false when the database or the
// service did not start), stop() after it.
class ListPageTestBase : public QObject
{
protected:
    bool start()
    {
        db = std::make_unique<TestDatabase>();
        if (!db->isValid())
            return false;
        service = std::make_unique<LocalServiceFixture>(1000);
        if (!service->isValid())
            return false;
        TokenManager::instance().set_token(QString());
        TokenManager::instance().set_user_id(QVariant());
        return true;
    }

    void stop()
    {
        Clock::reset();
        service.reset();
        db.reset();
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LocalServiceFixture> service;
    StubHost host;
};

// The page of `kind`: "open", "money" or (any other) the exchange-traded funds' one.
template <typename Open, typename Money, typename Exchange>
std::unique_ptr<PagedFundListPage> make_page(const QString &kind, PageHost *host)
{
    if (kind == QLatin1String("open"))
        return std::make_unique<Open>(host);
    if (kind == QLatin1String("money"))
        return std::make_unique<Money>(host);
    return std::make_unique<Exchange>(host);
}

// The texts of column `c`, top to bottom.
inline QStringList column(QTreeWidget *table, int c)
{
    QStringList texts;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        texts.append(table->topLevelItem(i)->text(c));
    return texts;
}

// Pictures of the three kinds of page made by `make`, each loaded: `dir`/`prefix`_<kind>.png.
template <typename Make>
void save_pictures(const Make &make, PageHost *host, const QString &dir, const QString &prefix)
{
    for (const QString &kind :
         {QStringLiteral("open"), QStringLiteral("money"), QStringLiteral("exchange")}) {
        auto page = make(kind, host);
        page->resize(1500, 700);
        page->show();
        page->refresh();
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QVERIFY(page->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, prefix, kind)));
    }
}

} // namespace list_page_test
