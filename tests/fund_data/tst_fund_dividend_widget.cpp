// The dividend ranking, dividend and split pages against the stand-in service: ranking rows merged by
// fund code per page and every dividend or split record a row, rows without a readable code shown
// and inert (ratings too), cells of the wrong kind, columns as wide as their longest name, follow marks,
// value formats, the year filter with late page replies, a follow while a year is shown, long years filled
// bit by bit (and dropped for a newer choice), one request per reload, a failed page asked again, and the
// failure boxes of each page.
#include "fund_data/fund_dividend_rank_widget.h"
#include "fund_data/fund_dividend_widget.h"
#include "fund_data/fund_raging_widget.h"
#include "fund_data/fund_split_widget.h"

#include "common/clock.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/view_notice.h"
#include "fund_data/directory_list.h"
#include "options/followed_set.h"
#include "options/option_config.h"
#include "services/record.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "inert_row_check.h"
#include "sample_data.h"
#include "sample_fund_directory.h"
#include "service_fault.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using fund_data::FundDividendWidget;
using fund_data::FundSplitWidget;

namespace {
const QString rank_path = QStringLiteral("/fund/fund_dividend_rank_pagination");
const QString follow_path = QStringLiteral("/user/follow_fund");
const QString dividend_path = QStringLiteral("/fund/fund_dividend_list_pagination");
const QString dividend_year_path = QStringLiteral("/fund/fund_dividend_by_year");
const QString split_path = QStringLiteral("/fund/fund_split_list_pagination");
const QString split_year_path = QStringLiteral("/fund/fund_split_by_year");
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

Q_DECLARE_METATYPE(ServiceFault)

class TestFundDividendWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;

    template <typename Page> std::unique_ptr<Page> open() { return open_page<Page>(*env, {900, 400}); }

    // Page `which` (0 rank, 1 dividend, 2 split) opened, its table in `table`; not yet loaded.
    std::unique_ptr<BasicWidget> open_which(int which, QTreeWidget **table)
    {
        if (which == 0) {
            auto page = open<FundDividendRankWidget>();
            *table = page->table();
            return page;
        }
        if (which == 1) {
            auto page = open<FundDividendWidget>();
            *table = page->table();
            return page;
        }
        auto page = open<FundSplitWidget>();
        *table = page->table();
        return page;
    }

    // Loads page `which` from page 1 (its refresh) or, with `year`, that year.
    static void load(BasicWidget *page, int which, const QString &year = QString())
    {
        if (which == 0)
            static_cast<FundDividendRankWidget *>(page)->refresh();
        else if (!year.isEmpty())
            static_cast<fund_data::YearRecordsWidget *>(page)->year_combo()->setCurrentText(year);
        else
            static_cast<fund_data::YearRecordsWidget *>(page)->refresh();
    }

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
        QList<services::Record> rows;
        for (const char *row : {R"({"fund_code":"A","v":1})", R"({"fund_code":"B","v":2})",
                                R"({"fund_code":"A","v":3})", R"({"v":4})", R"({"fund_code":"C","v":5})"})
            rows.append(services::read_record(row));
        const QList<services::Record> merged = fund_data::merge_by_fund_code(rows);
        QCOMPARE(merged.size(), 4);
        QCOMPARE(merged[0].value("v").text, QStringLiteral("3")); // first place, last values
        QCOMPARE(merged[1].value("fund_code").text, QStringLiteral("B"));
        QCOMPARE(merged[2].value("v").text, QStringLiteral("4")); // no code: kept where it stands
        QCOMPARE(merged[3].value("fund_code").text, QStringLiteral("C"));
    }

    void rank_page_rows_and_marks()
    {
        QVERIFY(FollowedSet::add(env->user.id, SampleData::fund_code(1), "2026-01-01"));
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
        QVERIFY(queued_work_done()); // the emptied table is laid out again
        scroll_to_end(page->table(), false);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 99);
        QTRY_VERIFY(client_idle()); // a page asked would have been answered by now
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
        QTRY_VERIFY(client_idle()); // the late page has come and gone (or was aborted)
        QCOMPARE(env->svc().last_request(dividend_year_path).query_value("year"), QStringLiteral("2024"));
        for (const QString &date : column_texts(page->table(), 4))
            QVERIFY2(date.startsWith(QStringLiteral("2024")), qPrintable(date));
        QCOMPARE(page->table()->topLevelItem(0)->text(1), QStringLiteral("1"));
        // The refresh button puts the filter back without a year request: one page request.
        env->svc().clear_requests();
        env->svc().set_delay(dividend_path, 0);
        page->findChild<QPushButton *>("refresh_button")->click();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100); // page 1, its record without a code too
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
        QTRY_COMPARE(page->table()->topLevelItemCount(), records); // record 7 repeats record 0's fund
        QTRY_VERIFY(finished.count() > 0);
        QTreeWidget *table = page->table();
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            QCOMPARE(table->topLevelItem(i)->text(1), QString::number(i + 1));
        // Every record at its own place, the repeated fund's included.
        QCOMPARE(table->topLevelItem(0)->text(3), QStringLiteral("长年0"));
        QCOMPARE(table->topLevelItem(7)->text(2), QStringLiteral("900000"));
        QCOMPARE(table->topLevelItem(7)->text(3), QStringLiteral("长年7"));
        QCOMPARE(table->topLevelItem(records - 1)->text(3), QStringLiteral("长年%1").arg(records - 1));
        QCOMPARE(DelegatedTable::row_fund_code(table->topLevelItem(records - 1)),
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
        // The long year is read in full before its first rows come: on a slow machine that takes a while.
        QTRY_VERIFY_WITH_TIMEOUT(chosen_again, 30000);
        QVERIFY(env->service->wait_for_requests(2, 5000, dividend_year_path));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0 &&
                    page->table()->topLevelItem(0)->text(4).startsWith(QStringLiteral("2024")));
        // Every reply (read on the list's own thread) is handled: the long year's rest was dropped.
        QTRY_VERIFY(client_idle(page.get()));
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
        // The page opened again and the year chosen again: its answer, as late as the first one, is
        // timed on the stand-in after the first and comes after it. Once it is shown, the first
        // answer's time is over, and nothing of it reached the page that went (no crash).
        auto again = open<FundDividendWidget>();
        again->year_combo()->setCurrentText(QStringLiteral("2024"));
        QVERIFY(env->service->wait_for_requests(2, 5000, dividend_year_path));
        QTRY_VERIFY(again->table()->topLevelItemCount() > 0 &&
                    again->table()->topLevelItem(0)->text(4).startsWith(QStringLiteral("2024")));
        QTRY_VERIFY(client_idle(again.get()));
    }

    void rows_without_code_shown_data()
    {
        QTest::addColumn<int>("which");     // 0 rank, 1 dividend, 2 split, 3 rating
        QTest::addColumn<QString>("edit");  // of the stand-in's rows: "", "null", "dropped" or a JSON value
        QTest::addColumn<int>("row");       // the row edited (-1: every row)
        QTest::addColumn<QString>("shown"); // the code cell of an edited row
        QTest::newRow("dividend record without code") << 1 << "" << 17 << "";
        QTest::newRow("dividend null") << 1 << "null" << 1 << "";
        QTest::newRow("split dropped") << 2 << "dropped" << 0 << "";
        QTest::newRow("rank every code a number") << 0 << "19865" << -1 << "--";
        QTest::newRow("dividend every code a number") << 1 << "19865" << -1 << "--";
        QTest::newRow("split every code a number") << 2 << "19865" << -1 << "--";
        QTest::newRow("rating every code a number") << 3 << "19865" << -1 << "--";
        QTest::newRow("rank every code null") << 0 << "null" << -1 << "";
        QTest::newRow("rating every code dropped") << 3 << "dropped" << -1 << "";
    }

    // A record without a readable six-digit code (missing, null, a number) is a row in its place, its
    // code cell empty, or "--" for a number (no fund code: its leading zeros are lost), in yellow; it
    // is neither followed nor opened. Codes sent as numbers leave no page empty.
    void rows_without_code_shown()
    {
        QFETCH(int, which);
        QFETCH(QString, edit);
        QFETCH(int, row);
        QFETCH(QString, shown);
        const QString rating_path = QStringLiteral("/fund/fund_rating_all_pagination");
        const QString paths[] = {rank_path, dividend_path, split_path, rating_path};
        const QString &path = paths[which];
        const QString key = QStringLiteral("fund_code");
        if (edit == QLatin1String("null"))
            env->svc().set_null_keys(path, {key}, row);
        else if (edit == QLatin1String("dropped"))
            env->svc().set_dropped_keys(path, {key}, row);
        else if (!edit.isEmpty())
            env->svc().set_row_values(path, {{key, edit.toUtf8()}}, row);
        const qsizetype records[] = {sample_fund_directory::dividend_rank_count(),
                                     qsizetype(sample_fund_directory::dividend_rows().size()),
                                     qsizetype(sample_fund_directory::split_rows().size()), 100};
        MsgBox::Recorder boxes;
        QTreeWidget *table = nullptr;
        std::unique_ptr<BasicWidget> page;
        if (which == 3) {
            auto rating = open<FundRagingWidget>();
            table = rating->table();
            rating->refresh();
            page = std::move(rating);
        } else {
            page = open_which(which, &table);
            load(page.get(), which);
        }
        const int expected = int(std::min<qsizetype>(100, records[which]));
        QTRY_COMPARE(table->topLevelItemCount(), expected);
        QCOMPARE(boxes.count(), 0);
        const int code_column = 2;
        const int edited = row < 0 ? 0 : row;
        QTreeWidgetItem *item = table->topLevelItem(edited);
        QCOMPARE(item->text(code_column), shown);
        QCOMPARE(item->foreground(code_column).color(), QColor(Qt::yellow));
        if (row < 0) {
            QCOMPARE(column_texts(table, code_column), QStringList(expected, shown));
        } else {
            QCOMPARE(item->text(1), QString::number(row + 1));
            QCOMPARE(table->topLevelItem(row + 1)->text(code_column).size(), 6);
        }
        verify_inert_row(static_cast<DelegatedTable *>(table), item, env->svc());
    }

    void every_record_is_a_row_data()
    {
        QTest::addColumn<int>("which");    // 1 dividend, 2 split
        QTest::addColumn<QString>("year"); // empty: page 1 of all records
        QTest::newRow("dividends") << 1 << "";
        QTest::newRow("dividends of a year") << 1 << "2024";
        QTest::newRow("splits") << 2 << "";
        QTest::newRow("splits of a year") << 2 << "2024";
    }

    // A fund's several dividends or splits are several rows, each at its place in the service's
    // order, numbered one after another.
    void every_record_is_a_row()
    {
        QFETCH(int, which);
        QFETCH(QString, year);
        Clock::set_fixed(QDate(2026, 5, 25));
        const auto rows = nlohmann::ordered_json::parse(R"([
            {"fund_code":"000001","fund_abbr":"甲","record_date":"2024-12-01","split_conversion_date":"2024-12-01"},
            {"fund_code":"000002","fund_abbr":"乙","record_date":"2024-06-01","split_conversion_date":"2024-06-01"},
            {"fund_code":"000001","fund_abbr":"甲","record_date":"2024-03-01","split_conversion_date":"2024-03-01"}])");
        nlohmann::ordered_json result = {{"data", rows}};
        if (year.isEmpty())
            result.update({{"page", 1}, {"page_size", 100}, {"page_count", 1}});
        const QString path = which == 1
                                 ? (year.isEmpty() ? dividend_path : dividend_year_path)
                                 : (year.isEmpty() ? split_path : QStringLiteral("/fund/fund_split_by_year"));
        env->svc().set_reply(
            path, 200,
            QByteArray::fromStdString(nlohmann::ordered_json{{"code", 200}, {"result", result}}.dump()));
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        load(page.get(), which, year);
        QTRY_COMPARE(table->topLevelItemCount(), 3);
        QCOMPARE(column_texts(table, 1), (QStringList{"1", "2", "3"}));
        QCOMPARE(column_texts(table, 2), (QStringList{"000001", "000002", "000001"}));
        QCOMPARE(column_texts(table, 4), (QStringList{"2024-12-01", "2024-06-01", "2024-03-01"}));
    }

    void long_names_fit_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("dividend ranking") << 0;
        QTest::newRow("dividends") << 1;
        QTest::newRow("splits") << 2;
    }

    // A long name far below the rows in view, then a longer one on the next page: the name column
    // shows each of them whole.
    void long_names_fit()
    {
        QFETCH(int, which);
        const QString paths[] = {rank_path, dividend_path, split_path};
        const QString long_name =
            QStringLiteral("易方达沪深300交易型开放式指数发起式证券投资基金联接A类份额");
        const QString longer = long_name + QStringLiteral("(人民币)");
        auto reply = [](int first, int long_row, const QString &name, int page) {
            nlohmann::ordered_json rows = nlohmann::ordered_json::array();
            for (int i = first; i < first + 100; ++i) {
                const QString abbr = i == long_row ? name : QStringLiteral("基金%1").arg(i);
                rows.push_back({{"fund_code", QString::number(100000 + i).toStdString()},
                                {"fund_abbr", abbr.toStdString()}});
            }
            const nlohmann::ordered_json body = {
                {"code", 200},
                {"result", {{"page", page}, {"page_size", 100}, {"page_count", 2}, {"data", rows}}}};
            return QByteArray::fromStdString(body.dump());
        };
        env->svc().set_reply(paths[which], 200, reply(0, 90, long_name, 1), 1);
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        load(page.get(), which);
        QTRY_COMPARE(table->topLevelItemCount(), 100);
        const QFontMetrics metrics(table->font());
        QTRY_VERIFY(table->columnWidth(3) > metrics.horizontalAdvance(long_name));
        env->svc().set_reply(paths[which], 200, reply(100, 160, longer, 2), 1);
        scroll_to_end(table);
        QTRY_COMPARE(table->topLevelItemCount(), 200);
        QTRY_VERIFY(table->columnWidth(3) > metrics.horizontalAdvance(longer));
    }

    void malformed_rows_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value"); // empty: the field is left out
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("rank object dividends")
            << 0 << "cumulative_dividends" << QByteArray(R"({"value":1.5})") << 4 << "--";
        QTest::newRow("rank list count") << 0 << "cumulative_count" << QByteArray("[3]") << 5 << "--";
        QTest::newRow("rank number as text")
            << 0 << "cumulative_dividends" << QByteArray("\"0.125\"") << 4 << "0.1250";
        // Columns fitted to their contents: a figure past their width is written in exponent form.
        QTest::newRow("rank dividends near the largest double")
            << 0 << "cumulative_dividends" << QByteArray("1e300") << 4 << "1.0000e+300";
        QTest::newRow("rank dividends of sixteen characters")
            << 0 << "cumulative_dividends" << QByteArray("-12345678.5") << 4 << "-12345678.5000";
        // A number is no fund code (its leading zeros are lost): "--", as on every list.
        QTest::newRow("rank code as number") << 0 << "fund_code" << QByteArray("782") << 2 << "--";
        QTest::newRow("dividend code as number") << 1 << "fund_code" << QByteArray("2") << 2 << "--";
        QTest::newRow("split code as number") << 2 << "fund_code" << QByteArray("2.5") << 2 << "--";
        QTest::newRow("dividend object amount")
            << 1 << "dividend" << QByteArray(R"({"value":-0.04})") << 6 << "--";
        QTest::newRow("dividend list date")
            << 1 << "record_date" << QByteArray("[\"2024-01-01\"]") << 4 << "--";
        QTest::newRow("dividend null amount") << 1 << "dividend" << QByteArray("null") << 6 << "None";
        QTest::newRow("dividend ex date missing") << 1 << "ex_dividend_date" << QByteArray() << 5 << "";
        QTest::newRow("dividend ex date null") << 1 << "ex_dividend_date" << QByteArray("null") << 5 << "";
        QTest::newRow("dividend ex date object")
            << 1 << "ex_dividend_date" << QByteArray(R"({"d":1})") << 5 << "--";
        QTest::newRow("dividend payment date missing")
            << 1 << "dividend_payment_date" << QByteArray() << 7 << "";
        QTest::newRow("dividend payment date null")
            << 1 << "dividend_payment_date" << QByteArray("null") << 7 << "";
        QTest::newRow("dividend code missing") << 1 << "fund_code" << QByteArray() << 2 << "";
        QTest::newRow("split object ratio")
            << 2 << "split_conversion" << QByteArray(R"({"v":2})") << 6 << "--";
        QTest::newRow("split ratio near the largest double")
            << 2 << "split_conversion" << QByteArray("-1e300") << 6 << "-1.0000e+300";
        QTest::newRow("split list type") << 2 << "split_type" << QByteArray("[]") << 5 << "--";
        QTest::newRow("split object name") << 2 << "fund_abbr" << QByteArray(R"({"name":"甲"})") << 3 << "--";
        QTest::newRow("split code cut") << 2 << "fund_code" << QByteArray("\"782\"") << 2 << "782";
    }

    // The middle one of three records carries `value` in `field`: a value of the wrong kind shows
    // "--", never its JSON; a record without a readable six-digit code is a row, neither followed nor
    // opened.
    void malformed_rows()
    {
        QFETCH(int, which);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(int, cell);
        QFETCH(QString, text);
        auto rows = nlohmann::ordered_json::parse(R"([
            {"fund_code":"000001","fund_abbr":"甲","cumulative_dividends":1,"cumulative_count":2,
             "record_date":"2024-01-02","ex_dividend_date":"2024-01-03","dividend":0.1,
             "dividend_payment_date":"2024-01-05","split_type":"份额分拆","split_conversion":1.5}])");
        rows.push_back(rows[0]);
        rows.push_back(rows[0]);
        rows[1]["fund_code"] = "000002";
        rows[2]["fund_code"] = "000003";
        if (value.isEmpty())
            rows[1].erase(field.toStdString());
        else
            rows[1][field.toStdString()] = nlohmann::ordered_json::parse(value.toStdString());
        const QString paths[] = {rank_path, dividend_path, split_path};
        const nlohmann::ordered_json body = {
            {"code", 200}, {"result", {{"page", 1}, {"page_size", 100}, {"page_count", 1}, {"data", rows}}}};
        env->svc().set_reply(paths[which], 200, QByteArray::fromStdString(body.dump()));
        MsgBox::Recorder boxes;
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        load(page.get(), which);
        QTRY_COMPARE(table->topLevelItemCount(), 3);
        QCOMPARE(table->topLevelItem(1)->text(cell), text);
        QCOMPARE(table->topLevelItem(2)->text(2), QStringLiteral("000003"));
        QTRY_VERIFY(client_idle()); // the reply is handled whole
        for (const QList<QVariant> &shown : std::as_const(status))
            QVERIFY(!shown.first().toString().contains(QStringLiteral("已略去")));
        QCOMPARE(boxes.count(), 0);
        if (field == QLatin1String("fund_code"))
            verify_inert_row(static_cast<DelegatedTable *>(table), table->topLevelItem(1), env->svc());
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
                                   << "解析基金分红排行数据异常:返回内容不是有效的 JSON";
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
                                    << "解析基金拆分数据异常:返回内容不是有效的 JSON";
        QTest::newRow("split empty") << 2 << 200 << empty << "异常"
                                     << "查询基金拆分为空.";
        QTest::newRow("split no result") << 2 << 200 << quoted("{'code':200,'message':''}") << "异常"
                                         << "查询基金拆分为空.";
        QTest::newRow("split null result")
            << 2 << 200 << quoted("{'code':200,'message':'','result':null}") << "异常"
            << "查询基金拆分为空.";
        QTest::newRow("dividend no result") << 1 << 200 << quoted("{'code':200,'message':''}") << ""
                                            << "";
        QTest::newRow("split not object") << 2 << 200 << QByteArray("\"x\"") << "异常"
                                          << "查询基金拆分失败:未知错误";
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
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        load(page.get(), which);
        QVERIFY(env->service->wait_for_requests(1, 5000, paths[which]));
        if (text.isEmpty()) {
            QTRY_VERIFY(client_idle()); // the reply is handled
            QCOMPARE(boxes.count(), 0);
        } else {
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.texts().at(0), text);
            QCOMPARE(boxes.titles().at(0), title);
        }
        QCOMPARE(table->topLevelItemCount(), 0);
    }

    // The texts the page's status line said, in order.
    static QStringList said(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &signal : spy)
            texts.append(signal.first().toString());
        return texts;
    }

    void records_status_line_data()
    {
        QTest::addColumn<int>("which");    // 1 dividend, 2 split
        QTest::addColumn<QString>("year"); // empty: all records, page by page
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("done");
        QTest::newRow("dividends") << 1 << ""
                                   << "开始查询基金分红..."
                                   << "查询基金分红完毕.";
        QTest::newRow("dividends of 2025") << 1 << "2025"
                                           << "开始查询基金分红..."
                                           << "查询基金分红完毕.";
        QTest::newRow("splits") << 2 << ""
                                << "开始查询基金拆分..."
                                << "查询基金拆分完毕.";
        QTest::newRow("splits of 2025") << 2 << "2025"
                                        << "开始查询基金拆分..."
                                        << "查询基金拆分完毕.";
    }

    // The status line says that the records are asked for, then, once they came, that they did:
    // never "开始查询…" over the rows.
    void records_status_line()
    {
        QFETCH(int, which);
        QFETCH(QString, year);
        QFETCH(QString, start);
        QFETCH(QString, done);
        Clock::set_fixed(QDate(2026, 5, 26));
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        QSignalSpy spy(page.get(), &BasicWidget::status_bar_text_changed);
        load(page.get(), which, year);
        QTRY_VERIFY(table->topLevelItemCount() > 0);
        QTRY_COMPARE(said(spy).value(spy.size() - 1), done);
        QVERIFY2(said(spy).contains(start), qPrintable(said(spy).join(u'|')));
        QCOMPARE(said(spy).lastIndexOf(start) < said(spy).lastIndexOf(done), true);
        QVERIFY(!ViewNotice::shown_on(table));
    }

    void records_failure_told_in_place_data()
    {
        QTest::addColumn<int>("which"); // 1 dividend, 2 split
        QTest::addColumn<QString>("year");
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<QString>("in_place"); // empty: the box's text
        auto answer = [](int status, const QByteArray &body) {
            ServiceFault fault;
            fault.status = status;
            fault.body = body;
            fault.times = 1;
            return fault;
        };
        ServiceFault cut;
        cut.cut_after_half_body = true;
        cut.times = 1;
        const QByteArray code500 = quoted("{'code':500,'message':'维护中'}");
        const QString status_500 = QStringLiteral("请求失败: 服务器内部错误（HTTP 500）");
        QTest::newRow("dividends, refused") << 1 << "" << answer(200, code500) << QString();
        QTest::newRow("dividends, network")
            << 1 << "" << answer(500, "{}") << QStringLiteral("查询基金分红") + status_500;
        QTest::newRow("dividends, cut")
            << 1 << "" << cut << QStringLiteral("查询基金分红请求失败: 连接在完整应答前中断");
        QTest::newRow("dividends of 2025, refused") << 1 << "2025" << answer(200, code500) << QString();
        QTest::newRow("dividends of 2025, cut")
            << 1 << "2025" << cut << QStringLiteral("查询基金分红请求失败: 连接在完整应答前中断");
        QTest::newRow("splits, not JSON") << 2 << "" << answer(200, "[") << QString();
        QTest::newRow("splits of 2025, network")
            << 2 << "2025" << answer(500, "{}") << QStringLiteral("查询基金拆分") + status_500;
    }

    // A failed load ends the status line with its failure and its reason (its one box keeps the
    // failure's own text) and says it in place on the emptied list, with the reason; a click there
    // loads the same choice again.
    void records_failure_told_in_place()
    {
        QFETCH(int, which);
        QFETCH(QString, year);
        QFETCH(ServiceFault, fault);
        QFETCH(QString, in_place);
        Clock::set_fixed(QDate(2026, 5, 26));
        const QString path = which == 1 ? (year.isEmpty() ? dividend_path : dividend_year_path)
                                        : (year.isEmpty() ? split_path : split_year_path);
        env->svc().set_fault(path, fault);
        MsgBox::Recorder boxes;
        QTreeWidget *table = nullptr;
        auto page = open_which(which, &table);
        QSignalSpy spy(page.get(), &BasicWidget::status_bar_text_changed);
        load(page.get(), which, year);
        QTRY_COMPARE(boxes.count(), 1);
        const QString failure = in_place.isEmpty() ? boxes.texts().first() : in_place;
        QTRY_COMPARE(said(spy).value(spy.size() - 1), failure);
        QCOMPARE(table->topLevelItemCount(), 0);
        ViewNotice *notice = ViewNotice::shown_on(table);
        QVERIFY(notice);
        QCOMPARE(notice->state(), ViewNotice::State::Failed);
        QCOMPARE(notice->text(),
                 ViewNotice::load_failed_text() + u'\n' + failure + QStringLiteral("\n(点击此处重新载入)"));
        const int asked = env->svc().request_count(path);
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_COMPARE(env->svc().request_count(path), asked + 1);
        QTRY_VERIFY(table->topLevelItemCount() > 0);
        QVERIFY(!ViewNotice::shown_on(table));
        if (!year.isEmpty())
            QCOMPARE(static_cast<fund_data::YearRecordsWidget *>(page.get())->year_combo()->currentText(),
                     year);
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestFundDividendWidget)
#include "tst_fund_dividend_widget.moc"
