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
#include "components/view_notice.h"
#include "fund_data/directory_list.h"

#include "client_idle.h"
#include "event_turns.h"
#include "fund_data_test_env.h"
#include "service_fault.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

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
Q_DECLARE_METATYPE(ServiceFault)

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

    // Every directory list: the text of its failed transfer (before the reason) and what its status
    // line says for a page that came.
    void lists_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("replied");
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("reason");
        struct List
        {
            const char *name;
            Opener open;
            const char *path;
            const char *failed;
            const char *replied;
        };
        const List lists[] = {
            {"companies", opener<FundCompanyWidget>(), "/fund/fund_company_list_pagination",
             "查询基金公司请求失败", "查询基金公司信息列表完成."},
            {"managers", opener<fund_data::FundManagerWidget>(), "/fund/fund_manager_list_pagination",
             "查询基金经理请求失败", "基金经理数据请求完毕."},
            {"dividend ranking", opener<FundDividendRankWidget>(), "/fund/fund_dividend_rank_pagination",
             "查询基金分红排行请求失败", "返回基金分红排行信息."},
            {"ratings", opener<FundRagingWidget>(), "/fund/fund_rating_all_pagination",
             "查询基金评级请求失败", "请求基金评级数据完毕."},
            {"dividends", opener<FundDividendWidget>(), "/fund/fund_dividend_list_pagination",
             "查询基金分红请求失败", "查询基金分红完毕."},
            {"splits", opener<FundSplitWidget>(), "/fund/fund_split_list_pagination", "查询基金拆分请求失败",
             "查询基金拆分完毕."},
        };
        ServiceFault status_500;
        status_500.status = 500;
        status_500.body = quoted("{'error':'boom'}");
        status_500.times = 1;
        ServiceFault cut;
        cut.cut_after_half_body = true;
        cut.times = 1;
        for (const List &list : lists) {
            QTest::addRow("%s, http 500", list.name)
                << list.open << QString::fromUtf8(list.path) << QString::fromUtf8(list.failed)
                << QString::fromUtf8(list.replied) << status_500
                << QStringLiteral("服务器内部错误（HTTP 500）");
            QTest::addRow("%s, cut", list.name)
                << list.open << QString::fromUtf8(list.path) << QString::fromUtf8(list.failed)
                << QString::fromUtf8(list.replied) << cut << QStringLiteral("连接在完整应答前中断");
        }
    }

    // A failed page 1 says why in the list's place (the heading, the failure with its reason, the
    // click line), its box keeps the failure's own text, and the status line says the failure and
    // its reason, never the text of a page that came; a click loads the list again, and
    // only that reply says its text.
    void failed_first_page_says_why_data() { lists_data(); }
    void failed_first_page_says_why()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QString, failed);
        QFETCH(QString, replied);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, reason);
        const OpenPage page = open(*env);
        MsgBox::Recorder boxes;
        QSignalSpy said(page.page.get(), &BasicWidget::status_bar_text_changed);
        env->svc().set_fault(path, fault);
        page.refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().text, failed + u'.');
        QTRY_VERIFY(ViewNotice::shown_on(page.table));
        ViewNotice *notice = ViewNotice::shown_on(page.table);
        QCOMPARE(notice->state(), ViewNotice::State::Failed);
        const QString with_reason = failed + QStringLiteral(": ") + reason;
        QCOMPARE(notice->text(), ViewNotice::load_failed_text() + u'\n' + with_reason +
                                     QStringLiteral("\n(点击此处重新载入)"));
        // The choosers of some lists load beside them and may say their own end later.
        QTRY_VERIFY(client_idle());
        QStringList texts;
        for (const QList<QVariant> &signal : said)
            texts.append(signal.first().toString());
        QVERIFY2(texts.contains(with_reason), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(replied), qPrintable(texts.join(u'|')));

        said.clear();
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(page.table->topLevelItemCount() > 0);
        QVERIFY(!ViewNotice::shown_on(page.table));
        QTRY_VERIFY(std::any_of(said.cbegin(), said.cend(), [&replied](const QList<QVariant> &signal) {
            return signal.first() == replied;
        }));
        QCOMPARE(boxes.count(), 1);
    }

    // Scrolling to the end with page 2 failing: one box; below the rows, which stay readable, the
    // list marks the failed page with its reason; a click there, once the stand-in answers again,
    // asks for page 2 again, its rows come and the mark goes.
    void failed_next_page_marked_data() { lists_data(); }
    void failed_next_page_marked()
    {
        QFETCH(Opener, open);
        QFETCH(QString, path);
        QFETCH(QString, failed);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, reason);
        const OpenPage page = open(*env);
        QVERIFY(first_page_shown(page));
        const int rows = settled_rows(page.table);

        MsgBox::Recorder boxes;
        env->svc().set_fault(path, fault);
        scroll_to_end(page.table);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(env->svc().last_request(path).query_value("page"), QStringLiteral("2"));
        auto *footer = page.page->findChild<QWidget *>(QStringLiteral("next_page_footer"));
        QVERIFY(footer);
        QTRY_VERIFY(footer->isVisible());
        ViewNotice *notice = ViewNotice::shown_on(footer);
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("第2页载入失败\n") + failed + QStringLiteral(": ") + reason +
                                     QStringLiteral("\n(点击此处重新载入)"));
        QTRY_VERIFY(footer->geometry().top() > page.table->geometry().bottom());
        QCOMPARE(page.table->topLevelItemCount(), rows);
        QVERIFY(!ViewNotice::shown_on(page.table));
        QCOMPARE(page.list->paging().page(), 1);

        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY(page.table->topLevelItemCount() > rows);
        QCOMPARE(env->svc().last_request(path).query_value("page"), QStringLiteral("2"));
        QTRY_COMPARE(page.list->paging().page(), 2);
        QTRY_VERIFY(!footer->isVisible());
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
