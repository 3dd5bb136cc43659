// The dividend ranking, dividend and split pages against the stand-in service: rows merged by
// fund code per page, follow marks, value formats, the year filter with late page replies, a follow
// while a year is shown, long years filled bit by bit (and dropped for a newer choice), one request
// per reload, a failed page asked again, and the failure boxes of each page.
#include "fund_data/fund_dividend_rank_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_split_widget.h"

#include "common/clock.h"
#include "components/delegated_table.h"
#include "components/simple_message_box.h"
#include "fund_data/directory_list.h"
#include "options/option_config.h"

#include "fund_data_test_env.h"
#include "sample_data.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using fund_data::FundDividendWidget;
using fund_data::FundSplitWidget;

namespace {
const QString rank_path = QStringLiteral("/fund/fund_dividend_rank_pagination");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString dividend_path = QStringLiteral("/fund/fund_dividend_list_pagination");
const QString dividend_year_path = QStringLiteral("/fund/fund_dividend_by_year");
const QString split_path = QStringLiteral("/fund/fund_split_list_pagination");
// A year reply of `count` records of the year 2025, codes "9" followed by five digits; record
// `repeated` repeats the code of record 0.
QByteArray long_year(int count, int repeated)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        const int code = i == repeated ? 0 : i;
        rows.push_back({{"fund_code", QStringLiteral("9%1").arg(code, 5, 10, QLatin1Char('0')).toStdString()},
                        {"fund_abbr", "长年" + std::to_string(i)},
                        {"record_date", "2025-03-04"},
                        {"ex_dividend_date", "2025-03-05"},
                        {"dividend", 0.01 * (i % 70)},
                        {"dividend_payment_date", "2025-03-07"}});
    }
    const nlohmann::ordered_json body = {{"code", 200}, {"message", ""}, {"result", {{"data", rows}}}};
    return QByteArray::fromStdString(body.dump());
}

} // namespace

class TestFundDividendWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;

    template <typename Page> std::unique_ptr<Page> open() { return open_page<Page>(*env, {900, 400}); }

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
    }

    void cleanup()
    {
        Clock::reset();
        env.reset();
    }

    void merge_by_fund_code()
    {
        const auto rows = nlohmann::ordered_json::parse(
            R"([{"fund_code":"A","v":1},{"fund_code":"B","v":2},{"fund_code":"A","v":3},7,{"v":4},{"fund_code":"C","v":5}])");
        const auto merged = fund_data::merge_by_fund_code(rows);
        QCOMPARE(merged.size(), std::size_t(4));
        QCOMPARE(merged[0]["v"].get<int>(), 3); // first place, last values
        QCOMPARE(merged[1]["fund_code"].get<std::string>(), std::string("B"));
        QCOMPARE(merged[2]["v"].get<int>(), 4); // no code: kept where it stands
        QCOMPARE(merged[3]["fund_code"].get<std::string>(), std::string("C"));
    }

    void rank_page_rows_and_marks()
    {
        QVERIFY(OptionConfig::insert_my_follow_funds(env->user.id, SampleData::fund_code(1), "2026-01-01"));
        auto page = open<FundDividendRankWidget>();
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        QSignalSpy progress(page.get(), &BasicWidget::status_bar_progress_updated);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 99); // page 1 repeats one code
        QCOMPARE(texts.first().at(0).toString(), QStringLiteral("开始查询基金分红排行信息..."));
        QCOMPARE(texts.last().at(0).toString(), QStringLiteral("基金分红排行表渲染完毕."));
        QCOMPARE(progress.last().at(0).toString(), QStringLiteral("渲染基金分红排行:"));
        QCOMPARE(progress.last().at(1).toInt(), 100);
        QTreeWidgetItem *repeated = page->table()->topLevelItem(2);
        QCOMPARE(repeated->text(2), SampleData::fund_code(2));
        // The later row's values, at the first row's place.
        QCOMPARE(repeated->text(4), QString::number((250 - 6) * 0.0137 + 0.5, 'f', 4));
        QCOMPARE(page->table()->topLevelItem(1)->data(0, Qt::UserRole + 1).toString(),
                 QStringLiteral("followed"));
        QVERIFY(!page->table()->topLevelItem(1)->icon(0).isNull());
        QCOMPARE(page->table()->topLevelItem(0)->data(0, Qt::UserRole + 1).toString(),
                 QStringLiteral("unfollowed"));
        QCOMPARE(DelegatedTable::row_fund_code(page->table()->topLevelItem(0)), SampleData::fund_code(0));
        // Numeric texts read as numbers; the date part before "T".
        QCOMPARE(page->table()->topLevelItem(1)->text(4), QString::number(249 * 0.0137, 'f', 4));
        QVERIFY(!page->table()->topLevelItem(0)->text(6).contains(QLatin1Char('T')));
        // Page 2 numbers on from 101.
        scroll_to_end(page->table());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 199);
        QCOMPARE(page->table()->topLevelItem(99)->text(1), QStringLiteral("101"));
    }

    void rank_reload_after_scrolling_sends_one_request()
    {
        auto page = open<FundDividendRankWidget>();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 99);
        scroll_to_end(page->table());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 199);
        env->svc().clear_requests();
        env->svc().set_delay(rank_path, 200);
        page->refresh();
        QTest::qWait(50);
        scroll_to_end(page->table(), false);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 99);
        QTest::qWait(100);
        QCOMPARE(env->svc().request_count(rank_path), 1);
    }

    void rank_failed_page_is_asked_again()
    {
        auto page = open<FundDividendRankWidget>();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 99);
        MsgBox::Recorder boxes;
        env->svc().set_reply(rank_path, 503, "{}", 1);
        scroll_to_end(page->table());
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), QStringLiteral("查询基金分红排行请求失败."));
        page->table()->verticalScrollBar()->setValue(0);
        scroll_to_end(page->table());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 199);
        QCOMPARE(env->svc().last_request(rank_path).query_value("page"), QStringLiteral("2"));
    }

    void year_filter_drops_late_page()
    {
        Clock::set_fixed(QDate(2026, 5, 25));
        auto page = open<FundDividendWidget>();
        QCOMPARE(page->year_combo()->itemText(0), QStringLiteral("全部"));
        QCOMPARE(page->year_combo()->itemText(1), QStringLiteral("2026"));
        QCOMPARE(page->year_combo()->itemText(page->year_combo()->count() - 1), QStringLiteral("2020"));
        env->svc().set_delay(dividend_path, 300);
        page->refresh();
        page->year_combo()->setCurrentText(QStringLiteral("2024"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTest::qWait(500);
        QCOMPARE(env->svc().last_request(dividend_year_path).query_value("year"), QStringLiteral("2024"));
        for (const QString &date : column_texts(page->table(), 4))
            QVERIFY2(date.startsWith(QStringLiteral("2024")), qPrintable(date));
        QCOMPARE(page->table()->topLevelItem(0)->text(1), QStringLiteral("1"));
        // The refresh button puts the filter back without a year request: one page request.
        env->svc().clear_requests();
        env->svc().set_delay(dividend_path, 0);
        page->findChild<QPushButton *>("refresh_button")->click();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QCOMPARE(page->year_combo()->currentText(), QStringLiteral("全部"));
        QCOMPARE(env->svc().request_count(dividend_path), 1);
        QCOMPARE(env->svc().request_count(dividend_year_path), 0);
    }

    void follow_while_a_year_is_shown_asks_for_that_year_again()
    {
        Clock::set_fixed(QDate(2026, 5, 25));
        auto page = open<FundDividendWidget>();
        page->year_combo()->setCurrentText(QStringLiteral("2024"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        const QStringList codes = column_texts(page->table(), 2);
        auto first_mark = [&page]() {
            const QTreeWidgetItem *first = page->table()->topLevelItem(0);
            return first ? first->data(0, Qt::UserRole + 1).toString() : QString();
        };
        QCOMPARE(first_mark(), QStringLiteral("unfollowed"));
        // Follow, then unfollow, the first fund: each time the year is asked for again (not page 1
        // of all records) and its rows come back with the new mark, the filter still on the year.
        for (const QString &mark : {QStringLiteral("followed"), QStringLiteral("unfollowed")}) {
            env->svc().clear_requests();
            page->table()->setCurrentItem(page->table()->topLevelItem(0));
            page->table()->_on_action_add_followed();
            QVERIFY(env->service->wait_for_requests(1, 5000, dividend_year_path));
            QTRY_COMPARE(first_mark(), mark);
            QCOMPARE(env->svc().last_request(dividend_year_path).query_value("year"), QStringLiteral("2024"));
            QTRY_COMPARE(column_texts(page->table(), 2), codes);
            QCOMPARE(page->year_combo()->currentText(), QStringLiteral("2024"));
            QCOMPARE(env->svc().request_count(dividend_path), 0);
        }
        QCOMPARE(env->svc().request_count(follow_path + QStringLiteral("/") + codes.first()), 1);
    }

    void long_year_fills_completely_in_order()
    {
        Clock::set_fixed(QDate(2026, 5, 25));
        const int records = 3000;
        env->svc().set_reply(dividend_year_path, 200, long_year(records, 7));
        auto page = open<FundDividendWidget>();
        QSignalSpy progress(page.get(), &BasicWidget::status_bar_progress_updated);
        QSignalSpy finished(page.get(), &BasicWidget::status_bar_progress_finished);
        page->year_combo()->setCurrentText(QStringLiteral("2025"));
        QTRY_COMPARE(page->table()->topLevelItemCount(), records - 1); // record 7 merged into record 0
        QTRY_VERIFY(finished.count() > 0);
        QTreeWidget *table = page->table();
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            QCOMPARE(table->topLevelItem(i)->text(1), QString::number(i + 1));
        // Record 0's place, record 7's values; the rows after it move up by one.
        QCOMPARE(table->topLevelItem(0)->text(3), QStringLiteral("长年7"));
        QCOMPARE(table->topLevelItem(7)->text(2), QStringLiteral("900008"));
        QCOMPARE(table->topLevelItem(records - 2)->text(3), QStringLiteral("长年%1").arg(records - 1));
        QCOMPARE(DelegatedTable::row_fund_code(table->topLevelItem(records - 2)),
                 QStringLiteral("9%1").arg(records - 1, 5, 10, QLatin1Char('0')));
        QCOMPARE(progress.last().at(0).toString(), QStringLiteral("渲染基金分红:"));
        QCOMPARE(progress.last().at(1).toInt(), 100);
    }

    void newer_choice_drops_rows_still_being_filled()
    {
        Clock::set_fixed(QDate(2026, 5, 25));
        // The first year chosen answers with a long list (once); the next one with the sample's year.
        env->svc().set_reply(dividend_year_path, 200, long_year(20000, -1), 1);
        auto page = open<FundDividendWidget>();
        bool chosen_again = false;
        connect(page->table()->model(), &QAbstractItemModel::rowsInserted, page.get(), [&]() {
            if (chosen_again)
                return;
            chosen_again = true;
            // Right after the first rows of the long year are in, while the rest wait.
            QMetaObject::invokeMethod(
                page.get(), [&]() { page->year_combo()->setCurrentText(QStringLiteral("2024")); },
                Qt::QueuedConnection);
        });
        page->year_combo()->setCurrentText(QStringLiteral("2025"));
        QTRY_VERIFY(chosen_again);
        QVERIFY(env->service->wait_for_requests(2, 5000, dividend_year_path));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0 &&
                    page->table()->topLevelItem(0)->text(4).startsWith(QStringLiteral("2024")));
        QTest::qWait(300);
        const QStringList dates = column_texts(page->table(), 4);
        QVERIFY(dates.size() < 100);
        for (const QString &date : dates)
            QVERIFY2(date.startsWith(QStringLiteral("2024")), qPrintable(date));
        QCOMPARE(page->table()->topLevelItem(0)->text(1), QStringLiteral("1"));
    }

    void page_closed_while_a_year_is_on_its_way()
    {
        env->svc().set_delay(dividend_year_path, 200);
        auto page = open<FundDividendWidget>();
        page->year_combo()->setCurrentText(QStringLiteral("2024"));
        QVERIFY(env->service->wait_for_requests(1, 5000, dividend_year_path));
        page.reset(); // the loading thread is stopped and waited for; the late reply is dropped
        QTest::qWait(400);
    }

    void dividend_record_without_code_is_kept()
    {
        auto page = open<FundDividendWidget>();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        // Record 17 of the sample has no fund code: it stays, unfollowed, with an empty code cell.
        QTreeWidgetItem *row = page->table()->topLevelItem(17);
        QCOMPARE(row->text(2), QString());
        QCOMPARE(row->data(0, Qt::UserRole + 1).toString(), QStringLiteral("unfollowed"));
        QVERIFY(!row->text(6).isEmpty());
    }

    void split_values_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QByteArray("2") << "2.0000";
        QTest::newRow("text") << QByteArray("\"0.98\"") << "0.9800";
        QTest::newRow("null") << QByteArray("null") << "--";
        QTest::newRow("word") << QByteArray("\"abc\"") << "--";
    }

    void split_values()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        env->svc().set_reply(
            split_path, 200,
            "{\"code\":200,\"message\":\"\",\"result\":{\"page\":1,\"page_size\":100,\"page_count\":1,"
            "\"data\":[{\"fund_code\":\"000001\",\"fund_abbr\":\"甲\",\"split_type\":null,"
            "\"split_conversion\":" +
                value + "}]}}");
        auto page = open<FundSplitWidget>();
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 1);
        QCOMPARE(page->table()->topLevelItem(0)->text(6), text);
        QVERIFY(page->table()->topLevelItem(0)->font(6).bold());
        QCOMPARE(page->table()->topLevelItem(0)->text(4), QStringLiteral("None")); // absent value
        QCOMPARE(page->table()->topLevelItem(0)->text(5), QStringLiteral("None"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("which"); // 0 rank, 1 dividend, 2 split
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // empty: no box
        const QByteArray code500 = quoted("{'code':500,'message':'维护中'}");
        const QByteArray empty =
            quoted("{'code':200,'message':'','result':{'page':1,'page_count':1,'data':[]}}");
        QTest::newRow("rank network") << 0 << 500 << QByteArray("{}") << "错误:"
                                      << "查询基金分红排行请求失败.";
        QTest::newRow("rank code") << 0 << 200 << code500 << "错误:"
                                   << "查询基金分红排行失败:维护中";
        QTest::newRow("rank json") << 0 << 200 << QByteArray("{oops") << "错误:"
                                   << "解析基金分红排行数据异常:";
        QTest::newRow("rank empty") << 0 << 200 << empty << "警告:"
                                    << "查询基金分红排行为空.";
        QTest::newRow("rank no result") << 0 << 200 << quoted("{'code':200,'message':''}") << ""
                                        << "";
        QTest::newRow("dividend code") << 1 << 200 << code500 << "错误:"
                                       << "查询基金分红失败:维护中";
        QTest::newRow("dividend empty") << 1 << 200 << empty << "错误:"
                                        << "查询基金分红为空.";
        QTest::newRow("split network") << 2 << 500 << QByteArray("{}") << "异常"
                                       << "查询基金拆分请求失败.";
        QTest::newRow("split json") << 2 << 200 << QByteArray("[") << "异常"
                                    << "解析基金拆分数据异常:";
        QTest::newRow("split empty") << 2 << 200 << empty << "异常"
                                     << "查询基金拆分为空.";
        QTest::newRow("split not object") << 2 << 200 << QByteArray("\"x\"") << "异常"
                                          << "查询基金拆分失败:";
    }

    void failures()
    {
        QFETCH(int, which);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString paths[] = {rank_path, dividend_path, split_path};
        env->svc().set_reply(paths[which], status, body);
        MsgBox::Recorder boxes;
        std::unique_ptr<BasicWidget> page;
        QTreeWidget *table = nullptr;
        if (which == 0) {
            auto p = open<FundDividendRankWidget>();
            table = p->table();
            p->refresh();
            page = std::move(p);
        } else if (which == 1) {
            auto p = open<FundDividendWidget>();
            table = p->table();
            p->refresh();
            page = std::move(p);
        } else {
            auto p = open<FundSplitWidget>();
            table = p->table();
            p->refresh();
            page = std::move(p);
        }
        QVERIFY(env->service->wait_for_requests(1, 5000, paths[which]));
        if (text.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(boxes.count(), 0);
        } else {
            QTRY_COMPARE(boxes.count(), 1);
            QVERIFY2(boxes.texts().at(0).startsWith(text), qPrintable(boxes.texts().at(0)));
            QCOMPARE(boxes.titles().at(0), title);
        }
        QCOMPARE(table->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestFundDividendWidget)
#include "tst_fund_dividend_widget.moc"
