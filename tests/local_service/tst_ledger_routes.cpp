#include "local_service_fixture.h"
#include "sample_data.h"
#include "service_state.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

// Evaluates `actual` once (it may send a request).
#define JCOMPARE(actual, expected)                                                                           \
    do {                                                                                                     \
        const json actual_value = (actual);                                                                  \
        QVERIFY2(actual_value == json(expected), ("actual: " + actual_value.dump()).c_str());                \
    } while (false)

namespace {

// Sends one ledger request with the token and returns the parsed body (null when unreadable).
json send(LocalServiceFixture &service, const QByteArray &method, const QString &path, const QString &token,
          const json &body = json(), int *status = nullptr)
{
    // A manager of its own for each call, so no connection or state is shared between requests.
    // The reply is deleted before it goes out of scope.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(service.url(path))};
    // Shorter than the 7000 ms wait below, so a stalled transfer is aborted by Qt and the reply
    // finishes before the wait gives up.
    request.setTransferTimeout(5000);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A null body is sent as no bytes at all; dumping it would send the text "null".
    const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = manager.sendCustomRequest(request, method, data);
    [[maybe_unused]] const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 7000);
    // This is the HTTP status, which is separate from the "code" field in the body. Without an
    // answer the attribute is empty and the result is 0.
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray raw = reply->readAll();
    delete reply;
    // The last argument turns exceptions off, so unreadable or empty bytes yield nlohmann's
    // discarded value instead of throwing here.
    return json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
}

// The figures are passed as text because the transactions route wants them so; a body with bare
// numbers is refused in the malformed-body test. The "ledger_id" of "0" has no effect on where the
// purchase lands: the flow finds it under the ledger named in the path.
json purchase(const QString &code, const char *amount, const char *shares, const char *net_value)
{
    return json{{"ledger_id", "0"},
                {"fund_code", code.toStdString()},
                {"fund_abbr", "基金"},
                {"trade_type", "申购"},
                {"trade_date", "2026-05-20"},
                {"confirm_date", "2026-05-21"},
                {"trade_amount", amount},
                {"trade_shares", shares},
                {"trade_net_value", net_value},
                {"fee", "0"},
                {"remark", ""}};
}

} // namespace

class TestLedgerRoutes : public QObject
{
    Q_OBJECT

private slots:
    // These tests send requests of their own making: the stand-in's notes fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }
    void ledger_book_flow();
    void other_users_are_refused();
    void malformed_bodies_are_refused_data();
    void malformed_bodies_are_refused();
};

// Purchases, a redemption, a conversion, a dividend and groups: every change shows in later reads.
void TestLedgerRoutes::ledger_book_flow()
{
    LocalServiceFixture service;
    const auto alice = service.add_signed_in_user();
    const QString a = SampleData::fund_code(1), b = SampleData::fund_code(2);

    // The body claims user 999, yet the ledger can be read back with Alice's token, so the token
    // decides the owner. The markup in the description must come back unchanged.
    json reply = send(service, "POST", "/fund_ledger/ledger", alice.token,
                      {{"user_id", 999}, {"ledger_name", "我的账本"}, {"description", "<b>x</b>"}});
    JCOMPARE(reply["code"], 200);
    const int ledger = reply["data"]["id"].get<int>();
    reply = send(service, "GET", QStringLiteral("/fund_ledger/ledger/%1").arg(ledger), alice.token);
    JCOMPARE(reply["data"]["description"], "<b>x</b>");

    const QString base = QStringLiteral("/fund_ledger/%1").arg(ledger);
    // 1000 paid for 800 shares at 1.25; the remaining cost checked below follows from these
    // figures.
    JCOMPARE(send(service, "POST", base + "/transactions", alice.token,
                  purchase(a, "1000", "800", "1.25"))["code"],
             200);
    JCOMPARE(
        send(service, "POST", base + "/transactions", alice.token, purchase(b, "500", "500", "1"))["code"],
        200);
    // Starts from a purchase of the same fund and changes what a redemption has different:
    // "fund_name" in place of "fund_abbr", the trade type and, further down, the shares.
    json redeem = purchase(a, "0.0", "900", "1.3");
    redeem.erase("fund_abbr");
    redeem["fund_name"] = "基金";
    redeem["trade_type"] = "赎回";
    JCOMPARE(send(service, "POST", base + "/redemption", alice.token, redeem)["code"], 400); // more than held
    redeem["trade_shares"] = "200";
    JCOMPARE(send(service, "POST", base + "/redemption", alice.token, redeem)["code"], 200);

    reply = send(service, "GET", base + "/holdings", alice.token);
    // Fund a comes first and fund b second, in the order of purchase. The indices 0 and 1 in the
    // rest of this test rely on that.
    QCOMPARE(reply["data"].size(), 2u);
    // 800 - 200 = 600: the refused redemption of 900 has taken nothing.
    JCOMPARE(reply["data"][0]["total_shares"], 600.0);
    // The cost falls in proportion to the shares, 1000 * 600 / 800 = 750, and not by the proceeds
    // of 200 * 1.3 = 260.
    JCOMPARE(reply["data"][0]["total_cost"], 750.0);
    const int holding_a = reply["data"][0]["id"].get<int>();
    const int holding_b = reply["data"][1]["id"].get<int>();

    // 100 shares of a at 1.3 give 130, which buys 130 shares of b at 1.0. Unlike a purchase, this
    // route takes its figures as numbers.
    const json conversion{{"source_fund_code", a.toStdString()},
                          {"source_fund_abbr", "基金"},
                          {"convert_shares", 100},
                          {"convert_amount", 130.0},
                          {"source_net_value", 1.3},
                          {"trade_date", "2026-05-22"},
                          {"confirm_date", "2026-05-25"},
                          {"target_fund_code", b.toStdString()},
                          {"target_fund_abbr", "基金"},
                          {"target_shares", 130.0},
                          {"target_amount", 130.0},
                          {"target_net_value", 1.0},
                          {"fee", 0},
                          {"remark", ""}};
    reply = send(service, "POST", base + "/conversion_v2", alice.token, conversion);
    JCOMPARE(reply["code"], 200);
    const int out_id = reply["data"]["id"].get<int>();
    // Only the target side is changed, from 130 to 120 shares. The edit has to replace the booked
    // conversion, not add a second one.
    json changed = conversion;
    changed["target_shares"] = 120.0;
    JCOMPARE(send(service, "PUT", base + QStringLiteral("/conversion/%1").arg(out_id), alice.token,
                  changed)["code"],
             200);
    reply = send(service, "GET", base + "/holdings", alice.token);
    // a: 600 - 100 = 500, taken off once although the conversion was sent twice.
    JCOMPARE(reply["data"][0]["total_shares"], 500.0);
    // b: 500 + 120 = 620. Had the first version stayed in the sum, it would be 750.
    JCOMPARE(reply["data"][1]["total_shares"], 620.0);

    const json dividend{{"fund_code", b.toStdString()}, {"fund_abbr", "基金"},
                        {"trade_date", "2026-05-25"},   {"dividend_type", "reinvest"},
                        {"dividend_amount", 10.0},      {"dividend_shares", 10.0},
                        {"trade_net_value", 1.0},       {"remark", ""}};
    JCOMPARE(send(service, "POST", base + "/dividend", alice.token, dividend)["code"], 200);
    reply = send(service, "GET", base + "/holdings", alice.token);
    // The reinvested dividend adds its 10 shares: 620 + 10 = 630.
    JCOMPARE(reply["data"][1]["total_shares"], 630.0);

    // Groups: "未分组" first, then the created group; an assignment moves the holding.
    reply = send(service, "POST", base + "/holding-groups", alice.token, {{"group_name", " 稳健 "}});
    const int group = reply["data"]["id"].get<int>();
    JCOMPARE(send(service, "PUT", QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding_a),
                  alice.token, {{"group_id", group}})["code"],
             200);
    reply = send(service, "GET", base + "/holding-groups", alice.token);
    JCOMPARE(reply["data"][0]["group_name"], "未分组");
    // The name was sent with a blank on either side and comes back without them.
    JCOMPARE(reply["data"][1]["group_name"], "稳健");
    JCOMPARE(reply["data"][1]["holdings"][0]["id"], holding_a);
    reply = send(service, "GET", base + "/holdings/ungrouped", alice.token);
    // With a moved into the group, only b is left here.
    QCOMPARE(reply["data"].size(), 1u);
    JCOMPARE(reply["data"][0]["id"], holding_b);
    JCOMPARE(send(service, "DELETE", QStringLiteral("/fund_ledger/holding-groups/%1").arg(group),
                  alice.token)["code"],
             200);
    // Deleting the group keeps its holding: a is back among the ungrouped, next to b.
    QCOMPARE(send(service, "GET", base + "/holdings/ungrouped", alice.token)["data"].size(), 2u);

    JCOMPARE(send(service, "DELETE", QStringLiteral("/fund_ledger/holdings/%1").arg(holding_a),
                  alice.token)["code"],
             200);
    reply = send(service, "GET", base + "/transactions", alice.token);
    // Deleting a holding takes its transactions along, so no remaining row may still name it.
    for (const json &row : reply["data"])
        QVERIFY(row["holding_id"] != holding_a);
}

// Every route family refuses another user's ledger, holding, transaction and group.
void TestLedgerRoutes::other_users_are_refused()
{
    LocalServiceFixture service;
    const auto alice = service.add_signed_in_user("13800000001");
    const auto bob = service.add_signed_in_user("13800000002");
    const QString code = SampleData::fund_code(1);
    // The ledger, transaction, holding and group are real ones of Alice's, so a refusal of Bob
    // below comes from the ownership and not from an unknown id.
    const int ledger = send(service, "POST", "/fund_ledger/ledger", alice.token,
                            {{"ledger_name", "甲"}, {"description", ""}})["data"]["id"]
                           .get<int>();
    const QString base = QStringLiteral("/fund_ledger/%1").arg(ledger);
    const int tx = send(service, "POST", base + "/transactions", alice.token,
                        purchase(code, "100", "100", "1"))["data"]["id"]
                       .get<int>();
    const int holding = send(service, "GET", base + "/holdings", alice.token)["data"][0]["id"].get<int>();
    const int group =
        send(service, "POST", base + "/holding-groups", alice.token, {{"group_name", "g"}})["data"]["id"]
            .get<int>();

    const QList<QPair<QByteArray, QString>> routes{
        {"GET", QStringLiteral("/fund_ledger/ledger/%1").arg(ledger)},
        {"GET", base + "/holdings"},
        {"GET", base + "/holding-groups"},
        {"GET", QStringLiteral("/fund_ledger/holding-groups/%1").arg(group)},
        {"POST", base + "/transactions"},
        {"PUT", QStringLiteral("/fund_ledger/transactions/%1").arg(tx)},
        {"PUT", QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding)},
        {"DELETE", QStringLiteral("/fund_ledger/holdings/%1/group").arg(holding)},
        {"DELETE", QStringLiteral("/fund_ledger/holding-groups/%1").arg(group)},
        {"DELETE", QStringLiteral("/fund_ledger/holdings/%1").arg(holding)},
    };
    for (const auto &[method, path] : routes) {
        // Writing requests all carry a purchase, even the one that assigns a group and would need
        // a "group_id". The expected answer is still 404, so ownership has to be checked before
        // the fields of the body.
        const json body = method == "GET" || method == "DELETE" ? json() : purchase(code, "1", "1", "1");
        const json reply = send(service, method, path, bob.token, body);
        QVERIFY2(reply["code"] == 404, qPrintable(path + " " + QString::fromStdString(reply.dump())));
        int status = 0;
        // A token that belongs to no user is refused earlier and differently: by the HTTP status
        // 401, where Bob's refusal is read from the body's "code".
        send(service, method, path, QStringLiteral("forged"), body, &status);
        QCOMPARE(status, 401);
    }
    // Alice's data is untouched.
    QCOMPARE(send(service, "GET", base + "/holdings", alice.token)["data"].size(), 1u);
    // Had Bob's POST gone through there would be two, and had his deletion of the holding gone
    // through, none.
    QCOMPARE(send(service, "GET", base + "/transactions", alice.token)["data"].size(), 1u);
}

void TestLedgerRoutes::malformed_bodies_are_refused_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("body");
    // A valid body that most rows spoil in one respect. Each row works on a copy, since replace()
    // changes the array it is called on.
    const QByteArray good = QByteArray::fromStdString(purchase("000002", "100", "100", "1").dump());
    QTest::newRow("not json") << "/transactions" << QByteArray("{oops");
    QTest::newRow("list") << "/transactions" << QByteArray("[1]");
    // Replaces every match, so the amount and the shares both become bare numbers. The quotes in
    // the pattern keep the fund code out of it.
    QTest::newRow("amount as number") << "/transactions" << QByteArray(good).replace("\"100\"", "100");
    // dump() writes no blanks after colons, which the pattern depends on; without a match the body
    // would stay valid. The amount "." is text, as required, but no number.
    QTest::newRow("amount not numeric")
        << "/transactions" << QByteArray(good).replace("\"trade_amount\":\"100\"", "\"trade_amount\":\".\"");
    QTest::newRow("code missing") << "/transactions" << QByteArray(good).replace("fund_code", "code");
    // The reverse of a purchase: this route wants numbers, so the amount "5" as text is the
    // mistake.
    QTest::newRow("dividend amount as text")
        << "/dividend"
        << QByteArray(
               R"({"fund_code":"000002","fund_abbr":"x","trade_date":"2026-05-20","dividend_type":"cash",)"
               R"("dividend_amount":"5","dividend_shares":0,"trade_net_value":1,"remark":""})");
    // The name is not empty as sent; it becomes so once the blanks are trimmed.
    QTest::newRow("group name empty") << "/holding-groups" << QByteArray(R"({"group_name":"  "})");
}

void TestLedgerRoutes::malformed_bodies_are_refused()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, body);
    LocalServiceFixture service;
    const auto alice = service.add_signed_in_user();
    const int ledger = send(service, "POST", "/fund_ledger/ledger", alice.token,
                            {{"ledger_name", "甲"}, {"description", ""}})["data"]["id"]
                           .get<int>();
    // `send` takes parsed JSON and could not carry a body such as "{oops", so the raw bytes are
    // posted here directly.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(service.url(QStringLiteral("/fund_ledger/%1").arg(ledger) + suffix))};
    request.setRawHeader("Authorization", "Bearer " + alice.token.toUtf8());
    QNetworkReply *reply = manager.post(request, body);
    [[maybe_unused]] const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
    const QByteArray raw = reply->readAll();
    delete reply;
    const json parsed = json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
    // The object test comes first, so "code" is looked up only when the answer could be read as an
    // object; after a timeout the empty body fails here.
    QVERIFY2(parsed.is_object() && parsed["code"] == 400, raw.constData());
    QCOMPARE(
        send(service, "GET", QStringLiteral("/fund_ledger/%1/transactions").arg(ledger), alice.token)["data"]
            .size(),
        0u);
    // The one group is "未分组", which is listed without having been created. A stored group with a
    // blank name would make it two.
    QCOMPARE(send(service, "GET", QStringLiteral("/fund_ledger/%1/holding-groups").arg(ledger),
                  alice.token)["data"]
                 .size(),
             1u);
}

// These tests need an event loop for the network but no widgets, so they run without a display.
QTEST_GUILESS_MAIN(TestLedgerRoutes)
#include "tst_ledger_routes.moc"
