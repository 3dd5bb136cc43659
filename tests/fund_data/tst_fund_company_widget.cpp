// The fund company page against the stand-in service: the paged list and its cells, scroll paging
// (failed page asked again, one request per reload), the letter filter with late page replies,
// the refresh button, and the failure boxes.
#include "fund_data/fund_company_widget.h"

#include "components/msg_box.h"
#include "fund_data/directory_list.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "sample_fund_directory.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The list and the letter filter have separate endpoints, so counting requests per path tells
// which of the two the page asked.
const QString page_path = QStringLiteral("/fund/fund_company_list_pagination");
const QString letter_path = QStringLiteral("/fund/filter_fund_company_by_letter");
} // namespace

// Every test starts with a new environment and a new page that has not loaded yet, both made in
// init() and taken down in cleanup(). Canned replies, delays and request counts therefore do not
// carry over from one test to the next.
class TestFundCompanyWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    // Declared after the environment, so it would also be destroyed first if the test object went
    // away without cleanup().
    std::unique_ptr<FundCompanyWidget> page;

    // Returns true as soon as the count is exactly `rows`, or false after five seconds. It does
    // not show that the count stays there, so tests that rule out further loading also wait for
    // the client to be idle.
    bool wait_rows(int rows)
    {
        return QTest::qWaitFor([&]() { return page->table()->topLevelItemCount() == rows; }, 5000);
    }

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        page = open_page<FundCompanyWidget>(*env, {900, 400});
    }

    // Qt Test runs this after a failed test too. The page goes first, because it was opened on the
    // environment and may still have requests under way to its service.
    void cleanup()
    {
        page.reset();
        env.reset();
    }

    void first_page_and_cells()
    {
        // The spies are connected before refresh(), so the very first status text is caught as
        // well.
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        QSignalSpy finished(page.get(), &BasicWidget::status_bar_progress_finished);
        // Opening the page sends nothing; loading begins with refresh().
        QCOMPARE(env->svc().request_count(page_path), 0);
        page->refresh();
        QVERIFY(wait_rows(100));
        // No reply has come yet, so the total number of pages is still told as 0.
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("开始查询基金公司信息(第1页/共0页)..."));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("查询基金公司信息列表完成."));
        QVERIFY(finished.count() >= 1);
        const ServiceRequest request = env->svc().last_request(page_path);
        QCOMPARE(request.query_value("page"), QStringLiteral("1"));
        QCOMPARE(request.query_value("page_size"), QStringLiteral("100"));
        // The company list is asked for without credentials.
        QVERIFY(!request.has_header("Authorization"));

        const QTreeWidget *table = page->table();
        QCOMPARE(table->topLevelItem(0)->text(0), QStringLiteral("1"));
        QCOMPARE(table->topLevelItem(99)->text(0), QStringLiteral("100"));
        QCOMPARE(table->topLevelItem(0)->text(1), sample_fund_directory::company_name(0));
        QCOMPARE(table->topLevelItem(0)->foreground(1).color(), QColor(Qt::yellow));
        QCOMPARE(table->topLevelItem(0)->text(2).size(), 10);                 // date of a date-time text
        QCOMPARE(table->topLevelItem(3)->text(2), QStringLiteral("--"));      // empty date
        QCOMPARE(table->topLevelItem(4)->text(3), QStringLiteral("--"));      // zero scale
        QCOMPARE(table->topLevelItem(2)->text(5), QStringLiteral("--"));      // null manager count
        QVERIFY(!table->topLevelItem(1)->text(3).contains(QLatin1Char(','))); // as received
        // The first cell keeps the record itself under the service's field names, next to the
        // formatted texts.
        QCOMPARE(table->topLevelItem(0)->data(0, Qt::UserRole).toMap().value("name").toString(),
                 sample_fund_directory::company_name(0));
        // A plain tree: its rows keep the room of the branch marks.
        QVERIFY(table->rootIsDecorated());
    }

    // The sample has 230 companies, so pages of 100 give 100, 200 and then 230 rows, the third
    // page being a short one.
    void scroll_paging()
    {
        page->refresh();
        QVERIFY(wait_rows(100));
        scroll_to_end(page->table());
        QVERIFY(wait_rows(200));
        // Numbering runs on across pages: index 100, the first row of page 2, is number 101.
        QCOMPARE(page->table()->topLevelItem(100)->text(0), QStringLiteral("101"));
        scroll_to_end(page->table());
        QVERIFY(wait_rows(230));
        // Taken once the last page is shown, so that any request caused by the next scroll would
        // raise it.
        const int sent = env->svc().request_count(page_path);
        scroll_to_end(page->table());
        QTRY_VERIFY(client_idle());                          // a page asked would have been answered by now
        QCOMPARE(env->svc().request_count(page_path), sent); // last page shown: nothing more
    }

    void failed_page_is_asked_again()
    {
        page->refresh();
        QVERIFY(wait_rows(100));
        MsgBox::Recorder boxes;
        env->svc().set_reply(page_path, 200, quoted("{'code':500,'message':'服务异常'}"), 1);
        scroll_to_end(page->table());
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), QStringLiteral("查询基金公司失败:服务异常"));
        // The bar already stands at its end, and setting an unchanged value emits no signal.
        // Moving it away first makes the next scroll a real change.
        page->table()->verticalScrollBar()->setValue(0);
        scroll_to_end(page->table());
        QVERIFY(wait_rows(200));
        // Page 2 again, not 3: a failed page does not move the paging forward.
        QCOMPARE(env->svc().last_request(page_path).query_value("page"), QStringLiteral("2"));
    }

    void reload_after_scrolling_sends_one_request()
    {
        page->refresh();
        QVERIFY(wait_rows(100));
        scroll_to_end(page->table());
        QVERIFY(wait_rows(200));
        // Forgets the two pages loaded so far, so the count checked below covers the reload alone.
        env->svc().clear_requests();
        // Keeps the reload's reply under way while the emptied table is laid out and scrolled,
        // which is when a second request could slip out.
        env->svc().set_delay(page_path, 200);
        page->refresh(); // the table empties: the scroll bar jumps, the view lays out again
        QVERIFY(queued_work_done());
        scroll_to_end(page->table(), false);
        QVERIFY(wait_rows(100));
        QTRY_VERIFY(client_idle()); // a page asked would have been answered by now
        // A scroll taken for a wish for more rows during the reload would make this 2.
        QCOMPARE(env->svc().request_count(page_path), 1);
        QCOMPARE(page->table()->topLevelItem(0)->text(0), QStringLiteral("1"));
    }

    // A reload tells the page count of the list shown before it, not 0.
    void reload_tells_last_page_count()
    {
        page->refresh();
        QVERIFY(wait_rows(100));
        // Created after the first load, so its first entry is the text that begins the reload.
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        page->refresh();
        QVERIFY(wait_rows(100));
        // The 230 companies fill three pages of 100. The count is known from the first load and is
        // kept while the list starts again at page 1.
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("开始查询基金公司信息(第1页/共3页)..."));
    }

    void letter_filter_drops_late_page()
    {
        // Holds the page reply back, so that the letter is chosen while it is still on its way.
        env->svc().set_delay(page_path, 300);
        page->refresh();
        page->letter_combo()->setCurrentText(QStringLiteral("B"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        // Without this wait the names could be checked before the late reply had its chance to add
        // rows to the letter's list.
        QTRY_VERIFY(client_idle()); // the page reply has come and gone (or was aborted)
        QCOMPARE(env->svc().last_request(letter_path).query_value("letter"), QStringLiteral("B"));
        const QStringList names = column_texts(page->table(), 1);
        for (const QString &name : names)
            QVERIFY2(name.startsWith(QStringLiteral("博")), qPrintable(name));
        // The letter's rows are numbered from 1, not after rows of the page that was dropped.
        QCOMPARE(column_texts(page->table(), 0).first(), QStringLiteral("1"));
        // A letter result loads nothing on scroll.
        const int sent = env->svc().request_count(page_path);
        scroll_to_end(page->table(), false);
        QCOMPARE(env->svc().request_count(page_path), sent);
    }

    void refresh_button_resets_letter_with_one_request()
    {
        page->letter_combo()->setCurrentText(QStringLiteral("C"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        // Drops the letter request made above, so that the zero expected for that path is about
        // the button alone.
        env->svc().clear_requests();
        // The button is looked up by its object name, so that name has to stay in step with the
        // page.
        page->findChild<QPushButton *>("refresh_button")->click();
        QVERIFY(wait_rows(100));
        QCOMPARE(page->letter_combo()->currentText(), QStringLiteral("全部"));
        QCOMPARE(env->svc().request_count(page_path), 1);
        // Setting the combo box back to "全部" must not count as a new choice, or the button would
        // send a request of its own for it.
        QCOMPARE(env->svc().request_count(letter_path), 0);
    }

    void empty_letter_is_silent()
    {
        MsgBox::Recorder boxes;
        page->letter_combo()->setCurrentText(QStringLiteral("V")); // no company files under V
        // The client is also idle before anything is sent, so the request must be seen first for
        // the idle check below to mean anything.
        QVERIFY(env->service->wait_for_requests(1, 5000, letter_path));
        // The letter's reply, read on the list's own thread, is handled.
        QTRY_VERIFY(client_idle(page.get()));
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    // Rows give the HTTP status, the reply body and the text of the one box expected; the title is
    // the same for all of them and is checked in failures().
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // empty: no box
        QTest::newRow("http 500") << 500 << QByteArray("{}") << "查询基金公司请求失败.";
        // The service's own message is put after the colon. The JSON array further down has no
        // message to take, so it ends in "未知错误".
        QTest::newRow("code 500") << 200 << quoted("{'code':500,'message':'服务异常'}")
                                  << "查询基金公司失败:服务异常";
        QTest::newRow("code as text") << 200 << quoted("{'code':'200','message':'m','result':{}}")
                                      << "查询基金公司失败:返回的 code 类型不正确";
        QTest::newRow("not json") << 200 << QByteArray("<html>")
                                  << "解析基金公司数据异常:返回内容不是有效的 JSON";
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << "查询基金公司失败:未知错误";
        QTest::newRow("empty data") << 200
                                    << quoted("{'code':200,'message':'','result':{'page':1,'data':[]}}")
                                    << "查询基金公司为空.";
        // A data member of the wrong kind cannot be read: it is no empty list.
        QTest::newRow("data of the wrong kind")
            << 200 << quoted("{'code':200,'message':'','result':{'page':1,'data':{'a':1}}}")
            << "解析基金公司数据异常:data 不是列表";
        // A successful reply without a result member passes silently, whereas a result of the
        // wrong type, in the next row, is an error.
        QTest::newRow("no result") << 200 << quoted("{'code':200,'message':''}") << "";
        QTest::newRow("result a list") << 200 << quoted("{'code':200,'message':'','result':[1]}")
                                       << "解析基金公司数据异常:result 不是对象";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        MsgBox::Recorder boxes;
        env->svc().set_reply(page_path, status, body);
        page->refresh();
        // Makes sure the request went out; in the silent case an idle client and no box would
        // otherwise prove nothing.
        QVERIFY(env->service->wait_for_requests(1, 5000, page_path));
        if (text.isEmpty()) {
            QTRY_VERIFY(client_idle()); // the reply is handled
            QCOMPARE(boxes.count(), 0);
        } else {
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.texts().at(0), text);
            QCOMPARE(boxes.titles().at(0), QStringLiteral("错误:"));
        }
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        // Paging must be free again after every outcome, the silent one included, since a failed
        // page has to be loadable once more.
        QVERIFY(!page->list()->paging().in_flight());
    }
};

// Runs the slots above, with init() and cleanup() around each test and around each row of
// failures_data().
QTEST_MAIN(TestFundCompanyWidget)
#include "tst_fund_company_widget.moc"
