#pragma once

// What the tests of the paged fund list pages (rankings, net values) share: a host that gives the
// signed-in user's token and otherwise does nothing, the setting of each case (a database, the
// stand-in service, no one signed in), the page of a kind and the texts of a table column.

#include "common/clock.h"
#include "common/token_manager.h"
#include "components/msg_box.h"
#include "components/paged_fund_list_page.h"
#include "components/view_notice.h"

#include "local_service_fixture.h"
#include "service_fault.h"
#include "stub_page_host.h"
#include "test_database.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <nlohmann/json.hpp>

// A fault of the stand-in as a row of a test's table.
Q_DECLARE_METATYPE(ServiceFault)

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

// A list reply of page `page` (of `page_count`, `page_size` rows each) holding `rows`.
inline QByteArray page_reply(const nlohmann::ordered_json &rows, int page = 1, int page_count = 1,
                             int page_size = 100)
{
    const nlohmann::ordered_json body = {{"code", 200},
                                         {"message", ""},
                                         {"result",
                                          {{"page", page},
                                           {"page_size", page_size},
                                           {"page_count", page_count},
                                           {"count", page_count * page_size},
                                           {"data", rows}}}};
    return QByteArray::fromStdString(body.dump());
}

// Rows `first` .. `first + count - 1` of a fund list: codes 100000 on, short names; row `long_row`
// (when in range) is named `long_name`.
inline nlohmann::ordered_json named_rows(int first, int count, int long_row = -1,
                                         const QString &long_name = QString(),
                                         const char *code_key = "fund_code",
                                         const char *name_key = "fund_abbr")
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = first; i < first + count; ++i) {
        const QString name = i == long_row ? long_name : QStringLiteral("基金%1").arg(i);
        rows.push_back(
            {{code_key, QString::number(100000 + i).toStdString()}, {name_key, name.toStdString()}});
    }
    return rows;
}

// A name much longer than those of named_rows().
inline QString long_fund_name()
{
    return QStringLiteral("易方达沪深300交易型开放式指数发起式证券投资基金联接A类份额");
}

// Whether column `c` of `table` shows `text` whole, in the table's font.
inline bool fits(const QTreeWidget *table, int c, const QString &text)
{
    return table->columnWidth(c) > QFontMetrics(table->font()).horizontalAdvance(text);
}

// The texts of column `c`, top to bottom.
inline QStringList column(QTreeWidget *table, int c)
{
    QStringList texts;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        texts.append(table->topLevelItem(i)->text(c));
    return texts;
}

// The stand-in answering `status` and `body` once.
inline ServiceFault answer(int status, const QByteArray &body)
{
    ServiceFault fault;
    fault.status = status;
    fault.body = body;
    fault.times = 1;
    return fault;
}

// The stand-in cutting its next reply half-way through the body.
inline ServiceFault cut()
{
    ServiceFault fault;
    fault.cut_after_half_body = true;
    fault.times = 1;
    return fault;
}

// The first load of `page` failing (`path` answers `status` and `body` once, then as usual): its one
// box, in the failure's own text; the status line ends with the failure and its reason (`in_place`),
// and never says the reply text `replied` the page shows for a reply that came; the emptied list
// says it in place (the heading, `in_place`, the click that loads again); a click on it loads the
// list again and the notice goes.
template <class Page>
void failed_load_told_in_place(Page *page, LocalServiceFixture &service, const QString &path, int status,
                               const QByteArray &body, const QString &replied, const QString &in_place)
{
    failed_load_told_in_place(page, service, path, answer(status, body), replied, in_place);
}

template <class Page>
void failed_load_told_in_place(Page *page, LocalServiceFixture &service, const QString &path,
                               const ServiceFault &fault, const QString &replied, const QString &in_place)
{
    MsgBox::Recorder boxes;
    QSignalSpy said(page, &BasicWidget::status_bar_text_changed);
    service->set_fault(path, fault);
    page->resize(900, 500);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    page->refresh();
    QTRY_COMPARE(boxes.count(), 1);
    QTRY_VERIFY(ViewNotice::shown_on(page->table()));
    QStringList texts;
    for (const QList<QVariant> &signal : said)
        texts.append(signal.first().toString());
    QCOMPARE(texts.last(), in_place);
    QVERIFY2(!texts.contains(replied), qPrintable(texts.join(u'|')));
    QCOMPARE(page->table()->topLevelItemCount(), 0);
    ViewNotice *notice = ViewNotice::shown_on(page->table());
    QCOMPARE(notice->state(), ViewNotice::State::Failed);
    QCOMPARE(notice->text(),
             ViewNotice::load_failed_text() + u'\n' + in_place + QStringLiteral("\n(点击此处重新载入)"));
    const int asked = service->request_count(path);
    QTest::mouseClick(notice, Qt::LeftButton);
    QTRY_COMPARE(service->request_count(path), asked + 1);
    QTRY_VERIFY(page->table()->topLevelItemCount() > 0);
    QVERIFY(!ViewNotice::shown_on(page->table()));
    QCOMPARE(boxes.count(), 1);
}

// Page 2 of `page`'s list failing with HTTP 500 while page 1 is shown: the End key in the list (as a
// user goes to its end) asks for it; one box; below the rows, which stay readable, the list marks it
// ("第2页载入失败", `in_place`, the click line); once the stand-in answers again, a click on the mark
// asks for page 2 again, its rows come and the mark goes.
template <class Page>
void failed_next_page_marked(Page *page, LocalServiceFixture &service, const QString &path,
                             const QString &in_place)
{
    MsgBox::Recorder boxes;
    page->resize(900, 500);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    page->refresh();
    QTRY_COMPARE(page->table()->topLevelItemCount(), 100);
    QTRY_VERIFY(!page->is_loading());
    QTRY_VERIFY(page->table()->verticalScrollBar()->maximum() > 0);
    service->set_fault(path, answer(500, R"({"error":"boom"})"));
    page->table()->setFocus();
    QTest::keyClick(page->table(), Qt::Key_End);
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(service->last_request(path).query_value("page"), QStringLiteral("2"));
    auto *footer = page->template findChild<QWidget *>(QStringLiteral("next_page_footer"));
    QVERIFY(footer);
    QTRY_VERIFY(footer->isVisible());
    ViewNotice *notice = ViewNotice::shown_on(footer);
    QVERIFY(notice);
    QCOMPARE(notice->state(), ViewNotice::State::Failed);
    QCOMPARE(notice->text(),
             QStringLiteral("第2页载入失败\n") + in_place + QStringLiteral("\n(点击此处重新载入)"));
    // Below the rows, which stay as they were, readable.
    QTRY_VERIFY(footer->geometry().top() > page->table()->geometry().bottom());
    QCOMPARE(page->table()->topLevelItemCount(), 100);
    QVERIFY(!ViewNotice::shown_on(page->table()));
    QCOMPARE(page->page_idx(), 1);

    QTest::mouseClick(notice, Qt::LeftButton);
    QTRY_COMPARE(page->table()->topLevelItemCount(), 200);
    QCOMPARE(service->last_request(path).query_value("page"), QStringLiteral("2"));
    QTRY_VERIFY(!footer->isVisible());
    QCOMPARE(page->page_idx(), 2);
    QCOMPARE(boxes.count(), 1);
}

} // namespace list_page_test
