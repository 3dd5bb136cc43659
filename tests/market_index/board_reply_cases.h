#pragma once

// What the tests of the two sector-board pages share: replies whose rows are all of the wrong kind
// for one tab (its ranked figure an object, a list or a word, or rows that are no records), sent by
// the stand-in service, and the cards and route labels as the user reads them.

#include "common/service_client.h"
#include "components/basic_widget.h"
#include "components/index_card.h"

#include "client_idle.h"
#include "local_service_fixture.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace board_reply_cases {

inline const QString B1 = QStringLiteral("/stock_index/stock_board_industry_summary_ths");
inline const QString B2 = QStringLiteral("/stock_index/stock_board_industry_name_em");
inline const QString FLOW = QStringLiteral("/stock_index/stock_fund_flow_industry");
inline const QString CONCEPT = QStringLiteral("/stock_index/stock_fund_flow_concept");

// Columns: the paths of the tab, the figure made of the wrong kind in every row (empty: the rows
// are no records), its JSON, and the status texts the second load shows (each whole).
inline void add_wrong_kind_rows()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("texts");
    const QStringList industry{B1, B2};
    const QStringList empty_board{QStringLiteral("查询行业板块为空。"), QStringLiteral("查询行业板块为空。")};
    QTest::newRow("涨跌幅: changes as objects")
        << industry << "涨跌幅" << QByteArray(R"({"v":1})") << empty_board;
    QTest::newRow("涨跌幅: changes as words") << industry << "涨跌幅" << QByteArray(R"("涨")") << empty_board;
    QTest::newRow("涨跌幅: rows that are no records") << industry << QString() << QByteArray() << empty_board;
    QTest::newRow("主力净流入: net amounts as lists")
        << QStringList{FLOW} << "净额" << QByteArray("[1]") << QStringList();
    QTest::newRow("主力净流入: rows that are no records")
        << QStringList{FLOW} << QString() << QByteArray() << QStringList();
    QTest::newRow("概念: changes as words")
        << QStringList{CONCEPT} << "行业-涨跌幅" << QByteArray(R"("涨")") << QStringList();
    QTest::newRow("概念: rows that are no records")
        << QStringList{CONCEPT} << QString() << QByteArray() << QStringList();
}

// Route 2 of "涨跌幅" answers after route 1 at every load, so the tab shows one route's rows each
// time (the route whose reply comes last is the one shown).
inline void route_2_answers_last(LocalService &service)
{
    service.set_delay(B2, 150);
}

// Tells the stand-in to send the row's replies from now on.
inline void send_wrong_kind_rows(LocalService &service, const QStringList &paths, const QString &key,
                                 const QByteArray &value)
{
    for (const QString &path : paths) {
        if (key.isEmpty())
            service.set_reply(path, 200, R"({"code":200,"message":"success","data":[1,"x",[2],null]})");
        else
            service.set_row_values(path, {{key, value}});
    }
}

// Every card's texts (name, value, change, percent) and every route label, in order.
inline QStringList shown(const QList<const QList<IndexCardWidget *> *> &tabs,
                         const QList<const QLabel *> &labels)
{
    QStringList out;
    for (const QList<IndexCardWidget *> *cards : tabs) {
        for (const IndexCardWidget *card : *cards)
            out << card->lb_name->text() + u'|' + card->lb_value->text() + u'|' +
                       card->lb_increase_value->text() + u'|' + card->lb_increase_percent->text();
    }
    for (const QLabel *label : labels)
        out << label->text();
    return out;
}

// The test of one row of add_wrong_kind_rows on a board page: a first load as the service sends it
// (`requests` replies, after which `first_load_ok` says whether the cards left their start captions),
// then a second load with the row's replies; no card or route label may change, and the status texts
// of the second load are `texts`, whole.
template <typename Page, typename FirstLoadOk>
void check_wrong_kind_rows(LocalService &service, Page &page, int requests, FirstLoadOk first_load_ok)
{
    QFETCH(QStringList, paths);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, texts);
    const QList<const QList<IndexCardWidget *> *> tabs{
        &page.industry_cards, &page.industry_capital_inflow_cards, &page.concept_cards};
    const QList<const QLabel *> labels{page.label_industry_src, page.label_industry_capital_src,
                                       page.label_concept_src};
    route_2_answers_last(service);
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page.refresh();
    QTRY_COMPARE(finished.count(), requests);
    const QStringList before = shown(tabs, labels);
    for (const QList<IndexCardWidget *> *cards : tabs)
        QVERIFY(first_load_ok(*cards));

    send_wrong_kind_rows(service, paths, key, value);
    QSignalSpy status(&page, &BasicWidget::status_bar_text_changed);
    page.refresh();
    QTRY_COMPARE(finished.count(), 2 * requests);
    QTRY_VERIFY(client_idle()); // and every reply is handled
    QCOMPARE(shown(tabs, labels), before);
    QStringList said;
    for (const QList<QVariant> &text : std::as_const(status))
        said << text.first().toString();
    QCOMPARE(said, texts);
}

} // namespace board_reply_cases
