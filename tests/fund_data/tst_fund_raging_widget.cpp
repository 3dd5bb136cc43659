// The fund rating page against the stand-in service: the paged list and its cells (rows without a
// readable code shown and inert, cells of the wrong kind, columns as wide as their longest name), the company
// and type choosers (raw names sent, one filter request per choice, refills run no filter), the
// filter result numbering, late page replies, and the failure boxes.
#include "fund_data/fund_raging_widget.h"

#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_data/initials_combo.h"
#include "services/record.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "inert_row_check.h"
#include "sample_data.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {
const QString page_path = QStringLiteral("/fund/fund_rating_all_pagination");
const QString filter_path = QStringLiteral("/fund/fund_rating_by_company_and_type");
const QString lists_path = QStringLiteral("/fund/fund_company_and_type_for_rating");

// Member `key` of a row read from `json`.
services::Value member(const QByteArray &json, const char *key)
{
    return services::read_record(json).value(key);
}
} // namespace

class TestFundRagingWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    std::unique_ptr<FundRagingWidget> page;

    void open_and_load()
    {
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_VERIFY(page->company_combo()->count() > 1);
    }

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        page = open_page<FundRagingWidget>(*env, {1000, 400});
    }

    void cleanup()
    {
        page.reset();
        env.reset();
    }

    void ratings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("stars");
        QTest::newRow("4") << QByteArray("4") << "★★★★☆";
        QTest::newRow("text 4.9") << QByteArray("\"4.9\"") << "★★★★☆";
        QTest::newRow("5") << QByteArray("5") << "★★★★★";
        QTest::newRow("0") << QByteArray("0") << "☆☆☆☆☆";
        QTest::newRow("null") << QByteArray("null") << "☆☆☆☆☆";
        QTest::newRow("empty") << QByteArray("\"\"") << "☆☆☆☆☆";
        QTest::newRow("x") << QByteArray("\"x\"") << "☆☆☆☆☆";
        QTest::newRow("-1") << QByteArray("-1") << "☆☆☆☆☆";
        QTest::newRow("6, no rating") << QByteArray("6") << "☆☆☆☆☆";
        QTest::newRow("7.5, no rating") << QByteArray("7.5") << "☆☆☆☆☆";
        QTest::newRow("text 5.9") << QByteArray("\"5.9\"") << "★★★★★";
        QTest::newRow("-0.5") << QByteArray("-0.5") << "☆☆☆☆☆";
        QTest::newRow("list") << QByteArray("[1]") << "☆☆☆☆☆";
    }

    void ratings()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, stars);
        QCOMPARE(FundRagingWidget::rating_text(member("{\"r\":" + value + "}", "r")), stars);
        QCOMPARE(FundRagingWidget::rating_text(member("{}", "r")), QStringLiteral("☆☆☆☆☆"));
    }

    void fees()
    {
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":1})", "f")), QStringLiteral("1.00"));
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":"0.6"})", "f")), QStringLiteral("0.60"));
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":0})", "f")), QStringLiteral("0.00"));
        // A missing fee, or one that is no number, is no fee of 0.
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":null})", "f")), QStringLiteral("--"));
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":"1.5%"})", "f")), QStringLiteral("--"));
        QCOMPARE(FundRagingWidget::fee_text(member(R"({"f":{"value":1}})", "f")), QStringLiteral("--"));
        QCOMPARE(FundRagingWidget::fee_text(member("{}", "f")), QStringLiteral("--"));
    }

    void initials_entries()
    {
        QCOMPARE(fund_data::initials_entry(QStringLiteral("股票型")), QStringLiteral("G-股票型"));
        QCOMPARE(fund_data::initials_entry(QStringLiteral("abc基金")), QStringLiteral("A-abc基金"));
        QComboBox combo;
        fund_data::fill_initials_combo(&combo, QStringLiteral("全部基金类型"),
                                       {QStringLiteral("债券型"), QString(), QStringLiteral("中短债"),
                                        QStringLiteral("9号"), QStringLiteral("A+B基金")});
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.append(combo.itemText(i));
        // Code point order: digits before letters; 中 (U+4E2D) before 债 (U+503A); the empty name left out.
        QCOMPARE(texts, (QStringList{"全部基金类型", "9-9号", "A-A+B基金", "Z-中短债", "Z-债券型"}));
        QCOMPARE(combo.itemData(2).toString(), QStringLiteral("A+B基金"));
    }

    void page_rows()
    {
        open_and_load();
        QTreeWidgetItem *first = page->table()->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("1"));
        QCOMPARE(first->text(2), SampleData::fund_code(0));
        QVERIFY(first->text(7).endsWith(QStringLiteral("家")));
        QVERIFY(first->font(7).bold());
        QCOMPARE(first->text(8).size(), 5);
        QCOMPARE(first->foreground(8).color(), QColor(Qt::yellow));
        QVERIFY(first->text(12).contains(QLatin1Char('.')));
        QCOMPARE(page->company_combo()->itemText(0), QStringLiteral("全部基金公司"));
        QCOMPARE(page->type_combo()->itemText(0), QStringLiteral("全部基金类型"));
    }

    void one_filter_request_per_choice()
    {
        // "刷新" before the lists arrive, then the lists, then one choice: one filter request.
        env->svc().set_delay(lists_path, 300, 1);
        page->refresh();
        page->findChild<QPushButton *>("refresh_button")->click();
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QCOMPARE(env->svc().request_count(filter_path), 0); // filling ran no filter
        const QString company = SampleData::fund_company(3);
        page->company_combo()->setCurrentIndex(entry_of(page->company_combo(), company));
        QVERIFY(env->service->wait_for_requests(1, 5000, filter_path));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        // A second filter asked (on the list's own thread) would have been answered by now.
        QTRY_VERIFY(client_idle(page.get()));
        QCOMPARE(env->svc().request_count(filter_path), 1);
        const ServiceRequest request = env->svc().last_request(filter_path);
        QCOMPARE(request.query_value("fund_company"), company); // the raw name
        QCOMPARE(request.query_value("fund_type"), QString());
        QVERIFY(request.query.hasQueryItem("fund_type"));
        QCOMPARE(page->table()->topLevelItem(0)->text(1), QStringLiteral("0")); // filter counts from 0
        for (const QString &name : column_texts(page->table(), 6))
            QCOMPARE(name, company);
        // A later refresh refills both lists on their all entries, without a filter request.
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        QTRY_COMPARE(page->company_combo()->currentIndex(), 0);
        QCOMPARE(env->svc().request_count(filter_path), 1);
    }

    void late_page_does_not_join_filter()
    {
        page->refresh();
        QTRY_VERIFY(page->type_combo()->count() > 1);
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        env->svc().set_delay(page_path, 300);
        page->findChild<QPushButton *>("refresh_button")->click(); // page 1, answered late
        const QString type = SampleData::fund_type(0);
        page->type_combo()->setCurrentIndex(entry_of(page->type_combo(), type));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTRY_VERIFY(client_idle()); // the late page 1 has come and gone (or was aborted)
        for (const QString &shown : column_texts(page->table(), 4))
            QCOMPARE(shown, type);
    }

    void malformed_rows_data()
    {
        QTest::addColumn<bool>("filter"); // a company chosen, else page 1 of all funds
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value"); // empty: the field is left out
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("object fee") << false << "service_fee" << QByteArray(R"({"value":1.5})") << 12 << "--";
        QTest::newRow("null fee") << false << "service_fee" << QByteArray("null") << 12 << "--";
        // The column is fitted to its contents: a fee past its width is written in exponent form.
        QTest::newRow("fee near the largest double")
            << false << "service_fee" << QByteArray("1e300") << 12 << "1.00e+300";
        QTest::newRow("five stars missing") << false << "five_star_rating" << QByteArray() << 7 << "--";
        QTest::newRow("five stars as text")
            << false << "five_star_rating" << QByteArray("\"2\"") << 7 << "2家";
        QTest::newRow("list manager") << false << "fund_manager" << QByteArray(R"(["甲","乙"])") << 5 << "--";
        // A number is no fund code (its leading zeros are lost): "--", as on every list.
        QTest::newRow("code as number") << false << "fund_code" << QByteArray("782") << 2 << "--";
        QTest::newRow("code as number, filtered") << true << "fund_code" << QByteArray("782.0") << 2 << "--";
        QTest::newRow("code as object")
            << false << "fund_code" << QByteArray(R"({"c":"000002"})") << 2 << "--";
        QTest::newRow("code missing, filtered") << true << "fund_code" << QByteArray() << 2 << "";
        QTest::newRow("object company, filtered")
            << true << "fund_company" << QByteArray(R"({"n":1})") << 6 << "--";
        // A rating outside 0..5 shows no stars, not five.
        QTest::newRow("rating 6") << false << "shanghai_securities" << QByteArray("6") << 8 << "☆☆☆☆☆";
        QTest::newRow("rating -1") << false << "zhaoshang_securities" << QByteArray("-1") << 9 << "☆☆☆☆☆";
        QTest::newRow("rating 7.5, filtered")
            << true << "chenxing_securities" << QByteArray("7.5") << 11 << "☆☆☆☆☆";
        QTest::newRow("rating 5") << false << "jianjinxing_securities" << QByteArray("5") << 10 << "★★★★★";
    }

    // The middle one of three rows carries `value` in `field`: a value of the wrong kind shows "--"
    // and a missing figure is "--", never 0; a row without a readable six-digit code is shown in its
    // place, neither followed nor opened.
    void malformed_rows()
    {
        QFETCH(bool, filter);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(int, cell);
        QFETCH(QString, text);
        auto rows = nlohmann::ordered_json::parse(R"([
            {"fund_code":"000001","fund_abbr":"甲","fund_type":"股票型","fund_manager":"王","fund_company":"甲公司",
             "five_star_rating":1,"chenxing_securities":4,"service_fee":0.15}])");
        rows.push_back(rows[0]);
        rows.push_back(rows[0]);
        rows[1]["fund_code"] = "000002";
        rows[2]["fund_code"] = "000003";
        if (value.isEmpty())
            rows[1].erase(field.toStdString());
        else
            rows[1][field.toStdString()] = nlohmann::ordered_json::parse(value.toStdString());
        nlohmann::ordered_json result = {{"data", rows}};
        if (!filter)
            result.update({{"page", 1}, {"page_size", 100}, {"page_count", 1}});
        env->svc().set_reply(
            filter ? filter_path : page_path, 200,
            QByteArray::fromStdString(nlohmann::ordered_json{{"code", 200}, {"result", result}}.dump()));
        MsgBox::Recorder boxes;
        page->refresh();
        if (filter) {
            QTRY_VERIFY(page->company_combo()->count() > 1);
            page->company_combo()->setCurrentIndex(1);
        }
        QTRY_COMPARE(page->table()->topLevelItemCount(), 3);
        QCOMPARE(page->table()->topLevelItem(1)->text(cell), text);
        QCOMPARE(page->table()->topLevelItem(2)->text(2), QStringLiteral("000003"));
        QCOMPARE(boxes.count(), 0);
        if (field == QLatin1String("fund_code"))
            verify_inert_row(page->table(), page->table()->topLevelItem(1), env->svc());
    }

    // A long name far below the rows in view, then a longer one on the next page: the name column
    // shows each of them whole.
    void long_names_fit()
    {
        const QString long_name =
            QStringLiteral("易方达沪深300交易型开放式指数发起式证券投资基金联接A类份额");
        const QString longer = long_name + QStringLiteral("(人民币)");
        auto reply = [](int first, int long_row, const QString &name, int page_number) {
            nlohmann::ordered_json rows = nlohmann::ordered_json::array();
            for (int i = first; i < first + 100; ++i) {
                const QString abbr = i == long_row ? name : QStringLiteral("基金%1").arg(i);
                rows.push_back({{"fund_code", QString::number(100000 + i).toStdString()},
                                {"fund_abbr", abbr.toStdString()}});
            }
            const nlohmann::ordered_json body = {
                {"code", 200},
                {"result", {{"page", page_number}, {"page_size", 100}, {"page_count", 2}, {"data", rows}}}};
            return QByteArray::fromStdString(body.dump());
        };
        env->svc().set_reply(page_path, 200, reply(0, 90, long_name, 1), 1);
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
        const QFontMetrics metrics(page->table()->font());
        QTRY_VERIFY(page->table()->columnWidth(3) > metrics.horizontalAdvance(long_name));
        env->svc().set_reply(page_path, 200, reply(100, 160, longer, 2), 1);
        scroll_to_end(page->table());
        QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
        QTRY_VERIFY(page->table()->columnWidth(3) > metrics.horizontalAdvance(longer));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("code") << quoted("{'code':400,'message':'参数错误'}") << "错误:"
                              << "查询基金评级失败:参数错误";
        QTest::newRow("empty") << quoted("{'code':200,'message':'','result':{'page':1,'data':[]}}") << "警告:"
                               << "查询基金评级为空.";
        QTest::newRow("not json") << QByteArray("nope") << "错误:"
                                  << "解析基金评级数据异常:返回内容不是有效的 JSON";
    }

    void failures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        env->svc().set_reply(page_path, 200, body);
        MsgBox::Recorder boxes;
        page->refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), text);
        QCOMPARE(boxes.titles().at(0), title);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }

    // The page's load asks for the choosers' names and the list together: when both fail, one
    // failure is one box, and each says it in place.
    void choosers_and_list_failing_together_bring_one_box()
    {
        env->svc().set_reply(lists_path, 500, QByteArray("{}"));
        env->svc().set_reply(page_path, 500, QByteArray("{}"));
        MsgBox::Recorder boxes;
        page->refresh();
        QTRY_COMPARE(ViewLoad::of(page->company_combo())->state(), ViewLoad::State::Failed);
        QTRY_COMPARE(ViewLoad::of(page->table())->state(), ViewLoad::State::Failed);
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestFundRagingWidget)
#include "tst_fund_raging_widget.moc"
