#include "common/json_limits.h"
#include "common/reply_check.h"
#include "common/request_generation.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "common/utf8_check.h"

#include "local_service_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using json = nlohmann::ordered_json;

namespace {

// A payload reader that builds what it is handed, and counts the values it was handed whole.
class Echo : public net::PayloadReader
{
public:
    // Filled in by tree_, which keeps a reference to it; it is declared first so that it exists
    // when tree_ is constructed.
    json value;
    int values = 0;

    bool null() override { return took(tree_.null()); }
    bool boolean(bool v) override { return took(tree_.boolean(v)); }
    bool number_integer(number_integer_t v) override { return took(tree_.number_integer(v)); }
    bool number_unsigned(number_unsigned_t v) override { return took(tree_.number_unsigned(v)); }
    bool number_float(number_float_t v, const string_t &text) override
    {
        return took(tree_.number_float(v, text));
    }
    bool string(string_t &v) override { return took(tree_.string(v)); }
    bool start_object(std::size_t n) override
    {
        // Raised as the container opens, so the values inside it are seen at depth 1 or more and
        // do not count as whole payloads.
        ++depth_;
        return tree_.start_object(n);
    }
    bool start_array(std::size_t n) override
    {
        ++depth_;
        return tree_.start_array(n);
    }
    // A member's name is no value, so it passes by the counting.
    bool key(string_t &name) override { return tree_.key(name); }
    bool end_object() override
    {
        // Lowered before the count is taken, so that closing the outermost container counts. For
        // [1,[2]] the depth goes 1, 2, 1, 0 and values ends at 1.
        --depth_;
        return took(tree_.end_object());
    }
    bool end_array() override
    {
        --depth_;
        return took(tree_.end_array());
    }

private:
    // Counts a value that ends outside any container and hands the parser's verdict on unchanged.
    // A payload that is a bare number arrives at depth 0 and counts at once.
    bool took(bool ok)
    {
        if (depth_ == 0)
            ++values;
        return ok;
    }
    // The second argument is the DOM parser's allow_exceptions: false keeps a parse error it is
    // told of from being thrown.
    nlohmann::detail::json_sax_dom_parser<json> tree_{value, false};
    int depth_ = 0;
};

} // namespace

class TestReplyCheck : public QObject
{
    Q_OBJECT

    // Sends GET `path` through the per-request pattern and waits for the reply.
    QNetworkReply *fetch(const QString &path, net::Auth auth = net::Auth::None)
    {
        // The caller takes the reply over and passes it to net::check_reply, which releases it.
        // After 5 seconds without an answer it is returned unfinished, so a caller that depends on
        // the end has to check for it.
        QNetworkReply *reply =
            net::ServiceClient::send("GET", net::build_request(net::service_url(path), auth));
        // The spy sees only signals sent after it was made, so a reply that has already finished
        // must skip the wait, or the wait would run its full 5 seconds.
        QSignalSpy spy(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            spy.wait(5000);
        return reply;
    }

    QObject owner_;

private slots:
    // The tests here send requests of their own making, to paths of their own: the stand-in's notes
    // fail none of them.
    void initTestCase() { LocalServiceFixture::set_notes_checked_by_default(false); }
    // Set anew before each test, so requests built with net::Auth::Token carry "Bearer tok-123".
    void init() { TokenManager::instance().set_token(QStringLiteral("tok-123")); }

    // One table for the call families: what each check stops at, and the text it shows.
    void checks_in_order_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("stage");
        // Compared only in rows that fail; passing rows leave it empty.
        QTest::addColumn<QString>("error");

        const int ok = int(net::Stage::None), status = int(net::Stage::Status), body = int(net::Stage::Body),
                  env = int(net::Stage::Envelope), payload = int(net::Stage::Payload);
        QTest::newRow("api success") << 200 << QByteArray(R"({"code":200,"data":{"x":1}})") << "api" << ok
                                     << "";
        // The code is compared as a number, so 200.0 passes, while the text "200" further down is
        // refused for its type even though its message says success.
        QTest::newRow("api code as floating 200")
            << 200 << QByteArray(R"({"code":200.0,"data":{"x":1}})") << "api" << ok << "";
        // A true is not taken as a code of the wrong type: the failure shows the message that was
        // sent.
        QTest::newRow("api code true")
            << 200 << QByteArray(R"({"code":true,"message":"m"})") << "api" << env << "P: m";
        QTest::newRow("api code as text") << 200 << QByteArray(R"({"code":"200","message":"success"})")
                                          << "api" << env << "P: 返回的 code 类型不正确";
        // An empty message counts as none, so the fallback text is shown instead of a bare prefix.
        QTest::newRow("api empty message")
            << 200 << QByteArray(R"({"code":500,"message":""})") << "api" << env << "P: 未知错误";
        QTest::newRow("api failure with message")
            << 200 << QByteArray(R"({"code":500,"message":"坏了"})") << "api" << env << "P: 坏了";
        QTest::newRow("api failure without message")
            << 200 << QByteArray(R"({"code":500})") << "api" << env << "P: 未知错误";
        QTest::newRow("api missing code")
            << 200 << QByteArray(R"({"data":[]})") << "api" << env << "P: 未知错误";
        // The code is right, so the envelope passes and the check stops one step later, at the
        // payload.
        QTest::newRow("api missing data")
            << 200 << QByteArray(R"({"code":200})") << "api" << payload << "P: 返回数据缺少字段 data";
        // A list is valid JSON, so the body step passes; without members it has no code and fails
        // at the envelope.
        QTest::newRow("api body is a list") << 200 << QByteArray("[1,2]") << "api" << env << "P: 未知错误";
        // The status is tested before the body is looked at: this body would pass by itself. The
        // error is the prefix alone, with no detail.
        QTest::newRow("status mismatch")
            << 201 << QByteArray(R"({"code":200,"data":1})") << "api" << status << "P: ";
        QTest::newRow("no status test passes 201")
            << 201 << QByteArray(R"({"code":200,"data":1})") << "api-nostatus" << ok << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>") << "api" << body
                                  << "P: 返回内容不是有效的 JSON";
        QTest::newRow("empty body") << 200 << QByteArray() << "api" << body << "P: 返回内容为空";
        const QString not_utf8 = QStringLiteral("P: 返回内容不是有效的 UTF-8 文本");
        // The bytes are checked as UTF-8 before the JSON is judged, so these rows name the
        // encoding even where the JSON is broken as well.
        QTest::newRow("text with a stray byte")
            << 200 << QByteArray("{\"code\":200,\"data\":\"a\xff\"}") << "api" << body << not_utf8;
        // C0 AF spells the slash, 0x2F, in two bytes where one is enough; UTF-8 forbids such
        // longer forms.
        QTest::newRow("text with an overlong slash")
            << 200 << QByteArray("{\"code\":200,\"data\":\"\xc0\xaf\"}") << "api" << body << not_utf8;
        // ED A0 80 would decode to U+D800, a surrogate, which has no place in UTF-8.
        QTest::newRow("text with a surrogate")
            << 200 << QByteArray("{\"code\":200,\"data\":\"\xed\xa0\x80\"}") << "api" << body << not_utf8;
        // E4 B8 are the first two of the three bytes of 中. The JSON is unclosed too, but the
        // encoding is what gets reported.
        QTest::newRow("text cut in a character")
            << 200 << QByteArray("{\"code\":200,\"data\":\"\xe4\xb8") << "api" << body << not_utf8;
        QTest::newRow("stray byte outside any text")
            << 200 << QByteArray("{\"code\":200,\"data\":1}\x80") << "api" << body << not_utf8;
        QTest::newRow("well-formed text that is no JSON")
            << 200 << QByteArray("\xe4\xb8\xad") << "api" << body << "P: 返回内容不是有效的 JSON";
        // This family is the reverse of api: success is the text "0", the number 0 is refused for
        // its type, and the payload is taken from result instead of data.
        QTest::newRow("account text 0")
            << 200 << QByteArray(R"({"code":"0","result":{"u":1}})") << "account" << ok << "";
        QTest::newRow("account number 0") << 200 << QByteArray(R"({"code":0,"msg":"success"})") << "account"
                                          << env << "P: 返回的 code 类型不正确";
        // The status is the expected 201, so the error key is what makes the reply fail; the text
        // shown comes from message.
        QTest::newRow("follow error key")
            << 201 << QByteArray(R"({"error":"e","message":"已关注"})") << "follow" << env << "P: 已关注";
        QTest::newRow("follow ok") << 201 << QByteArray(R"({"fund_code":"000001"})") << "follow" << ok << "";
        // The same kind of body under an unexpected status stops earlier, and its message is not
        // shown.
        QTest::newRow("follow 200 fails at status")
            << 200 << QByteArray(R"({"error":"e","message":"m"})") << "follow" << status << "P: ";
        QTest::newRow("created ok") << 201 << QByteArray(R"({"id":1})") << "created" << ok << "";
        // Unlike the follow family, a wrong status here still shows the error text from the body.
        QTest::newRow("created shows error")
            << 200 << QByteArray(R"({"error":"用户已存在"})") << "created" << status << "P: 用户已存在";
        QTest::newRow("plain body") << 200 << QByteArray(R"({"internal_num":1})") << "plain" << ok << "";
    }

    void checks_in_order()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, family);
        QFETCH(int, stage);
        QFETCH(QString, error);

        LocalServiceFixture service;
        QVERIFY(service.isValid());
        service->set_reply("/t/check", status, body);

        net::ReplyCheck check;
        const QString prefix = QStringLiteral("P: ");
        if (family == "api")
            check = net::ReplyCheck::api(prefix);
        else if (family == "api-nostatus")
            check = net::ReplyCheck::api(prefix, false);
        else if (family == "account")
            check = net::ReplyCheck::account(prefix);
        else if (family == "follow")
            check = net::ReplyCheck::followed(prefix, 201);
        else if (family == "created")
            check = net::ReplyCheck::created(prefix);
        else
            check = net::ReplyCheck::plain(prefix);

        // The QPointer turns null when the reply is deleted, which the last check of this test
        // waits for.
        QPointer<QNetworkReply> reply = fetch("/t/check");
        QVERIFY(reply->isFinished());
        const net::ReplyResult result = net::check_reply(reply, check);
        QCOMPARE(int(result.failed_at), stage);
        QCOMPARE(result.ok, stage == int(net::Stage::None));
        // The status is reported for replies that fail at a later step too.
        QCOMPARE(result.http_status, status);
        if (!result.ok)
            QCOMPARE(result.error, error);
        // The payload is the data member alone, without the envelope around it.
        if (family == "api" && result.ok)
            QCOMPARE(result.payload.dump(), std::string(R"({"x":1})"));
        if (family == "account" && result.ok)
            QCOMPARE(result.payload.dump(), std::string(R"({"u":1})"));

        // Released on every path.
        QTRY_VERIFY_WITH_TIMEOUT(reply.isNull(), 10000);
    }

    // Bodies beyond the bounds are refused readably: past the size bound before they are parsed or
    // copied, nested too deep where the parser meets the nesting (a deeply nested body used to
    // overflow the stack). The tree and a payload reader refuse alike.
    void bodies_beyond_bounds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail"); // empty: passes

        const int deep = 200000;
        QTest::newRow("deep array") << QByteArray(deep, '[') + QByteArray(deep, ']')
                                    << QStringLiteral("返回内容嵌套过深");
        QByteArray object;
        // Each round opens one more object as the value of "a"; the innermost value is 1 and the
        // closing braces follow in one go.
        for (int i = 0; i < deep; ++i)
            object += "{\"a\":";
        object += "1" + QByteArray(deep, '}');
        QTest::newRow("deep object") << object << QStringLiteral("返回内容嵌套过深");
        QTest::newRow("deep value inside data")
            << QByteArray("{\"code\":200,\"data\":") + QByteArray(deep, '[') + QByteArray(deep, ']') + "}"
            << QStringLiteral("返回内容嵌套过深");
        // The nesting bound is met before the missing closing brackets could be noticed, so the
        // text names the depth and not broken JSON.
        QTest::newRow("unclosed deep array") << QByteArray(deep, '[') << QStringLiteral("返回内容嵌套过深");
        // The text alone fills the whole size bound, so the envelope around it pushes the body
        // over.
        QTest::newRow("oversized body")
            << QByteArray("{\"code\":200,\"data\":\"") + QByteArray(json_limits::MAX_BODY_BYTES, 'x') + "\"}"
            << QStringLiteral("返回内容过大");
        // Within the bounds: 64 levels in all, and brackets inside texts do not count.
        QTest::newRow("at the depth bound")
            << QByteArray("{\"code\":200,\"data\":") + QByteArray(json_limits::MAX_DEPTH - 1, '[') +
                   QByteArray(json_limits::MAX_DEPTH - 1, ']') + "}"
            << QString();
        // Counted as nesting, 1000 brackets would be far beyond the bound. The escaped quote does
        // not end the text, so the two brackets after it do not count either.
        QTest::newRow("brackets in texts")
            << QByteArray("{\"code\":200,\"data\":\"") + QByteArray(1000, '[') + "\\\"[{\"}" << QString();
        // The nesting is named first among a body's faults, also where the parser stops before it.
        QTest::newRow("deep after a fault") << QByteArray("{\"code\":200,\"data\":[1,,") +
                                                   QByteArray(deep, '[') + QByteArray(deep, ']') + "]}"
                                            << QStringLiteral("返回内容嵌套过深");
        // The stray byte comes first in the body and would fail the UTF-8 check, yet the nesting
        // is what is reported.
        QTest::newRow("deep after a stray byte")
            << QByteArray("{\"code\":200,\"message\":\"\xff\",\"data\":") + QByteArray(deep, '[') +
                   QByteArray(deep, ']') + "}"
            << QStringLiteral("返回内容嵌套过深");
        // A number beyond a double, read as an empty object, stands one level deeper: the body
        // itself is within the bound.
        QTest::newRow("number beyond a double at the depth bound")
            << QByteArray("{\"code\":200,\"data\":") + QByteArray(json_limits::MAX_DEPTH - 1, '[') + "1e999" +
                   QByteArray(json_limits::MAX_DEPTH - 1, ']') + "}"
            << QString();
    }

    void bodies_beyond_bounds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("P:"));
        // A prefix of its own for network failures lets the test see which of the two an error was
        // given.
        check.network_prefix = QStringLiteral("N:");
        const net::ReplyResult tree = net::check_body(body, check);
        // From here on the same check feeds an Echo instead of building a payload tree. The
        // factory makes a new reader at each call, so no state carries over from row to row.
        check.payload_reader = []() { return std::make_unique<Echo>(); };
        const net::ReplyResult streamed = net::check_body(body, check);
        for (const net::ReplyResult *result : {&tree, &streamed}) {
            if (detail.isEmpty()) {
                QVERIFY2(result->ok, qPrintable(result->error));
                continue;
            }
            QCOMPARE(int(result->failed_at), int(net::Stage::Body));
            QCOMPARE(result->detail, detail);
            // A body past the size bound is no parse failure: it is told as the request's.
            const bool too_large = detail == QStringLiteral("返回内容过大");
            QCOMPARE(result->error, (too_large ? QStringLiteral("N:") : QStringLiteral("P:")) + detail);
            // A refused body leaves nothing behind to use: no parsed body on the tree run and no
            // half-filled reader on the streamed one.
            QVERIFY(result->body.is_null());
            QVERIFY(!result->reader);
        }
    }

    // The same through a reply, and an error status whose body is deeply nested.
    // The byte check of a body: well-formed UTF-8 or not.
    void utf8_check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        // Longer than eight bytes, so a check that takes ASCII in blocks would pass through both
        // the blocks and the remainder.
        QTest::newRow("ASCII longer than a word") << QByteArray("{\"code\":200,\"data\":[1,2,3]}") << true;
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xc2\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80") << true;
        // F4 8F BF BF is U+10FFFF, the end of the code space; F4 90 80 80 further down is one past
        // it.
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        // U+D7FF. Together with U+E000 in the next row it marks both edges of the surrogate gap,
        // which must not be refused along with it.
        QTest::newRow("last before the surrogates") << QByteArray("\xed\x9f\xbf") << true;
        QTest::newRow("first after the surrogates") << QByteArray("\xee\x80\x80") << true;
        // The first multi-byte character starts right after eight ASCII bytes, at the boundary of
        // a 64-bit word.
        QTest::newRow("after eight ASCII bytes") << QByteArray("abcdefgh\xe4\xb8\xad") << true;
        // U+FFFF is reserved as a noncharacter but still has a well-formed encoding.
        QTest::newRow("noncharacter") << QByteArray("\xef\xbf\xbf") << true;
        QTest::newRow("stray continuation") << QByteArray("abc\x80") << false;
        QTest::newRow("lead without continuation") << QByteArray("\xe4 x") << false;
        QTest::newRow("cut at the end") << QByteArray("abcdefgh\xf0\x9f\x98") << false;
        // C1 BF would decode to 0x7F, which fits in one byte. The next two rows do the same one
        // length up each: U+07FF in three bytes and U+FFFF in four.
        QTest::newRow("overlong two bytes") << QByteArray("\xc1\xbf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x9f\xbf") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xf0\x8f\xbf\xbf") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xb0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("five-byte lead") << QByteArray("\xf8\x88\x80\x80\x80") << false;
        QTest::newRow("byte FF") << QByteArray("12345678\xff") << false;
    }

    void utf8_check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // The length is passed along, so the check does not depend on a terminating zero.
        QCOMPARE(net::is_utf8(bytes.constData(), bytes.size()), valid);
    }

    // A payload read straight from the parser: the reader gets the very payload a tree holds, once,
    // and every check ends as with the tree, with the same text.
    void payload_read_from_parser_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("optional"); // a body without the payload passes

        // The payload comes before the code, so the reader has been fed before it is known whether
        // the envelope is good.
        QTest::newRow("payload first")
            << QByteArray(R"({"data":{"x":[1,{"y":null}],"z":"é"},"code":200})") << false;
        QTest::newRow("payload last")
            << QByteArray(R"({"code":200,"message":"","data":[1,"a",true,2.50]})") << false;
        // nlohmann's tree keeps the later of two members with the same name. The reader must end
        // with {"z":2} as well, and with a count of 1 instead of 2.
        QTest::newRow("payload twice") << QByteArray(R"({"code":200,"data":[1],"data":{"z":2}})") << false;
        QTest::newRow("payload a number") << QByteArray(R"({"code":200,"data":-0.0})") << false;
        QTest::newRow("payload null") << QByteArray(R"({"code":200,"data":null})") << false;
        QTest::newRow("payload absent") << QByteArray(R"({"code":200})") << false;
        QTest::newRow("payload absent, optional") << QByteArray(R"({"code":200})") << true;
        // Only the member of the outermost object is the payload; the 5 inside message must not
        // reach the reader.
        QTest::newRow("payload's name inside another member")
            << QByteArray(R"({"code":200,"message":{"data":5},"data":[]})") << false;
        // The object sits one level down in a list, so its code and data are not the envelope's,
        // and the two runs must agree on that.
        QTest::newRow("body a list holding the payload") << QByteArray(R"([{"code":200,"data":1}])") << true;
        // By the time the failing code is read the reader already holds [1]; the outcome must
        // still be the failure with its message.
        QTest::newRow("code after the payload")
            << QByteArray(R"({"data":[1],"code":500,"message":"坏了"})") << false;
        QTest::newRow("code twice") << QByteArray(R"({"code":200,"data":1,"code":500})") << false;
        // Here the parser stops while the reader is in the middle of a value; in the next row the
        // payload is complete and the body breaks off after it.
        QTest::newRow("cut short in the payload") << QByteArray(R"({"code":200,"data":[1,2)") << false;
        QTest::newRow("cut short after the payload")
            << QByteArray("{\"code\":200,\"data\":[1],\"message\":\"") << false;
        QTest::newRow("stray byte in the payload")
            << QByteArray("{\"code\":200,\"data\":\"a\xff\"}") << false;
        QTest::newRow("bytes after the body") << QByteArray(R"({"code":200,"data":1} x)") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // MAX_DEPTH arrays inside the envelope object make one level too many.
        QTest::newRow("payload beyond the depth bound")
            << QByteArray("{\"code\":200,\"data\":") + QByteArray(json_limits::MAX_DEPTH, '[') +
                   QByteArray(json_limits::MAX_DEPTH, ']') + "}"
            << false;
    }

    void payload_read_from_parser()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, optional);
        net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("P:"));
        check.payload_optional = optional;
        // The tree run serves as the reference: the rows state no expected outcome, only that the
        // streamed run must match this one.
        const net::ReplyResult tree = net::check_body(body, check);
        check.payload_reader = []() { return std::make_unique<Echo>(); };
        const net::ReplyResult streamed = net::check_body(body, check);
        QCOMPARE(streamed.ok, tree.ok);
        QCOMPARE(int(streamed.failed_at), int(tree.failed_at));
        QCOMPARE(streamed.error, tree.error);
        if (!tree.ok)
            return;
        // The cast holds because the factory above makes nothing but Echo.
        const auto &echo = static_cast<const Echo &>(*streamed.reader);
        // This holds for a passing body without its payload too: the reader must have been handed
        // exactly one value, equal to the tree's payload.
        QCOMPARE(echo.values, 1);
        QCOMPARE(echo.value.dump(), tree.payload.dump());
        // With a reader in place no second copy of the payload is built.
        QVERIFY(streamed.payload.is_null());
    }

    // A number beyond the range of a double costs only itself: it reads as a figure of the wrong
    // kind (an empty object), the rest of the list as sent, on the tree and on the reader alike.
    void number_beyond_double_costs_itself_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("payload"); // empty: refused with `error`
        QTest::addColumn<QString>("error");

        // nlohmann's parser reports such a number as out of range, which by itself would cost the
        // whole body. Here only v of the first row turns into {}, and the second row keeps its
        // 1.5.
        QTest::newRow("one figure of one row")
            << QByteArray(R"({"code":200,"data":[{"code":"000001","v":1e999},{"code":"000002","v":1.5}]})")
            << R"([{"code":"000001","v":{}},{"code":"000002","v":1.5}])"
            << "";
        // 12345.678e305 is about 1.23e309, above the largest double of about 1.8e308, although its
        // exponent alone looks small enough.
        QTest::newRow("negative, capital exponent, fraction")
            << QByteArray(R"({"code":200,"data":[-1E+400,12345.678e305,0.5]})") << "[{},{},0.5]"
            << "";
        // Too small is no error: the value rounds to zero and keeps its sign, hence -0.0 for the
        // second.
        QTest::newRow("below the range reads as zero")
            << QByteArray(R"({"code":200,"data":[1e-999,-0.00001e-400]})") << "[0.0,-0.0]"
            << "";
        QTest::newRow("the largest double stays")
            << QByteArray(R"({"code":200,"data":[1.7976931348623157e308]})") << "[1.7976931348623157e+308]"
            << "";
        // The digits in the text stay as sent, also after the escaped quote, while the same number
        // outside the text becomes {}.
        QTest::newRow("inside a text, beside one outside")
            << QByteArray("{\"code\":200,\"data\":{\"t\":\"1e999 \\\" 2e999\",\"n\":2e999}}")
            << "{\"t\":\"1e999 \\\" 2e999\",\"n\":{}}"
            << "";
        // As an empty object the code matches nothing, and the failure reads like a missing code.
        QTest::newRow("as the envelope's code") << QByteArray(R"({"code":1e999,"data":[]})") << ""
                                                << "P:未知错误";
        // The oversized number must not hide the real fault, the comma before the closing bracket.
        QTest::newRow("in a body that is no JSON") << QByteArray(R"({"code":200,"data":[1e999,]})") << ""
                                                   << "P:返回内容不是有效的 JSON";
    }

    void number_beyond_double_costs_itself()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, payload);
        QFETCH(QString, error);
        net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("P:"));
        const net::ReplyResult tree = net::check_body(body, check);
        check.payload_reader = []() { return std::make_unique<Echo>(); };
        const net::ReplyResult streamed = net::check_body(body, check);
        for (const net::ReplyResult *result : {&tree, &streamed}) {
            // An empty expected payload marks a row that must be refused.
            QCOMPARE(result->ok, payload.isEmpty() ? false : true);
            QCOMPARE(result->error, error);
        }
        if (payload.isEmpty())
            return;
        QCOMPARE(QString::fromStdString(tree.payload.dump()), payload);
        QCOMPARE(QString::fromStdString(static_cast<const Echo &>(*streamed.reader).value.dump()), payload);
    }

    void deep_reply_refused()
    {
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        service->set_reply("/t/deep", 200, deep);
        net::ReplyResult result =
            net::check_reply(fetch("/t/deep"), net::ReplyCheck::api(QStringLiteral("P:")));
        QCOMPARE(int(result.failed_at), int(net::Stage::Body));
        QCOMPARE(result.detail, QStringLiteral("返回内容嵌套过深"));
        // The same body under an error status: the failure is now the network step's, and the text
        // gives the status's reason and not the nesting.
        service->set_reply("/t/deep", 500, deep);
        result = net::check_reply(fetch("/t/deep"), net::ReplyCheck::api(QStringLiteral("P:")));
        QCOMPARE(int(result.failed_at), int(net::Stage::Network));
        QCOMPARE(result.detail, QStringLiteral("服务器内部错误（HTTP 500）"));
    }

    void network_error_releases_reply()
    {
        // Listening takes a free port from the system, and closing the probe at the end of the
        // block leaves nobody there, so the connection is refused at once.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        // Has to be set before the fetch, which builds its address from it.
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        QPointer<QNetworkReply> reply = fetch("/fund/x");
        // Taken while the reply still exists, since the check releases the reply.
        QPointer<QNetworkAccessManager> manager = reply->manager();
        net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("获取失败: "));
        const net::ReplyResult result = net::check_reply(reply, check);
        // Unset before the comparisons: a failing one returns from the test and would leave the
        // dead address to the tests that follow.
        qunsetenv("TAMREL_FUND_SERVICE_BASE_URL");
        QCOMPARE(result.failed_at, net::Stage::Network);
        QCOMPARE(result.error, QStringLiteral("获取失败: 无法连接服务器（连接被拒绝）"));
        QCOMPARE(result.detail, QStringLiteral("无法连接服务器（连接被拒绝）"));
        QTRY_VERIFY_WITH_TIMEOUT(reply.isNull(), 10000);
        // The thread's manager stays for the next request.
        QCOMPARE(manager.data(), net::ServiceClient::manager());
    }

    void http_error_status_is_network_step()
    {
        LocalServiceFixture service;
        // The body would pass by itself, so only the status can cause the failure.
        service->set_reply("/t/gone", 404, R"({"code":200,"data":1})");
        const net::ReplyResult result = net::check_reply(fetch("/t/gone"), net::ReplyCheck::api("E "));
        QCOMPARE(result.failed_at, net::Stage::Network);
        QCOMPARE(result.http_status, 404);
    }

    // A failed HTTP status reads in the program's language: the service's own words where it sent
    // some, else the status's reason, never the stock English phrase. An expired sign-in is named
    // for a request made with the sign-in token, even where a check shows no detail otherwise; a
    // request without it (a sign-in, a registration) shows the service's words for a 401 too.
    void http_failures_read_readably_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("network_detail");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("error");
        // The service's detail is only the stock phrase for the status, so it is replaced by the
        // program's own text.
        QTest::newRow("500 stock phrase") << 500 << QByteArray(R"({"detail":"Internal Server Error"})")
                                          << true << false << "P: 服务器内部错误（HTTP 500）";
        QTest::newRow("500 not json")
            << 500 << QByteArray("Internal Server Error") << true << false << "P: 服务器内部错误（HTTP 500）";
        QTest::newRow("404 stock phrase") << 404 << QByteArray(R"({"detail":"Not Found"})") << true << false
                                          << "P: 请求的内容不存在（HTTP 404）";
        // Of the two texts the message is shown, with the status added after it.
        QTest::newRow("400 service words")
            << 400 << QByteArray(R"({"error":"Bad","message":"参数错误: page"})") << true << false
            << "P: 参数错误: page（HTTP 400）";
        // With the token sent, a 401 means an expired sign-in, and this text takes the place of
        // the service's own message.
        QTest::newRow("401 with token")
            << 401 << QByteArray(R"({"error":"Unauthorized","message":"请先登录"})") << true << true
            << "P: 登录已过期, 请重新登录（HTTP 401）";
        QTest::newRow("401 with token, without details")
            << 401 << QByteArray(R"({"error":"Unauthorized"})") << false << true
            << "P: 登录已过期, 请重新登录（HTTP 401）";
        // Without a message the error member supplies the words, as long as it is no stock phrase
        // like the one in the next row.
        QTest::newRow("401 without token") << 401 << QByteArray(R"({"error":"用户名或密码错误"})") << true
                                           << false << "P: 用户名或密码错误（HTTP 401）";
        QTest::newRow("401 without token, stock phrase") << 401 << QByteArray(R"({"error":"Unauthorized"})")
                                                         << true << false << "P: 身份验证未通过（HTTP 401）";
        // Without the token and without details nothing but the prefix is left, unlike the row
        // with a token above.
        QTest::newRow("401 without token, without details")
            << 401 << QByteArray(R"({"error":"用户名或密码错误"})") << false << false << "P: ";
        QTest::newRow("500 without details") << 500 << QByteArray("{}") << false << false << "P: ";
    }
    void http_failures_read_readably()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, network_detail);
        QFETCH(bool, token);
        QFETCH(QString, error);
        LocalServiceFixture service;
        service->set_reply("/t/fail", status, body);
        net::ReplyCheck check = net::ReplyCheck::api(QStringLiteral("P: "));
        // Overrides what the api family sets by default.
        check.network_detail = network_detail;
        const net::ReplyResult result =
            net::check_reply(fetch("/t/fail", token ? net::Auth::Token : net::Auth::None), check);
        QCOMPARE(result.failed_at, net::Stage::Network);
        QCOMPARE(result.error, error);
    }

    // A transfer that broke off reads as the broken connection it is: closed before the status line,
    // or after it, half-way through the reply, the same for every call; a refusing status stays the
    // service's answer even where its body was cut.
    void cut_transfers_read_readably_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status"); // the answer's status (0: the route's own)
        QTest::addColumn<QString>("error");
        const QString before = QStringLiteral("P: 连接在应答前被关闭");
        const QString half_way = QStringLiteral("P: 连接在完整应答前中断");
        QTest::newRow("closed before the status line") << "drop" << 0 << before;
        // With status 0 the route answers as usual, so the headers promise a good reply and only
        // the missing half of the body shows the fault.
        QTest::newRow("200 cut in its body") << "half body" << 0 << half_way;
        QTest::newRow("201 cut in its body") << "half body" << 201 << half_way;
        // The status line arrived whole and is already a refusal, so it decides the text and the
        // cut does not.
        QTest::newRow("500 cut in its body")
            << "half body" << 500 << QStringLiteral("P: 服务器内部错误（HTTP 500）");
    }
    void cut_transfers_read_readably()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QString, error);
        LocalServiceFixture service;
        ServiceFault imposed;
        imposed.drop = fault == QLatin1String("drop");
        imposed.cut_after_half_body = fault == QLatin1String("half body");
        imposed.status = status;
        // Long enough to arrive in several reads, as a list does.
        imposed.body = R"({"code":200,"message":"ok","data":{"funds":[)" + QByteArray(100000, '1') + "]}}";
        // The fault has to be in place before the request is sent.
        service->set_fault("/fund/fund_archive_list", imposed);
        const net::ReplyResult result =
            net::check_reply(fetch("/fund/fund_archive_list"), net::ReplyCheck::api(QStringLiteral("P: ")));
        QCOMPARE(result.failed_at, net::Stage::Network);
        QCOMPARE(result.error, error);
    }

    // A reply that was aborted (by its time-out or by its sender) is closed: the check does not read it.
    void aborted_reply_is_not_read_data()
    {
        QTest::addColumn<bool>("by_time_out");
        QTest::newRow("time-out") << true;
        QTest::newRow("abort") << false;
    }
    void aborted_reply_is_not_read()
    {
        QFETCH(bool, by_time_out);
        // Qt warns "device not open" when a closed reply is read; this turns that warning into a
        // failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        LocalServiceFixture service;
        service->set_no_answer("/t/hung");
        // One row lets a time-out of 200 ms end the call; the other passes 0 and aborts the call
        // itself below.
        QNetworkReply *reply =
            net::ServiceClient::send("GET", net::build_request(net::service_url(QStringLiteral("/t/hung"))),
                                     {}, by_time_out ? 200 : 0);
        // Waiting for the request to arrive makes sure the abort hits a call that is under way and
        // not one still to be sent.
        QVERIFY(service.wait_for_requests(1, 5000, "/t/hung"));
        if (!by_time_out)
            reply->abort();
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        const net::ReplyResult result = net::check_reply(reply, net::ReplyCheck::api(QStringLiteral("P: ")));
        QCOMPARE(result.failed_at, net::Stage::Network);
        // Both endings close the reply, but the text still tells a time-out from a cancelled
        // request.
        QCOMPARE(result.detail, by_time_out ? QStringLiteral("请求超时") : QStringLiteral("请求已取消"));
    }

    void authorization_only_where_allowed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://fund.example.com/x" << true;
        // Plain http to another machine would carry the token unencrypted, so the header is left
        // off.
        QTest::newRow("http remote") << "http://fund.example.com/x" << false;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http loopback other") << "http://127.0.0.2/x" << true;
        QTest::newRow("http localhost") << "http://localhost:1/x" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:80/x" << true;
        QTest::newRow("ftp") << "ftp://fund.example.com/x" << false;
    }

    void authorization_only_where_allowed()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const QNetworkRequest with = net::build_request(QUrl(url), net::Auth::Token);
        QCOMPARE(with.hasRawHeader("Authorization"), allowed);
        if (allowed)
            QCOMPARE(with.rawHeader("Authorization"), QByteArray("Bearer tok-123"));
        // Without an Auth argument no header is added, even for an address where it would be
        // allowed.
        QVERIFY(!net::build_request(QUrl(url)).hasRawHeader("Authorization"));
        QCOMPARE(with.rawHeader("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    }

    void request_reaches_service_as_built()
    {
        LocalServiceFixture service;
        service->set_reply("/t/a b/000+1", 200, R"({"code":200,"data":[]})");
        // Left unescaped, the + could be read as a space, and the & and = would split the value
        // into further items.
        QUrlQuery query = net::make_query({{"q", "a+b&c=d 中"}, {"page", "1"}});
        // Each part of the path is encoded by itself, so the slashes between the parts stay
        // separators.
        const QUrl url =
            net::service_url("/t/" + net::path_segment("a b") + "/" + net::path_segment("000+1"), query);
        QNetworkReply *reply = net::ServiceClient::send("GET", net::build_request(url, net::Auth::Token));
        QVERIFY(service.wait_for_requests(1));
        QTRY_VERIFY(reply->isFinished());
        const ServiceRequest got = service->last_request();
        QCOMPARE(got.path, QStringLiteral("/t/a b/000+1"));
        QCOMPARE(got.query_value("q"), QStringLiteral("a+b&c=d 中"));
        QCOMPARE(got.query_value("page"), QStringLiteral("1"));
        QCOMPARE(got.header("Authorization"), QByteArray("Bearer tok-123"));
        QVERIFY(net::check_reply(reply, net::ReplyCheck::api("")).ok);

        // A data path segment cannot climb out of its place.
        QCOMPARE(net::path_segment("../x?y#z"), QStringLiteral("..%2Fx%3Fy%23z"));
    }

    void query_items_join_a_written_query()
    {
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", "https://fund.example.com");
        // The path already has a query, so the new item must be joined with & and not with a
        // second question mark; its own + and & become %2B and %26.
        const QUrl joined = net::service_url("/list?c=2", net::make_query({{"q", "a+b&c"}}));
        const QUrl alone = net::service_url("/list", net::make_query({{"q", "x"}}));
        // As above, cleared before the comparisons so that a failure does not leave it set.
        qunsetenv("TAMREL_FUND_SERVICE_BASE_URL");
        QCOMPARE(joined.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://fund.example.com/list?c=2&q=a%2Bb%26c"));
        QCOMPARE(alone.toString(QUrl::FullyEncoded), QStringLiteral("https://fund.example.com/list?q=x"));
    }

    void paged_result()
    {
        net::PagedResult page;
        // The page arrives as the text "2" and is still read as the number 2.
        QVERIFY(net::read_paged(
            json::parse(R"({"page":"2","page_size":100,"page_count":3,"data":[{"a":1}]})"), page));
        QCOMPARE(page.page, 2);
        QCOMPARE(page.page_count, 3);
        QCOMPARE(page.count, 0LL); // absent count
        QCOMPARE(page.data.size(), size_t(1));

        net::PagedResult defaults;
        // Without paging members the read succeeds with page 1, size 100 and no pages.
        QVERIFY(net::read_paged(json::parse(R"({"data":[]})"), defaults));
        QCOMPARE(defaults.page, 1);
        QCOMPARE(defaults.page_size, 100);
        QCOMPARE(defaults.page_count, 0);

        QString error;
        net::PagedResult untouched;
        // A value that no default gives: a failed read must leave its target as it was, which the
        // checks for 5 confirm.
        untouched.page = 5;
        QVERIFY(!net::read_paged(json::parse(R"({"page":"x","data":[]})"), untouched, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(untouched.page, 5);
        // The data has to be a list; an object is refused.
        QVERIFY(!net::read_paged(json::parse(R"({"page":1,"data":{}})"), untouched, &error));
        // With the last argument true, the very body that passed on defaults above is refused.
        QVERIFY(!net::read_paged(json::parse(R"({"data":[]})"), untouched, &error, true));
        // Numbers that are no page numbers: a fraction, beyond the range, or too big for unsigned.
        QVERIFY(!net::read_paged(json::parse(R"({"page":1.5,"data":[]})"), untouched, &error));
        QVERIFY(!net::read_paged(json::parse(R"({"page":1e300,"data":[]})"), untouched, &error));
        QVERIFY(!net::read_paged(json::parse(R"({"page_count":18446744073709551615,"data":[]})"), untouched,
                                 &error));
        // 4294967297 is 2^32 + 1: cut down to 32 bits it would pass as page 1.
        QVERIFY(!net::read_paged(json::parse(R"({"page":4294967297,"data":[]})"), untouched, &error));
        QCOMPARE(untouched.page, 5);
    }

    void generations_drop_superseded_replies()
    {
        RequestGeneration generation;
        QObject first, second;
        RequestGeneration::tag(&first, generation.next());
        // Asking for the next number makes the one given to first out of date, so only second
        // still counts as current.
        RequestGeneration::tag(&second, generation.next());
        QVERIFY(!generation.is_current(&first));
        QVERIFY(generation.is_current(&second));
        QObject untagged;
        // An object that was never tagged reads as -1.
        QCOMPARE(RequestGeneration::of(&untagged), -1);
    }
};

// No widgets are used, but the network calls need an event loop, which the QCoreApplication made
// here provides.
QTEST_GUILESS_MAIN(TestReplyCheck)
#include "tst_reply_check.moc"
