// The fund manager page against the stand-in service: the tree of managers and their funds,
// experience texts, malformed manager maps, the company chooser (one request per choice, the raw
// name sent), the letter filter with a late page reply, the name search, and the failure boxes.
#include "fund_data/fund_manager_widget.h"

#include "components/msg_box.h"
#include "fund_data/directory_list.h"
#include "services/record.h"

#include "client_idle.h"
#include "fund_data_test_env.h"
#include "sample_fund_directory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using fund_data::FundManagerWidget;

namespace {
const QString page_path = QStringLiteral("/fund/fund_manager_list_pagination");
const QString letter_path = QStringLiteral("/fund/filter_fund_manager_by_letter");
const QString company_path = QStringLiteral("/fund/filter_fund_manager_by_company");
const QString companies_path = QStringLiteral("/fund/fund_company_name_list_for_manager");
const QString search_path = QStringLiteral("/fund/search_fund_manager_by_name");
} // namespace

class TestFundManagerWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<FundDataTestEnv> env;
    std::unique_ptr<FundManagerWidget> page;

private slots:
    void init()
    {
        env = std::make_unique<FundDataTestEnv>();
        QVERIFY(env->valid());
        page = open_page<FundManagerWidget>(*env, {1000, 400});
    }

    void cleanup()
    {
        page.reset();
        env.reset();
    }

    void experience_data()
    {
        QTest::addColumn<QByteArray>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << QByteArray("0") << "0天";
        QTest::newRow("200") << QByteArray("200") << "200天";
        QTest::newRow("365") << QByteArray("365") << "1年";
        QTest::newRow("366") << QByteArray("366") << "1年又1天";
        QTest::newRow("730") << QByteArray("730") << "2年";
        QTest::newRow("1000") << QByteArray("1000") << "2年又270天";
        QTest::newRow("text") << QByteArray("\"1000\"") << "2年又270天";
        QTest::newRow("fraction") << QByteArray("365.9") << "1年";
        QTest::newRow("abc") << QByteArray("\"abc\"") << "--";
        QTest::newRow("null") << QByteArray("null") << "--";
    }

    void experience()
    {
        QFETCH(QByteArray, days);
        QFETCH(QString, text);
        QCOMPARE(FundManagerWidget::experience_text(services::read_value(days)), text);
    }

    void first_page_tree()
    {
        page->refresh();
        // 30 managers a page; the sample's manager 11 has no funds and is left out.
        QTRY_COMPARE(page->table()->topLevelItemCount(), 28);
        QCOMPARE(env->svc().last_request(page_path).query_value("page_size"), QStringLiteral("30"));
        QTreeWidgetItem *first = page->table()->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("30000"));
        QCOMPARE(first->text(1), sample_fund_directory::manager_name(0));
        QCOMPARE(first->foreground(1).color(), QColor(Qt::yellow));
        QVERIFY(first->text(3).endsWith(QStringLiteral("亿元")));
        QVERIFY(first->childCount() >= 1);
        QVERIFY(!first->child(0)->text(6).isEmpty());
        // Each row keeps its record: the manager row its first, each fund row its own.
        QCOMPARE(first->data(0, Qt::UserRole).toMap().value("name").toString(), first->text(1));
        QCOMPARE(first->child(0)->data(6, Qt::UserRole).toMap().value("fund_code").toString(),
                 first->child(0)->text(6));
        QVERIFY(!first->data(6, Qt::UserRole).isValid());
        QVERIFY(!first->isExpanded());
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QCOMPARE(page->company_combo()->itemText(0), QStringLiteral("全部基金公司"));
    }

    void malformed_manager_maps()
    {
        env->svc().set_reply(
            page_path, 200,
            quoted("{'code':200,'message':'','result':{'page':1,'page_size':30,'page_count':1,"
                   "'data':{'a':[],'b':{},'c':[1],'d':[{'manager_id':7,'name':'甲','company':'X',"
                   "'total_years_of_experience':'abc','fund_code':'000001','fund_abbr':'一'},2,"
                   "{'manager_id':7,'name':'甲','company':'X','fund_code':782,'fund_abbr':'二'}]}}}"));
        MsgBox::Recorder boxes;
        page->refresh();
        QTRY_COMPARE(page->table()->topLevelItemCount(), 1);
        QTreeWidgetItem *row = page->table()->topLevelItem(0);
        QCOMPARE(row->text(0), QStringLiteral("7"));
        QCOMPARE(row->text(2), QStringLiteral("--"));
        QCOMPARE(row->childCount(), 2);
        QCOMPARE(row->child(0)->text(6), QStringLiteral("000001"));
        // A number is no fund code (its leading zeros are lost): "--", as on every list.
        QCOMPARE(row->child(1)->text(6), QStringLiteral("--"));
        QCOMPARE(row->child(1)->text(7), QStringLiteral("二"));
        QCOMPARE(boxes.count(), 0);
    }

    void company_choice_sends_raw_name_once()
    {
        // "刷新" before the company list arrives, then the list, then one choice.
        env->svc().set_delay(companies_path, 300, 1);
        page->refresh();
        page->findChild<QPushButton *>("refresh_button")->click();
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QCOMPARE(env->svc().request_count(company_path), 0);
        const QString company = QStringLiteral("A+B基金管理有限公司");
        const int entry = entry_of(page->company_combo(), company);
        QVERIFY(entry > 0);
        QCOMPARE(page->company_combo()->itemText(entry), QStringLiteral("A-") + company);
        page->company_combo()->setCurrentIndex(entry);
        QVERIFY(env->service->wait_for_requests(1, 5000, company_path));
        QTRY_VERIFY(client_idle()); // a second request would have been answered by now
        QCOMPARE(env->svc().request_count(company_path), 1);
        const ServiceRequest request = env->svc().last_request(company_path);
        QCOMPARE(request.query_value("company"), company);
        QVERIFY(request.query.toString(QUrl::FullyEncoded).contains("A%2BB"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
            QCOMPARE(page->table()->topLevelItem(i)->text(5), company);
    }

    void letter_drops_late_page()
    {
        env->svc().set_delay(page_path, 300);
        page->refresh();
        page->letter_combo()->setCurrentText(QStringLiteral("B"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTRY_VERIFY(client_idle()); // the page reply has come and gone (or was aborted)
        for (const QString &name : column_texts(page->table(), 1))
            QVERIFY2(name.startsWith(QStringLiteral("白")), qPrintable(name));
    }

    // The letter filter sends no status text and its reply shows none: only the drawing of the
    // managers tells it began and ended.
    void letter_filter_tells_nothing()
    {
        page->refresh();
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QTRY_VERIFY(client_idle()); // the list's and the names' replies are handled
        QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
        page->letter_combo()->setCurrentText(QStringLiteral("B"));
        QTRY_VERIFY(!texts.isEmpty() && texts.last().first() == QStringLiteral("基金经理表格渲染完毕."));
        QStringList shown;
        for (const QList<QVariant> &text : std::as_const(texts))
            shown.append(text.first().toString());
        QCOMPARE(shown, (QStringList{"开始渲染基金经理表格...", "基金经理表格渲染完毕."}));
        QCOMPARE(env->svc().request_count(letter_path), 1);
    }

    // An empty list of companies leaves the chooser with its first entry alone; choosing it filters
    // nothing.
    void empty_company_list()
    {
        env->svc().set_reply(companies_path, 200, quoted("{'code':200,'message':'','result':{'data':[]}}"));
        MsgBox::Recorder boxes;
        page->refresh();
        QVERIFY(env->service->wait_for_requests(1, 5000, companies_path));
        QTRY_COMPARE(page->company_combo()->count(), 1);
        QCOMPARE(page->company_combo()->itemText(0), QStringLiteral("全部基金公司"));
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QCOMPARE(env->svc().request_count(company_path), 0);
        QCOMPARE(boxes.count(), 0);
    }

    void name_search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("flag"); // empty: no request
        QTest::newRow("chinese") << "  李"
                                 << "name";
        QTest::newRow("pinyin") << "lxm"
                                << "pinyin";
        QTest::newRow("digits") << "12"
                                << "";
        QTest::newRow("mixed") << "李a"
                               << "";
    }

    void name_search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, flag);
        page->search_edit()->setText(typed);
        QMetaObject::invokeMethod(page->search_edit(), "returnPressed");
        if (flag.isEmpty()) {
            // A search asked (on the list's own thread) would have been answered by now.
            QTRY_VERIFY(client_idle(page.get()));
            QCOMPARE(env->svc().request_count(search_path), 0);
            QCOMPARE(page->table()->topLevelItemCount(), 0);
            return;
        }
        QVERIFY(env->service->wait_for_requests(1, 5000, search_path));
        const ServiceRequest request = env->svc().last_request(search_path);
        QCOMPARE(request.query_value("company"), typed.trimmed());
        QCOMPARE(request.query_value("flag"), flag);
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
    }

    void search_of_no_name_drops_the_load_data()
    {
        QTest::addColumn<QString>("load"); // the load on its way when Return is pressed
        QTest::newRow("page 1") << "page";
        QTest::newRow("name search") << "search";
    }

    // Return on a text that is neither a name nor initials empties the table for good: the load
    // still on its way does not fill it again.
    void search_of_no_name_drops_the_load()
    {
        QFETCH(QString, load);
        const QString path = load == QStringLiteral("page") ? page_path : search_path;
        env->svc().set_delay(path, 300);
        MsgBox::Recorder boxes;
        if (load == QStringLiteral("page")) {
            page->refresh();
        } else {
            page->search_edit()->setText(QStringLiteral("李"));
            QMetaObject::invokeMethod(page->search_edit(), "returnPressed");
        }
        QVERIFY(env->service->wait_for_requests(1, 5000, path));
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        page->search_edit()->setText(QStringLiteral("12"));
        QMetaObject::invokeMethod(page->search_edit(), "returnPressed");
        // The dropped load's reply (a search's on the list's own thread) has ended: aborted, or
        // answered and handled.
        QTRY_VERIFY(client_idle(page.get()));
        QCOMPARE(page->table()->topLevelItemCount(), 0);
        QCOMPARE(boxes.count(), 0);
        // The status line does not stay on the dropped load's start: the search is over.
        QStringList texts;
        for (const QList<QVariant> &shown : std::as_const(status))
            texts << shown.first().toString();
        QVERIFY2(texts.contains(QStringLiteral("搜索基金经理数据完毕.")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.last() != QStringLiteral("开始请求基金经理数据..."), qPrintable(texts.join(u'|')));
    }

    // A filter chosen while an earlier one downloads takes the progress bar over: the earlier one,
    // answered meanwhile, reports no progress (the later one never answers here).
    void superseded_filter_reports_no_progress()
    {
        page->refresh();
        QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
        QTRY_VERIFY(page->company_combo()->count() > 1);
        env->svc().set_delay(search_path, 300);
        env->svc().set_no_answer(letter_path);
        page->search_edit()->setText(QStringLiteral("李"));
        QMetaObject::invokeMethod(page->search_edit(), "returnPressed");
        QVERIFY(env->service->wait_for_requests(1, 5000, search_path));
        QSignalSpy progress(page.get(), &BasicWidget::status_bar_progress_updated);
        QSignalSpy ended(page.get(), &BasicWidget::status_bar_progress_finished);
        page->letter_combo()->setCurrentText(QStringLiteral("B"));
        QVERIFY(env->service->wait_for_requests(1, 5000, letter_path));
        // The search has ended meanwhile (aborted, or answered and handled); the letter hangs.
        QTRY_VERIFY(client_idle(page.get(), search_path));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }

    // The company names download shows its progress under the page's label.
    void company_names_progress()
    {
        env->svc().set_no_answer(page_path);
        QSignalSpy progress(page.get(), &BasicWidget::status_bar_progress_updated);
        page->refresh();
        QTRY_VERIFY(page->company_combo()->count() > 1);
        QVERIFY(!progress.isEmpty());
        for (const QList<QVariant> &call : std::as_const(progress))
            QCOMPARE(call.at(0).toString(), QStringLiteral("查询基金经理:"));
        QCOMPARE(progress.last().at(1).toInt(), 100);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("list code") << page_path << quoted("{'code':500,'message':'坏了'}") << "错误:"
                                   << "查询基金经理失败:坏了";
        QTest::newRow("list empty") << page_path
                                    << quoted("{'code':200,'message':'','result':{'page':1,'data':{}}}")
                                    << "警告:"
                                    << "查询基金经理为空.";
        // Managers sent as a list cannot be read: no empty table "rendered".
        QTest::newRow("list data of the wrong kind")
            << page_path << quoted("{'code':200,'message':'','result':{'page':1,'data':[{'name':'甲'}]}}")
            << "错误:"
            << "解析基金经理数据异常:data 不是对象";
        // Members that are texts hold no manager: the reply cannot be read, as on every list page.
        QTest::newRow("list members that are texts")
            << page_path
            << quoted("{'code':200,'message':'','result':{'page':1,'page_size':30,'page_count':1,"
                      "'data':{'甲':'经理','乙':'2'}}}")
            << "错误:"
            << "解析基金经理数据异常:data 的成员不是记录列表";
        QTest::newRow("letter members that are texts")
            << letter_path << quoted("{'code':200,'message':'','result':{'data':{'甲':'经理'}}}") << "异常"
            << "解析基金经理数据异常:data 的成员不是记录列表";
        QTest::newRow("letter json") << letter_path << QByteArray("{") << "异常"
                                     << "解析基金经理数据异常:返回内容不是有效的 JSON";
        QTest::newRow("companies code") << companies_path << quoted("{'code':500,'message':'坏了'}") << "异常"
                                        << "查询基金经理对应公司失败:坏了";
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        env->svc().set_reply(path, 200, body);
        MsgBox::Recorder boxes;
        QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
        if (path == letter_path)
            page->letter_combo()->setCurrentText(QStringLiteral("C"));
        else
            page->refresh();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts().at(0), text);
        QCOMPARE(boxes.titles().at(0), title);
        if (path == companies_path)
            return; // the managers' list itself is well
        // Nothing is said to be rendered, and nothing is.
        for (const QList<QVariant> &said : std::as_const(status))
            QVERIFY2(said.at(0).toString() != QStringLiteral("基金经理表格渲染完毕."), "rendered");
        QCOMPARE(page->table()->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestFundManagerWidget)
#include "tst_fund_manager_widget.moc"
