// The paging of every directory list page against the stand-in service: a failed second page shows
// one box of the page's kind and is asked for again by the next scroll; the failure of a page that
// a reload superseded shows nothing and changes nothing.
#include "fund_data/fund_company_widget.h"
#include "fund_data/fund_dividend_rank_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_manager_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/fund_split_widget.h"

#include "components/delegated_table.h"
#include "components/simple_message_box.h"
#include "fund_data/directory_list.h"

#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace fund_data;

namespace {

// A directory page opened on the environment: the page, its table and its list.
struct OpenPage
{
    std::unique_ptr<BasicWidget> page;
    QTreeWidget *table = nullptr;
    DirectoryList *list = nullptr;
    std::function<void()> refresh;
};

using Opener = std::function<OpenPage(FundDataTestEnv &env)>;

template <typename Page> Opener opener()
{
    return [](FundDataTestEnv &env) {
        std::unique_ptr<Page> page = open_page<Page>(env, {1000, 400});
        OpenPage open;
        open.table = page->table();
        open.list = page->list();
        Page *raw = page.get();
        open.refresh = [raw]() { raw->refresh(); };
        open.page = std::move(page);
        return open;
    };
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestDirectoryPaging : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;

    // Page 1 of a new load, shown.
    static bool first_page_shown(const OpenPage &open)
    {
        open.refresh();
        return QTest::qWaitFor(
            [&open]() {
                return open.table->topLevelItemCount() > 0 && !open.list->paging().in_flight() &&
                       open.list->paging().page() == 1;
            },
            5000);
    }

    // The rows of the table once they stop coming (a page is filled a slice at a time).
    static int settled_rows(const QTreeWidget *table)
    {
        int rows = -1;
        while (rows != table->topLevelItemCount()) {
            rows = table->topLevelItemCount();
            QTest::qWait(100);
        }
        return rows;
    }

    static ServiceFault failing(int delay_ms)
    {
        ServiceFault fault;
        fault.status = 200;
        fault.body = quoted("{'code':500,'message':'忙'}");
        fault.delay_ms = delay_ms;
        fault.times = 1;
        return fault;
    }

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>(250); // every list has a second page
        QVERIFY(env->valid());
    }

    void cleanup() { env.reset(); }

    void pages_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title"); // of the failure box
        QTest::addColumn<QString>("text");
        const QString error = QStringLiteral("错误:");
        QTest::newRow("companies") << opener<FundCompanyWidget>()
                                   << QStringLiteral("/fund/fund_company_list_pagination") << error
                                   << QStringLiteral("查询基金公司失败:忙");
        QTest::newRow("managers") << opener<fund_data::FundManagerWidget>()
                                  << QStringLiteral("/fund/fund_manager_list_pagination") << error
                                  << QStringLiteral("查询基金经理失败:忙");
        QTest::newRow("dividend ranking")
            << opener<FundDividendRankWidget>() << QStringLiteral("/fund/fund_dividend_rank_pagination")
            << error << QStringLiteral("查询基金分红排行失败:忙");
        QTest::newRow("ratings") << opener<FundRagingWidget>()
                                 << QStringLiteral("/fund/fund_rating_all_pagination") << error
                                 << QStringLiteral("查询基金评级失败:忙");
        QTest::newRow("dividends") << opener<FundDividendWidget>()
                                   << QStringLiteral("/fund/fund_dividend_list_pagination") << error
                                   << QStringLiteral("查询基金分红失败:忙");
        QTest::newRow("splits") << opener<FundSplitWidget>()
                                << QStringLiteral("/fund/fund_split_list_pagination")
                                << QStringLiteral("异常") << QStringLiteral("查询基金拆分失败:忙");
    }

    // A failed second page: one box, the position stays at page 1, the next scroll asks for page 2.
    void failed_second_page_data() { pages_data(); }
    void failed_second_page()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const OpenPage page = open(*env);
        QVERIFY(first_page_shown(page));
        const int rows = settled_rows(page.table);

        MsgBox::Recorder boxes;
        env->svc().set_fault(path, failing(0));
        scroll_to_end(page.table);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, title);
        QCOMPARE(boxes.shown().first().text, text);
        QCOMPARE(env->svc().last_request(path).query_value("page"), QStringLiteral("2"));
        QCOMPARE(page.list->paging().page(), 1);
        QVERIFY(!page.list->paging().in_flight());
        QCOMPARE(page.table->topLevelItemCount(), rows);

        page.table->verticalScrollBar()->setValue(0);
        scroll_to_end(page.table);
        QTRY_VERIFY(page.table->topLevelItemCount() > rows);
        QCOMPARE(env->svc().last_request(path).query_value("page"), QStringLiteral("2"));
        QCOMPARE(page.list->paging().page(), 2);
        QCOMPARE(boxes.count(), 1);
    }

    // A reload while scrolled to the end goes back to the top at once, before the new page 1 comes:
    // its rows then show from the top and ask for no page 2.
    void reload_while_scrolled_starts_at_the_top_data() { pages_data(); }
    void reload_while_scrolled_starts_at_the_top()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        const OpenPage page = open(*env);
        QVERIFY(first_page_shown(page));
        settled_rows(page.table);
        scroll_to_end(page.table);
        QTRY_VERIFY(page.list->paging().page() == 2 && !page.list->paging().in_flight());
        settled_rows(page.table);
        QScrollBar *bar = page.table->verticalScrollBar();
        QVERIFY(bar->value() > 0); // where page 2 was asked for
        const int requests = env->svc().request_count(path);
        page.refresh();
        QCOMPARE(bar->value(), 0);
        QTRY_VERIFY(page.list->paging().page() == 1 && !page.list->paging().in_flight());
        settled_rows(page.table);
        QCOMPARE(env->svc().request_count(path), requests + 1);
        QCOMPARE(bar->value(), 0);
    }

    // A second page that fails after a reload replaced its load: no box, the new page 1 stays.
    void superseded_failure_is_silent_data() { pages_data(); }
    void superseded_failure_is_silent()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        const OpenPage page = open(*env);
        QVERIFY(first_page_shown(page));

        MsgBox::Recorder boxes;
        env->svc().set_fault(path, failing(300));
        scroll_to_end(page.table);
        QTRY_VERIFY(page.list->paging().in_flight());
        QVERIFY(first_page_shown(page)); // answered at once; page 2 of the old load is still on its way
        const int rows = settled_rows(page.table);
        QTest::qWait(500);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(page.list->paging().page(), 1);
        QVERIFY(!page.list->paging().in_flight());
        QCOMPARE(page.table->topLevelItemCount(), rows);
        QCOMPARE(env->svc().request_count(path), 3);
    }
};

QTEST_MAIN(TestDirectoryPaging)
#include "tst_directory_paging.moc"
