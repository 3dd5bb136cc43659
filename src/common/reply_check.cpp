#include "reply_check.h"

#include "json_limits.h"
#include "json_read.h"
#include "json_text.h"
#include "settings.h"
#include "token_manager.h"
#include "transfer_limits.h"
#include "utf8_check.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

namespace net {

// ---- Requests ----------------------------------------------------------------------------

QUrl service_url(const QString &path, const QUrlQuery &query)
{
    QUrl url(Settings::TAMREL_FUND_SERVICE_BASE_URL() + path, QUrl::TolerantMode);
    if (query.isEmpty())
        return url;
    // A query written into the path stays; the items follow it.
    if (url.hasQuery())
        url.setQuery(url.query(QUrl::FullyEncoded) + QLatin1Char('&') + query.query(QUrl::FullyEncoded),
                     QUrl::StrictMode);
    else
        url.setQuery(query);
    return url;
}

QString path_segment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString path_segment(qlonglong value)
{
    return QString::number(value);
}

void add_query_item(QUrlQuery &query, const QString &name, const QString &value)
{
    // QUrlQuery takes items in their encoded form for the delimiters; encode everything that is
    // not unreserved so the service reads back exactly the value ("+" must not become a blank).
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

QUrlQuery make_query(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery query;
    for (const auto &[name, value] : items)
        add_query_item(query, name, value);
    return query;
}

bool auth_allowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

// Marks a request made for the signed-in user, whether or not its address lets the token go out.
constexpr auto token_request_attribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

} // namespace

QNetworkRequest build_request(const QUrl &url, Auth auth, const QByteArray &content_type)
{
    QNetworkRequest request(url);
    if (!content_type.isEmpty())
        request.setRawHeader("Content-Type", content_type);
    if (auth == Auth::Token)
        request.setAttribute(token_request_attribute, true);
    if (auth == Auth::Token && auth_allowed(url)) {
        const QString value =
            QString::fromLatin1(Settings::TAMREL_FUND_AUTH_TYPE) + TokenManager::instance().token();
        request.setRawHeader("Authorization", value.toUtf8());
    }
    return request;
}

QByteArray json_body(const nlohmann::ordered_json &body)
{
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// ---- Replies -----------------------------------------------------------------------------

ReplyCheck ReplyCheck::with_prefix(const QString &prefix)
{
    ReplyCheck check;
    check.network_prefix = prefix;
    check.status_text = prefix;
    check.parse_prefix = prefix;
    check.envelope_prefix = prefix;
    check.payload_prefix = prefix;
    return check;
}

ReplyCheck ReplyCheck::api(const QString &prefix, bool status_test)
{
    ReplyCheck check = with_prefix(prefix);
    check.expected_status = status_test ? 200 : 0;
    return check;
}

ReplyCheck ReplyCheck::paged(const QString &prefix, bool status_test)
{
    ReplyCheck check = api(prefix, status_test);
    check.payload_key = QStringLiteral("result");
    return check;
}

ReplyCheck ReplyCheck::account(const QString &prefix)
{
    ReplyCheck check = with_prefix(prefix);
    check.envelope = Envelope::AccountResponse;
    check.payload_key = QStringLiteral("result");
    check.payload_optional = true;
    return check;
}

ReplyCheck ReplyCheck::plain(const QString &prefix)
{
    ReplyCheck check = with_prefix(prefix);
    check.envelope = Envelope::None;
    check.payload_key.clear();
    return check;
}

ReplyCheck ReplyCheck::followed(const QString &prefix, int expected_status)
{
    ReplyCheck check = with_prefix(prefix);
    check.expected_status = expected_status;
    check.envelope = Envelope::NoErrorKey;
    check.payload_key.clear();
    return check;
}

ReplyCheck ReplyCheck::created(const QString &prefix)
{
    ReplyCheck check = with_prefix(prefix);
    check.expected_status = 201;
    check.status_after_body = true;
    check.success_needs_body = false;
    check.envelope = Envelope::None;
    check.payload_key.clear();
    return check;
}

namespace {

ReplyResult fail(ReplyResult result, Stage stage, const QString &prefix, const QString &detail)
{
    result.ok = false;
    result.failed_at = stage;
    result.detail = detail;
    result.error = prefix + detail;
    if (result.error.trimmed().isEmpty()) {
        // Never an empty box.
        result.detail = QStringLiteral("未知错误");
        result.error = prefix + result.detail;
    }
    return result;
}

// The body of a reply as far as it can still be read: an aborted (or timed-out) reply is closed
// and gives nothing.
QByteArray readable_body(QNetworkReply *reply)
{
    if (!reply->isOpen())
        return QByteArray();
    // What the reply holds, in one piece (readAll() gathers it a small piece at a time).
    QByteArray body = reply->read(reply->bytesAvailable());
    if (!reply->atEnd())
        body += reply->readAll();
    return body;
}

// A status failure: its fixed text, followed by the detail when there is one.
ReplyResult fail_status(ReplyResult result, const QString &text, const QString &detail)
{
    return fail(std::move(result), Stage::Status, text, detail);
}

QString member_text(const nlohmann::ordered_json &body, const QString &key, const QString &missing)
{
    if (!body.is_object())
        return missing;
    const auto it = body.find(key.toStdString());
    if (it == body.end() || it->is_null())
        return missing;
    const QString text = json_text(*it);
    return text.trimmed().isEmpty() ? missing : text;
}

// The bytes of a body being parsed: where the parser reads next, which a pass over the rest of a
// list moves on (see StreamedBody).
struct Cursor
{
    const char *at;
    const char *end;
};

// The parser's input: the bytes of a Cursor, read one at a time.
class CursorIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CursorIterator(Cursor *cursor, bool end) : cursor_(cursor), end_(end) {}

    reference operator*() const { return *cursor_->at; }
    CursorIterator &operator++()
    {
        ++cursor_->at;
        return *this;
    }
    CursorIterator operator++(int)
    {
        CursorIterator before = *this;
        ++cursor_->at;
        return before;
    }
    // The parser only asks whether its input is at the end.
    bool operator==(const CursorIterator &other) const { return done() == other.done(); }

private:
    bool done() const { return end_ || cursor_->at == cursor_->end; }

    Cursor *cursor_;
    bool end_;
};

// Passes over JSON values as the parser reads them, accepting only what it accepts and refusing
// whatever it might read otherwise or refuse: a value nested deeper than the bound, a number with an
// exponent or of more than 300 digits (which could pass the range of a double), a text with a
// control character, a bad escape or bytes that are no UTF-8. A refusal only means that the parser
// reads those bytes itself.
class ListSkimmer
{
public:
    ListSkimmer(const char *end, int max_depth) : end_(end), max_depth_(max_depth) {}

    // From `at`, just after a value of a list whose values stand at `depth`: the list's further
    // values (", value" each) up to its closing bracket, which is returned (nullptr when refused).
    const char *rest_of_list(const char *at, int depth, std::size_t &values, std::size_t &objects)
    {
        values = 0;
        objects = 0;
        for (at = blanks(at); at != end_; at = blanks(at)) {
            if (*at == ']')
                return at;
            if (*at != ',')
                return nullptr;
            at = blanks(at + 1);
            const bool object = at != end_ && *at == '{';
            at = value(at, depth);
            if (!at)
                return nullptr;
            ++values;
            if (object)
                ++objects;
        }
        return nullptr;
    }

private:
    const char *blanks(const char *at) const
    {
        while (at != end_ && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
            ++at;
        return at;
    }

    // The value at `at` (nested at `depth`): the position after it, or nullptr.
    const char *value(const char *at, int depth)
    {
        if (at == end_)
            return nullptr;
        switch (*at) {
        case '{':
            return container(at, depth, '}');
        case '[':
            return container(at, depth, ']');
        case '"':
            return text(at + 1);
        case 't':
            return word(at, "true", 4);
        case 'f':
            return word(at, "false", 5);
        case 'n':
            return word(at, "null", 4);
        default:
            return number(at);
        }
    }

    const char *container(const char *at, int depth, char close)
    {
        if (depth >= max_depth_)
            return nullptr;
        at = blanks(at + 1);
        if (at != end_ && *at == close)
            return at + 1;
        while (at != end_) {
            if (close == '}') {
                if (*at != '"' || !(at = text(at + 1)))
                    return nullptr;
                at = blanks(at);
                if (at == end_ || *at != ':')
                    return nullptr;
                at = blanks(at + 1);
            }
            if (!(at = value(at, depth + 1)))
                return nullptr;
            at = blanks(at);
            if (at == end_)
                return nullptr;
            if (*at == close)
                return at + 1;
            if (*at != ',')
                return nullptr;
            at = blanks(at + 1);
        }
        return nullptr;
    }

    const char *word(const char *at, const char *word, std::size_t size) const
    {
        if (std::size_t(end_ - at) < size || std::memcmp(at, word, size) != 0)
            return nullptr;
        return at + size;
    }

    const char *number(const char *at) const
    {
        const char *from = at;
        if (at != end_ && *at == '-')
            ++at;
        auto digit = [this](const char *p) { return p != end_ && *p >= '0' && *p <= '9'; };
        if (!digit(at))
            return nullptr;
        if (*at == '0')
            ++at;
        else
            while (digit(at))
                ++at;
        if (at != end_ && *at == '.') {
            if (!digit(++at))
                return nullptr;
            while (digit(at))
                ++at;
        }
        if (at != end_ && (*at == 'e' || *at == 'E'))
            return nullptr;
        return at - from <= 300 ? at : nullptr;
    }

    // A text from just after its opening quote: the position after its closing one.
    const char *text(const char *at) const
    {
        while (at != end_) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"')
                return at + 1;
            if (c < 0x20)
                return nullptr;
            if (c == '\\') {
                if (!(at = escape(at + 1)))
                    return nullptr;
                continue;
            }
            if (c < 0x80) {
                ++at;
                continue;
            }
            // A well-formed UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
            const auto *byte = reinterpret_cast<const unsigned char *>(at);
            const int length = utf8_sequence_length(byte, reinterpret_cast<const unsigned char *>(end_));
            if (length == 0)
                return nullptr;
            at += length;
        }
        return nullptr;
    }

    // An escape from just after its backslash: the position after it.
    const char *escape(const char *at) const
    {
        if (at == end_)
            return nullptr;
        switch (*at) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return at + 1;
        case 'u':
            break;
        default:
            return nullptr;
        }
        int unit = 0;
        if (!(at = code_unit(at + 1, unit)))
            return nullptr;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return nullptr;
        if (unit < 0xD800 || unit > 0xDBFF)
            return at;
        // A high surrogate stands only before a low one.
        if (end_ - at < 2 || at[0] != '\\' || at[1] != 'u' || !(at = code_unit(at + 2, unit)))
            return nullptr;
        return unit >= 0xDC00 && unit <= 0xDFFF ? at : nullptr;
    }

    // Four hexadecimal digits.
    const char *code_unit(const char *at, int &unit) const
    {
        if (end_ - at < 4)
            return nullptr;
        unit = 0;
        for (int i = 0; i < 4; ++i, ++at) {
            const char c = *at;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return nullptr;
            unit = unit * 16 + digit;
        }
        return at;
    }

    const char *end_;
    int max_depth_;
};

// The parse of a body whose payload member goes to a reader (ReplyCheck::payload_reader): the rest
// of the body is built as a tree, with a null in the payload's place; the events of the payload's
// value go to a reader made for it.
class StreamedBody
{
public:
    using json = nlohmann::ordered_json;
    using Make = std::function<std::unique_ptr<PayloadReader>()>;

    // `cursor`, where given, is where the parser reads the body, whose values nest at most
    // `max_depth` deep: the rest of a list the reader only counts is passed over there.
    StreamedBody(json &body, const QString &payload_key, const Make &make, Cursor *cursor, int max_depth)
        : tree_(body, false), key_(payload_key.toStdString()), make_(make), cursor_(cursor),
          max_depth_(max_depth)
    {
    }

    // The reader of the payload's value; one given a null when the body had no payload member.
    std::unique_ptr<PayloadReader> take_reader()
    {
        if (!reader_) {
            reader_ = make_();
            reader_->null();
        }
        return std::move(reader_);
    }

    bool null()
    {
        return value([](auto &to) { return to.null(); });
    }
    bool boolean(bool v)
    {
        return value([v](auto &to) { return to.boolean(v); });
    }
    bool number_integer(json::number_integer_t v)
    {
        return value([v](auto &to) { return to.number_integer(v); });
    }
    bool number_unsigned(json::number_unsigned_t v)
    {
        return value([v](auto &to) { return to.number_unsigned(v); });
    }
    bool number_float(json::number_float_t v, const json::string_t &text)
    {
        return value([v, &text](auto &to) { return to.number_float(v, text); });
    }
    bool string(json::string_t &v)
    {
        return value([&v](auto &to) { return to.string(v); });
    }
    bool binary(json::binary_t &v)
    {
        return value([&v](auto &to) { return to.binary(v); });
    }
    bool start_object(std::size_t elements)
    {
        return open([elements](auto &to) { return to.start_object(elements); });
    }
    bool start_array(std::size_t elements)
    {
        return open([elements](auto &to) { return to.start_array(elements); });
    }
    bool end_object()
    {
        const bool ok = close([](auto &to) { return to.end_object(); });
        if (ok && cursor_ && in_payload_ && !skimmed_ && reader_->counts_rest_of_list())
            skim_rest_of_list();
        return ok;
    }
    bool end_array()
    {
        return close([](auto &to) { return to.end_array(); });
    }
    bool key(json::string_t &name)
    {
        if (in_payload_)
            return reader_->key(name);
        // A member of the body itself: the payload's value goes to a new reader from here on.
        const bool payload = depth_ == 1 && name == key_;
        if (!tree_.key(name))
            return false;
        if (payload) {
            reader_ = make_();
            in_payload_ = true;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    template <class Event> bool value(Event event)
    {
        if (!in_payload_)
            return event(tree_);
        const bool ok = event(*reader_);
        if (nested_ == 0)
            end_payload();
        return ok;
    }
    template <class Event> bool open(Event event)
    {
        if (!in_payload_) {
            ++depth_;
            return event(tree_);
        }
        ++nested_;
        return event(*reader_);
    }
    template <class Event> bool close(Event event)
    {
        if (!in_payload_) {
            --depth_;
            return event(tree_);
        }
        --nested_;
        const bool ok = event(*reader_);
        if (nested_ == 0)
            end_payload();
        return ok;
    }
    // The payload's value is complete: its place in the tree holds a null.
    void end_payload()
    {
        in_payload_ = false;
        tree_.null();
    }
    // The object that ended stands in a list whose further values the reader only counts: they
    // are passed over up to the list's closing bracket, which the parser reads next. The parser
    // has read nothing past the object's closing brace.
    void skim_rest_of_list()
    {
        skimmed_ = true;
        std::size_t values = 0;
        std::size_t objects = 0;
        ListSkimmer skimmer(cursor_->end, max_depth_);
        if (const char *close = skimmer.rest_of_list(cursor_->at, depth_ + nested_, values, objects)) {
            cursor_->at = close;
            reader_->rest_of_list_counted(values, objects);
        }
    }

    nlohmann::detail::json_sax_dom_parser<json> tree_;
    std::string key_;
    const Make &make_;
    std::unique_ptr<PayloadReader> reader_;
    Cursor *cursor_;
    int max_depth_;
    bool in_payload_ = false;
    bool skimmed_ = false; // the rest of a list has been passed over (or could not be)
    int depth_ = 0;        // containers of the tree open
    int nested_ = 0;       // containers of the payload open
};

// The prefix of a body's refusal. A body past the size bound is no parse failure: it takes the
// check's too-large prefix, else its request's (network) prefix, the parse prefix only where the
// check has neither.
QString body_prefix(const ReplyResult &result, const ReplyCheck &check)
{
    if (!result.too_large)
        return check.parse_prefix;
    if (check.too_large_prefix)
        return *check.too_large_prefix;
    return check.network_prefix.isEmpty() ? check.parse_prefix : check.network_prefix;
}

// Hands the parser's events on to `Sax` and refuses a value nested deeper than `max_depth`, so the
// bound on nesting is kept in the parser's own pass over the body.
template <class Sax> class DepthBound
{
public:
    using json = nlohmann::ordered_json;

    DepthBound(Sax &to, int max_depth) : to_(to), max_depth_(max_depth) {}

    bool null() { return to_.null(); }
    bool boolean(bool v) { return to_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return to_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return to_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t &text)
    {
        return to_.number_float(v, text);
    }
    bool string(json::string_t &v) { return to_.string(v); }
    bool binary(json::binary_t &v) { return to_.binary(v); }
    bool key(json::string_t &name) { return to_.key(name); }
    bool start_object(std::size_t elements) { return deeper() && to_.start_object(elements); }
    bool start_array(std::size_t elements) { return deeper() && to_.start_array(elements); }
    bool end_object()
    {
        --depth_;
        return to_.end_object();
    }
    bool end_array()
    {
        --depth_;
        return to_.end_array();
    }
    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &error)
    {
        return to_.parse_error(position, token, error);
    }

private:
    bool deeper() { return ++depth_ <= max_depth_; }

    Sax &to_;
    int max_depth_;
    int depth_ = 0;
};

// Parses `bytes` into result.body (and, with a payload reader, its payload into result.reader) in
// one pass, refusing a value nested deeper than `max_depth`; false (the body null) when the parse
// fails.
bool parse_once(const QByteArray &bytes, ReplyResult &result, const ReplyCheck &check, int max_depth)
{
    bool parsed = false;
    if (check.payload_reader && !check.payload_key.isEmpty()) {
        Cursor cursor{bytes.constData(), bytes.constData() + bytes.size()};
        StreamedBody streamed(result.body, check.payload_key, check.payload_reader,
                              check.payload_counts_rest ? &cursor : nullptr, max_depth);
        DepthBound<StreamedBody> bound(streamed, max_depth);
        parsed = check.payload_counts_rest
                     ? nlohmann::ordered_json::sax_parse(CursorIterator(&cursor, false),
                                                         CursorIterator(&cursor, true), &bound)
                     : nlohmann::ordered_json::sax_parse(bytes.begin(), bytes.end(), &bound);
        if (parsed)
            result.reader = streamed.take_reader();
    } else {
        nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json> tree(result.body, false);
        DepthBound<nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json>> bound(tree, max_depth);
        parsed = nlohmann::ordered_json::sax_parse(bytes.begin(), bytes.end(), &bound) && !tree.is_errored();
    }
    if (!parsed)
        result.body = nullptr;
    return parsed;
}

// Parses `raw` into result.body (and, with a payload reader, its payload into result.reader);
// false with the reason on failure. A body that is read is read in the parser's one pass, its
// nesting bounded there; only a body the parser refuses is looked at again, to name its fault.
bool parse_body(const QByteArray &raw, ReplyResult &result, QString &parser_text, const ReplyCheck &check)
{
    // A body beyond the size bound is not parsed (one whose transfer was stopped at the bound is not
    // even held).
    if (result.too_large || raw.size() > json_limits::body_bound()) {
        result.too_large = true;
        parser_text = json_limits::too_large_text();
        return false;
    }
    if (parse_once(raw, result, check, json_limits::MAX_DEPTH))
        return true;
    // The bounds come first among the faults: a body nested too deep is refused as such wherever
    // the parser stopped.
    if (const QString refused = json_limits::refusal(raw.begin(), raw.end()); !refused.isEmpty()) {
        parser_text = refused;
        return false;
    }
    // A number beyond the range of a double costs only itself: it reads as a figure of the wrong
    // kind, the rest of the body as sent. Written as an empty object, it may stand one level deeper
    // than the body's own values.
    if (const std::optional<QByteArray> tamed = json_read::without_overflow(raw)) {
        if (parse_once(*tamed, result, check, json_limits::MAX_DEPTH + 1))
            return true;
    }
    // The parser reads only well-formed UTF-8 (bytes above 0x7f stand only inside texts, and each
    // sequence there is checked), so a body it reads needs no check of its own: the bytes of a
    // body it refuses are checked to tell which fault to name.
    parser_text = !is_utf8(raw.constData(), raw.size()) ? QStringLiteral("返回内容不是有效的 UTF-8 文本")
                  : raw.trimmed().isEmpty()             ? QStringLiteral("返回内容为空")
                                                        : QStringLiteral("返回内容不是有效的 JSON");
    return false;
}

// Whether `body` passes the envelope test.
bool envelope_passes(const nlohmann::ordered_json &body, Envelope envelope)
{
    if (envelope == Envelope::None)
        return true;
    if (!body.is_object())
        return false;
    const auto it = body.find("code");
    switch (envelope) {
    case Envelope::None:
        return true;
    case Envelope::ApiResponse:
        // Compared as a number: 200 and 200.0 pass; the text "200", true or another number fail.
        return it != body.end() && ((it->is_number_integer() && it->get<long long>() == 200) ||
                                    (it->is_number_float() && it->get<double>() == 200.0));
    case Envelope::AccountResponse:
        return it != body.end() && it->is_string() && it->get_ref<const std::string &>() == "0";
    case Envelope::NoErrorKey:
        return !body.contains("error");
    }
    return false;
}

// Whether the envelope failed only because its success code came with the wrong type
// (the text "200" for ApiResponse, the number 0 for AccountResponse).
bool code_of_wrong_type(const nlohmann::ordered_json &body, Envelope envelope)
{
    if (!body.is_object())
        return false;
    const auto it = body.find("code");
    if (it == body.end())
        return false;
    if (envelope == Envelope::ApiResponse)
        return it->is_string() &&
               QString::fromStdString(it->get_ref<const std::string &>()).trimmed() == QLatin1String("200");
    if (envelope == Envelope::AccountResponse)
        return it->is_number() && it->get<double>() == 0.0;
    return false;
}

// Body, envelope and payload steps.
ReplyResult check_parsed(ReplyResult result, const ReplyCheck &check)
{
    const nlohmann::ordered_json &body = result.body;
    if (!envelope_passes(body, check.envelope)) {
        const QString own_key =
            check.envelope == Envelope::AccountResponse ? QStringLiteral("msg") : QStringLiteral("message");
        const QString key = check.detail_key.isEmpty() ? own_key : check.detail_key;
        // A success code of the wrong type fails the test; its message ("success") would
        // contradict the failure, so the detail names the fault instead.
        const QString detail = code_of_wrong_type(body, check.envelope)
                                   ? QStringLiteral("返回的 code 类型不正确")
                                   : member_text(body, key, check.missing_detail);
        return fail(std::move(result), Stage::Envelope, check.envelope_prefix, detail);
    }

    if (check.payload_key.isEmpty()) {
        result.payload = body;
    } else {
        const std::string key = check.payload_key.toStdString();
        if (body.is_object() && body.contains(key)) {
            result.payload = body.at(key);
        } else if (!check.payload_optional) {
            return fail(std::move(result), Stage::Payload, check.payload_prefix,
                        QStringLiteral("返回数据缺少字段 %1").arg(check.payload_key));
        }
    }
    result.ok = true;
    result.failed_at = Stage::None;
    return result;
}

} // namespace

ReplyResult check_body(const QByteArray &raw, const ReplyCheck &check)
{
    ReplyResult result;
    result.raw = raw;
    return check_reply_body(std::move(result), check);
}

bool check_reply_start(QNetworkReply *reply, const ReplyCheck &check, ReplyResult &result)
{
    if (!reply) {
        result.transfer = Transfer::NotSent;
        result = fail(std::move(result), Stage::Network, check.network_prefix,
                      check.network_detail ? QStringLiteral("没有应答") : QString());
        return false;
    }

    struct Release
    {
        QNetworkReply *reply;
        ~Release() { reply->deleteLater(); }
    } release{reply};

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.http_status = status.isValid() ? status.toInt() : 0;
    result.transfer = transfer_of(reply);

    // An expired sign-in is always named, also where a failure shows no other detail; only a
    // request made with the sign-in token can find it expired (a refused sign-in or registration
    // shows the service's own words).
    const bool sign_in_expired = result.http_status == 401 && carries_token(reply);

    const bool judged_by_status = check.status_before_network && result.http_status != 0;
    if (reply->error() != QNetworkReply::NoError && !judged_by_status) {
        QString detail;
        if (check.network_detail || sign_in_expired)
            detail = network_detail(reply, readable_body(reply));
        result = fail(std::move(result), Stage::Network, check.network_prefix, detail);
        return false;
    }

    const QByteArray raw = readable_body(reply);
    // The network layer can end a reply whose connection closed before its announced length as if
    // it had come whole: such a body is cut all the same, whatever its status line said.
    if (reply->error() == QNetworkReply::NoError && cut_short(reply, raw.size())) {
        result.transfer = Transfer::Cut;
        result = fail(std::move(result), Stage::Network, check.network_prefix,
                      check.network_detail ? network_detail(reply, raw) : QString());
        return false;
    }

    const bool status_test = check.expected_status != 0;
    if (status_test && !check.status_after_body && result.http_status != check.expected_status) {
        const QString detail =
            check.status_shows_network_detail || sign_in_expired ? network_detail(reply, raw) : QString();
        result = fail_status(std::move(result), check.status_text, detail);
        return false;
    }

    result.raw = raw;
    result.too_large = TransferLimits::too_large(reply);
    // A status judged after the body reads the reply again: the whole check runs here.
    if (!(status_test && check.status_after_body))
        return true;
    QString parser_text;
    const bool parsed = parse_body(raw, result, parser_text, check);

    if (status_test && check.status_after_body && result.http_status == check.expected_status && !parsed &&
        !check.success_needs_body) {
        // The status alone says the request was accepted; the body is not needed.
        result.ok = true;
        result.failed_at = Stage::None;
        return false;
    }
    if (status_test && check.status_after_body && result.http_status != check.expected_status) {
        const QString detail = sign_in_expired ? network_detail(reply, raw)
                               : parsed
                                   ? member_text(result.body, QStringLiteral("error"), check.missing_detail)
                                   : check.missing_detail;
        result = fail_status(std::move(result), check.status_text, detail);
        return false;
    }
    result = parsed ? check_parsed(std::move(result), check)
                    : fail(std::move(result), Stage::Body, body_prefix(result, check), parser_text);
    return false;
}

ReplyResult check_reply(QNetworkReply *reply, const ReplyCheck &check)
{
    ReplyResult result;
    return check_reply_start(reply, check, result) ? check_reply_body(std::move(result), check) : result;
}

ReplyResult check_reply_body(ReplyResult result, const ReplyCheck &check)
{
    QString parser_text;
    if (!parse_body(result.raw, result, parser_text, check))
        return fail(std::move(result), Stage::Body, body_prefix(result, check), parser_text);
    return check_parsed(std::move(result), check);
}

bool cut_short(const QNetworkReply *reply, qint64 received)
{
    // A body stopped as it passed the size bound is refused as too large, not as cut.
    if (!reply || TransferLimits::too_large(reply) || received > json_limits::body_bound())
        return false;
    // Whatever length they announce, these answers carry no body.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status == 204 || status == 304 ||
        reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    bool announced_ok = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced_ok);
    return announced_ok && announced > received;
}

Transfer transfer_of(const QNetworkReply *reply)
{
    if (!reply)
        return Transfer::NotSent;
    if (TransferLimits::timed_out(reply))
        return Transfer::TimedOut;
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return Transfer::Whole;
    // Nothing went out: no connection was made, or it failed before the request was written.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
        return Transfer::NotSent;
    // A whole reply whose status refuses (or redirects) the request.
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return Transfer::Whole;
    // The connection closed before the reply (ContentReSendError: the network layer would have
    // sent the request again), was reset, or the request was aborted, with the request perhaps out.
    default:
        return Transfer::Cut;
    }
}

bool change_unknown(const ReplyResult &result, bool unreadable)
{
    // A cut reply tells nothing, even where its status line alone would pass the check.
    if (result.transfer == Transfer::TimedOut || result.transfer == Transfer::Cut)
        return true;
    return !result.ok && result.transfer == Transfer::Whole && unreadable && result.http_status >= 200 &&
           result.http_status < 300;
}

bool json_int(const nlohmann::ordered_json &value, long long &out)
{
    const std::optional<long long> read = json_read::whole(value);
    if (read)
        out = *read;
    return read.has_value();
}

bool carries_token(const QNetworkReply *reply)
{
    if (!reply)
        return false;
    const QNetworkRequest request = reply->request();
    return request.attribute(token_request_attribute).toBool() ||
           !request.rawHeader("Authorization").isEmpty();
}

QString status_reason(int status, bool token)
{
    switch (status) {
    case 400:
    case 422:
        return QStringLiteral("请求参数错误");
    case 401:
        return token ? QStringLiteral("登录已过期, 请重新登录") : QStringLiteral("身份验证未通过");
    case 403:
        return QStringLiteral("没有访问权限");
    case 404:
        return QStringLiteral("请求的内容不存在");
    case 405:
        return QStringLiteral("服务不接受此请求方式");
    case 408:
        return QStringLiteral("请求超时");
    case 409:
        return QStringLiteral("请求与服务的数据冲突");
    case 413:
        return QStringLiteral("请求内容过大");
    case 429:
        return QStringLiteral("请求过于频繁, 请稍后再试");
    case 500:
        return QStringLiteral("服务器内部错误");
    case 502:
        return QStringLiteral("网关错误");
    case 503:
        return QStringLiteral("服务暂不可用");
    case 504:
        return QStringLiteral("网关超时");
    default:
        break;
    }
    if (status >= 500)
        return QStringLiteral("服务器错误");
    if (status >= 400)
        return QStringLiteral("请求被服务拒绝");
    return QStringLiteral("服务返回了意外的状态");
}

QString status_detail(int status, const QByteArray &body, bool token)
{
    // The service's own words where its body carries them; the stock English phrases of web
    // frameworks ("Internal Server Error", "Not Found") tell the user nothing the reason does
    // not, so only a text with words of the program's language counts. A request made with the
    // sign-in token that gets 401 always reads as the expired sign-in it is.
    const bool expired = status == 401 && token;
    QString service_text;
    const nlohmann::ordered_json parsed =
        json_limits::refusal(body.begin(), body.end()).isEmpty()
            ? nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false)
            : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    if (!expired && !parsed.is_discarded() && parsed.is_object()) {
        for (const char *key : {"error", "message", "msg", "detail"}) {
            const auto it = parsed.find(key);
            if (it == parsed.end() || !it->is_string())
                continue;
            const QString text = QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
            const bool own_words =
                std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7f; });
            if (own_words) {
                service_text = text;
                break;
            }
        }
    }
    return QStringLiteral("%1（HTTP %2）")
        .arg(service_text.isEmpty() ? status_reason(status, token) : service_text, QString::number(status));
}

QString network_detail(QNetworkReply *reply, const QByteArray &body)
{
    if (!reply)
        return QStringLiteral("没有应答");
    if (TransferLimits::timed_out(reply))
        return QStringLiteral("请求超时");
    if (TransferLimits::too_large(reply))
        return json_limits::too_large_text();
    const QVariant status_value = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = status_value.isValid() ? status_value.toInt() : 0;
    // A refusing status is the service's answer even where the rest of its body was lost; a 2xx (or
    // any status below the refusals) whose transfer broke off says how the transfer ended, since the
    // status alone would read as an answer that came whole.
    const bool whole = transfer_of(reply) == Transfer::Whole && !cut_short(reply, body.size());
    if (status >= 400 || (status != 0 && whole))
        return status_detail(status, body, carries_token(reply));
    // A connection that closed once the status line had come ended a reply half-way (also where the
    // network layer saw no error, the body short of its length); one that closed before it, before
    // any reply (below).
    const bool closed = reply->error() == QNetworkReply::NoError ||
                        reply->error() == QNetworkReply::RemoteHostClosedError ||
                        reply->error() == QNetworkReply::ContentReSendError;
    if (!whole && closed && status != 0)
        return QStringLiteral("连接在完整应答前中断");
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return QStringLiteral("未知错误");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("无法连接服务器（连接被拒绝）");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("连接在应答前被关闭");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("请求超时");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求已取消");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("网络不可用");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("服务器的重定向不被接受");
    default:
        break;
    }
    const QString text = reply->errorString();
    return text.trimmed().isEmpty() ? QStringLiteral("未知错误") : text;
}

bool read_paged(const nlohmann::ordered_json &result, PagedResult &out, QString *error, bool required)
{
    auto set_error = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!result.is_object())
        return set_error(QStringLiteral("result 不是对象"));

    PagedResult read;
    read.page_size = out.page_size > 0 ? out.page_size : Settings::PAGE_SIZE;
    const struct
    {
        const char *key;
        bool needed;
    } fields[] = {{"page", true}, {"page_size", false}, {"page_count", true}, {"count", false}};
    for (const auto &field : fields) {
        const auto it = result.find(field.key);
        if (it == result.end() || it->is_null()) {
            if (required && field.needed)
                return set_error(QStringLiteral("result 缺少字段 %1").arg(QLatin1String(field.key)));
            continue;
        }
        long long value = 0;
        const bool is_count = std::string(field.key) == "count";
        if (!json_int(*it, value) || (!is_count && (value < std::numeric_limits<int>::min() ||
                                                    value > std::numeric_limits<int>::max())))
            return set_error(QStringLiteral("result 字段 %1 不是整数").arg(QLatin1String(field.key)));
        const std::string key = field.key;
        if (key == "page")
            read.page = static_cast<int>(value);
        else if (key == "page_size")
            read.page_size = static_cast<int>(value);
        else if (key == "page_count")
            read.page_count = static_cast<int>(value);
        else
            read.count = value;
    }
    const auto data = result.find("data");
    if (data == result.end() || data->is_null()) {
        read.data = nlohmann::ordered_json::array();
    } else if (!data->is_array()) {
        return set_error(QStringLiteral("result 字段 data 不是列表"));
    } else {
        read.data = *data;
    }
    out = std::move(read);
    return true;
}

} // namespace net
