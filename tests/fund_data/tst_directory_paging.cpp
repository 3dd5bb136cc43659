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
#include "components/msg_box.h"
#include "fund_data/directory_list.h"

#include "client_idle.h"
#include "event_turns.h"
#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QTest>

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

    // The rows of the table once they stop coming (a page is filled a slice at a time, one slice
    // at each turn of the event loop: a turn that adds none ends the filling).
    static int settled_rows(const QTreeWidget *table)
    {
        int rows = -1;
        while (rows != table->topLevelItemCount()) {
            rows = table->topLevelItemCount();
            if (!queued_work_done(1))
                return -1;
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
        QTRY_VERIFY(client_idle()); // page 2 of the old load has failed (or was aborted), and is handled
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(page.list->paging().page(), 1);
        QVERIFY(!page.list->paging().in_flight());
        QCOMPARE(page.table->topLevelItemCount(), rows);
        QCOMPARE(env->svc().request_count(path), 3);
    }

    // Paging numbers that the list cannot hold (a page or page size whose rows would be numbered
    // beyond int, a page below 1, a negative page count) refuse the reply with the page's parse text:
    // no row, the position stays, no page beyond int is asked for. A page the list can hold is shown
    // and numbered on; the next page is asked for only while the page is below the page count.
    void hostile_numbers_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("numbers"); // the paging members of the reply's result
        QTest::addColumn<QString>("text");       // the failure box; empty: the rows are shown
        QTest::addColumn<int>("number_column");
        QTest::addColumn<QString>("first");     // the number of the first row shown
        QTest::addColumn<QStringList>("asked"); // the pages asked for, once the list is scrolled to its end
        const QString companies = QStringLiteral("/fund/fund_company_list_pagination");
        const QString ratings = QStringLiteral("/fund/fund_rating_all_pagination");
        const QString ranking = QStringLiteral("/fund/fund_dividend_rank_pagination");
        QTest::newRow("page at the int limit, no page count")
            << opener<FundCompanyWidget>() << companies << QByteArray(R"("page":2147483647,"page_size":100)")
            << "解析基金公司数据异常:result 字段 page 超出范围" << 0 << "" << QStringList{"1"};
        QTest::newRow("page at the int limit, negative page count")
            << opener<FundCompanyWidget>() << companies << QByteArray(R"("page":2147483647,"page_count":-1)")
            << "解析基金公司数据异常:result 字段 page_count 超出范围" << 0 << "" << QStringList{"1"};
        QTest::newRow("page 3 of pages of int size")
            << opener<FundRagingWidget>() << ratings
            << QByteArray(R"("page":3,"page_size":2147483647,"page_count":5)")
            << "解析基金评级数据异常:result 字段 page_size 超出范围" << 1 << "" << QStringList{"1"};
        QTest::newRow("page 0") << opener<FundRagingWidget>() << ratings
                                << QByteArray(R"("page":0,"page_size":100,"page_count":2)")
                                << "解析基金评级数据异常:result 字段 page 超出范围" << 1 << ""
                                << QStringList{"1"};
        QTest::newRow("page size 0") << opener<FundDividendRankWidget>() << ranking
                                     << QByteArray(R"("page":1,"page_size":0,"page_count":2)")
                                     << "解析基金分红排行数据异常:result 字段 page_size 超出范围" << 1 << ""
                                     << QStringList{"1"};
        QTest::newRow("no page count: no further page")
            << opener<FundDividendRankWidget>() << ranking << QByteArray(R"("page":1,"page_size":100)") << ""
            << 1 << "1" << QStringList{"1"};
        QTest::newRow("page 2 of 3, 60 a page") << opener<FundCompanyWidget>() << companies
                                                << QByteArray(R"("page":2,"page_size":60,"page_count":3)")
                                                << "" << 0 << "61" << QStringList{"1", "3"};
        QTest::newRow("last page") << opener<FundRagingWidget>() << ratings
                                   << QByteArray(R"("page":"4","page_size":60,"page_count":4)") << "" << 1
                                   << "181" << QStringList{"1"};
    }

    void hostile_numbers()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QByteArray, numbers);
        QFETCH(QString, text);
        QFETCH(int, number_column);
        QFETCH(QString, first);
        QFETCH(QStringList, asked);
        QByteArray rows;
        for (int i = 0; i < 60; ++i)
            rows += QStringLiteral(R"(%1{"fund_code":"%2","fund_abbr":"基金%3","name":"公司%3"})")
                        .arg(i == 0 ? "" : ",")
                        .arg(100000 + i)
                        .arg(i)
                        .toUtf8();
        env->svc().set_reply(
            path, 200, R"({"code":200,"message":"","result":{)" + numbers + R"(,"data":[)" + rows + "]}}");
        MsgBox::Recorder boxes;
        const OpenPage page = open(*env);
        page.refresh();
        if (!text.isEmpty()) {
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.shown().first().text, text);
            QCOMPARE(page.table->topLevelItemCount(), 0);
            QCOMPARE(page.list->paging().page(), 0);
            QVERIFY(!page.list->paging().in_flight());
            return;
        }
        QTRY_COMPARE(page.table->topLevelItemCount(), 60);
        QCOMPARE(page.table->topLevelItem(0)->text(number_column), first);
        scroll_to_end(page.table);
        QTRY_VERIFY(client_idle()); // every page asked has been answered
        QTRY_COMPARE(env->svc().request_count(path), int(asked.size()));
        QStringList pages;
        for (const ServiceRequest &request : env->svc().requests())
            if (request.path == path)
                pages.append(request.query_value("page"));
        QCOMPARE(pages, asked);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestDirectoryPaging)
#include "tst_directory_paging.moc"
