/*
 * Fetches the fund directory's lists (companies, managers, dividends, splits, ratings, new funds)
 * and turns the replies into record lists. The public functions near the end choose a path, a
 * query, failure texts and a row layout. Paged lists and new funds then go through fetch_rows, and
 * filter results through fetch_filter, which may hand a long result over in two parts. On both
 * routes the JSON parser's events drive a DirectoryReader, which keeps a stack of the open
 * containers, builds the records as they pass and gives them up once, through take(), after the
 * parse. Company names and rating choices are read from a payload tree instead.
 */
#include "services/directory.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "services/readers/directory_readers.h"
#include "services/record_reader.h"
#include "services/service_request.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace services {

using detail::json;

namespace {

using detail::list_check;
using detail::ListTexts;

// Builds the failure texts from one subject, in the member order of ListTexts. The subject "基金分红"
// gives "查询基金分红请求失败.", "查询基金分红失败.", "解析基金分红数据异常:" and "查询基金分红失败:", so a new list needs no more
// than its subject.
ListTexts texts_about(const QString &subject)
{
    const QString query = QStringLiteral("查询") + subject;
    return {query + QStringLiteral("请求失败."), query + QStringLiteral("失败."),
            QStringLiteral("解析") + subject + QStringLiteral("数据异常:"), query + QStringLiteral("失败:")};
}

using readers::DirectoryReader;
using readers::DirectoryRows;
using Rows = DirectoryRows;

// Whether `text` is a plain decimal: digits, with a minus sign before them and a fraction after
// them or not ("000123", "-0.05").
bool plain_decimal(const std::string &text)
{
    // Moves `at` past a run of digits, by reference, and is false when there was none. That is
    // what refuses "", "-", ".5" and "5.".
    auto digits = [](std::string::const_iterator &at, std::string::const_iterator end) {
        const auto from = at;
        while (at != end && *at >= '0' && *at <= '9')
            ++at;
        return at != from;
    };
    auto at = text.cbegin();
    if (at != text.cend() && *at == '-')
        ++at;
    if (!digits(at, text.cend()))
        return false;
    // The increment steps over the point before the fraction's digits are read, and the end test
    // refuses what follows them: "1.2.3" stops at its second point.
    if (at != text.cend() && *at == '.')
        return digits(++at, text.cend()) && at == text.cend();
    return at == text.cend();
}

// Whether `utf8` holds a character no number text has where it stands: a sign after a digit or a
// point (a number's sign comes first, or right after its exponent's "e"), a ":" or a "/". Dates
// ("2024-06-04") and times are such texts; the full reading would only fail on them.
bool never_a_number(const std::string &utf8)
{
    // Starting from 0 lets a leading sign through. In "2024-06-04" the first "-" follows the digit
    // 4, so the text is refused there; in "1e-5" it follows "e" and passes.
    char before = 0;
    for (const char c : utf8) {
        if (c == ':' || c == '/')
            return true;
        if ((c == '-' || c == '+') && ((before >= '0' && before <= '9') || before == '.'))
            return true;
        before = c;
    }
    return false;
}

// The number a row's text holds, as a tree's text reads (a decimal that is the whole text, blanks
// around it aside; "inf" and "nan" are none). `utf8` is the text as received. A plain decimal is
// read at once (rounded as the full reading rounds it); a text whose first character is a letter,
// or that has a character no number has where it stands (a date), holds none; only the others go
// through the full reading. Most texts are names, codes and dates.
std::optional<double> text_number(const std::string &utf8, const QString &text)
{
    // A plain decimal that does not fit a double falls through to the slower reading below instead
    // of being answered here. Texts such as "+5", "1e3" or " 12 " are not plain decimals and come
    // that way too.
    if (plain_decimal(utf8)) {
        double number = 0;
        const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), number);
        if (error == std::errc() && end == utf8.data() + utf8.size() && std::isfinite(number))
            return number;
    }
    if (never_a_number(utf8))
        return std::nullopt;
    const auto first = std::find_if_not(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    if (first == text.cend() || first->isLetter())
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // A signed infinity such as "-inf" gets past the letter test, so the result must be finite as
    // well.
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Sends `endpoint`; its payload is read by a DirectoryReader straight from the parser.
QNetworkReply *fetch_rows(net::Endpoint endpoint, DirectoryReader::Payload payload, Rows rows,
                          const QString &prefix, QObject *context, Handler<RecordList> done,
                          FailureHandler failed)
{
    // The check carries a factory, not a reader, because a reader holds the state of one parse.
    // The captures are copies, since the factory runs after this function has returned.
    endpoint.check.payload_reader = [payload, rows, prefix]() {
        return std::make_unique<DirectoryReader>(payload, rows, prefix);
    };
    // The cast relies on the factory above, which makes nothing but a DirectoryReader. take()
    // moves the list out of the reader, so it is called once per reply.
    auto read = [](const net::ReplyResult &result, QString &error) {
        return static_cast<DirectoryReader &>(*result.reader).take(error);
    };
    return detail::fetch<RecordList>(endpoint, context, std::move(read), std::move(done), std::move(failed));
}

// One page of a paged list.
QNetworkReply *fetch_page(const QString &path, const ListTexts &texts, Rows rows, int page, int page_size,
                          QObject *context, Handler<RecordList> done, FailureHandler failed)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("page"), QString::number(page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size));
    return fetch_rows(net::Endpoint::get(path, query, list_check(texts)), DirectoryReader::Payload::Page,
                      rows, texts.parse, context, std::move(done), std::move(failed));
}

// The check of a filter result whose rows of the places [first, end) are read.
net::ReplyCheck filter_check(const ListTexts &texts, Rows rows, int first, int end)
{
    // The same check serves both readings of a filter result. The window [0, FIRST_ROWS) has
    // places after it, so the parser may count them; the window from FIRST_ROWS to the int maximum
    // has none, and counting stays off.
    net::ReplyCheck check = list_check(texts);
    check.payload_reader = [rows, prefix = texts.parse, first, end]() {
        return std::make_unique<DirectoryReader>(DirectoryReader::Payload::Filter, rows, prefix, first, end);
    };
    // The places after the window are only counted.
    check.payload_counts_rest = end < std::numeric_limits<int>::max();
    return check;
}

// One filter result: its `data` whole, in two parts when it is longer than FIRST_ROWS. The reply
// is checked and its first rows read; the rest is read from the same body again (which passes the
// same checks), at once or when the first part's handler asks for it (RestOfResult).
QNetworkReply *fetch_filter(const QString &path, const QUrlQuery &query, const ListTexts &texts, Rows rows,
                            QObject *context, Handler<RecordList> done, FailureHandler failed)
{
    // The window bounds what the first reading builds, not what it checks or counts: the reader
    // still learns how many places the whole `data` has, which decides whether there is a second
    // part.
    net::Endpoint endpoint = net::Endpoint::get(path, query, filter_check(texts, rows, 0, FIRST_ROWS));
    return net::call(
        endpoint, context,
        [texts, rows, done, failed](const net::ReplyResult &result) {
            QString error;
            std::optional<RecordList> list = static_cast<DirectoryReader &>(*result.reader).take(error);
            // An unreadable `data` or payload ends here as a records failure, so `done` has not
            // run at all in that case.
            if (!list) {
                if (failed)
                    failed(Failure::records(QString(), error));
                return;
            }
            // A long result calls `done` twice, first with the part First and later with the rest,
            // so a handler must look at `part` before it replaces what it shows. The closure keeps
            // the raw body and copies of the handlers, because it may run long after this reply's
            // handler has returned. No second request is sent.
            if (list->part == RecordList::Part::First) {
                list->rest = std::make_shared<RestOfResult>([raw = result.raw, texts, rows, done, failed]() {
                    const net::ReplyResult again = net::check_body(
                        raw, filter_check(texts, rows, FIRST_ROWS, std::numeric_limits<int>::max()));
                    // The second check can still end in `failed`, after `done` has already had the
                    // first rows.
                    if (!again.ok) {
                        if (failed)
                            failed(detail::failure_of(again));
                        return;
                    }
                    QString rest_error;
                    std::optional<RecordList> rest =
                        static_cast<DirectoryReader &>(*again.reader).take(rest_error);
                    if (done)
                        done(*rest);
                });
            }
            // The pointer is copied before the handler gets the list, so that afterwards it can be
            // asked whether the handler put the rest off.
            const std::shared_ptr<RestOfResult> rest = list->rest;
            if (done)
                done(*list);
            // Unless the handler put it off, the rest is read within this same call, after `done`
            // has returned from the first part. The order First, then Rest, depends on this line
            // standing last.
            if (rest && !rest->put_off())
                rest->read();
        },
        [failed](const net::ReplyResult &result) {
            if (failed)
                failed(detail::failure_of(result));
        });
}

QUrlQuery one_item(const QString &name, const QString &value)
{
    QUrlQuery query;
    net::add_query_item(query, name, value);
    return query;
}

// The texts of a JSON list (the other elements are passed over).
QStringList texts_of(const json &list)
{
    QStringList names;
    for (const json &name : list) {
        if (const auto text = json_read::text(name))
            names.append(*text);
    }
    return names;
}

ListTexts manager_texts()
{
    return texts_about(QStringLiteral("基金经理"));
}

} // namespace

namespace readers {

// `first` and `end` form a half-open window of places in the list, or of named groups when the
// rows are Groups. What lies outside it is counted but not built.
DirectoryReader::DirectoryReader(Payload payload, DirectoryRows rows, QString failure_prefix, int first,
                                 int end)
    : payload_(payload), rows_(rows), failure_prefix_(std::move(failure_prefix)), first_(first), end_(end)
{
}

// Gives the finished list, or nothing with `error` set when a kind was wrong. The list is moved
// out, so a second call would not find it again.
std::optional<RecordList> DirectoryReader::take(QString &error)
{
    // Page and NewFunds payloads set this flag. A Filter payload of the wrong kind does not, and
    // comes out as a list without data.
    if (wrong_kind_) {
        error = failure_prefix_ + (payload_ == Payload::NewFunds ? QStringLiteral("data 不是列表")
                                                                 : QStringLiteral("result 不是对象"));
        return std::nullopt;
    }
    // A `data` of the wrong kind cannot be read: it is no empty list.
    if (data_wrong_kind_) {
        error = failure_prefix_ +
                (rows_ == Rows::Groups ? QStringLiteral("data 不是对象") : QStringLiteral("data 不是列表"));
        return std::nullopt;
    }
    // A reader that starts past 0 is by construction the second reading. Otherwise the result is
    // cut only when it has more places than the window: with `end_` at 100, 100 places stay whole
    // and 101 make a First part. `total` counts the usable entries, so 250 places with 3 that are
    // not objects give 247.
    if (first_ > 0) {
        list_.part = RecordList::Part::Rest;
    } else if (positions_ > end_) {
        list_.part = RecordList::Part::First;
        list_.total = wholes_;
    }
    return std::move(list_);
}

// Tells what the value about to come is, from the innermost open container and, inside the result
// object, from the key just read. For {"data":[{"code":"1"}]} the outer object is the Payload, the
// list is Data, the inner object is a Row and "1" is a Field. Containers that are passed over are
// not on the stack, so callers must rule them out first.
DirectoryReader::Slot DirectoryReader::slot() const
{
    if (open_.empty())
        return Slot::Payload;
    switch (open_.back().frame) {
    case Frame::Result:
        return data_next_ ? Slot::Data : paging_ ? Slot::Paging : Slot::Other;
    case Frame::Rows:
        return Slot::Row;
    case Frame::Groups:
        return Slot::Group;
    case Frame::Group:
        return Slot::GroupRow;
    case Frame::Row:
        break;
    }
    return Slot::Field;
}

// Returns the place before counting, so the first value is at 0. The kind of the first value is
// kept because it decides later whether a list is a group.
int DirectoryReader::count_value(bool object)
{
    Open &open = open_.back();
    if (open.values == 0)
        open.first_object = object;
    return open.values++;
}

bool DirectoryReader::in_window(qsizetype position) const
{
    return position >= first_ && position < end_;
}

// Runs whenever a `data` value begins, so when the member is repeated the last one wins and
// nothing of the earlier rows, groups or counts is left over.
void DirectoryReader::reset_rows()
{
    list_.has_data = false;
    list_.rows.clear();
    list_.groups.clear();
    list_.left_out = 0;
    places_.clear();
    place_of_.clear();
    positions_ = 0;
    wholes_ = 0;
}

// Reads a single value where it stands. It must not be reached inside a value that is passed over
// or being rebuilt for a field; the callers test for both first.
bool DirectoryReader::scalar(json &&value)
{
    switch (slot()) {
    case Slot::Payload:
        // A null payload is an empty answer, not a wrong kind, and a paged list also notes that it
        // had no result. Another scalar is a wrong kind, except for a Filter, which just stays
        // without data.
        if (value.is_null()) {
            if (payload_ == Payload::Page)
                list_.has_result = false;
        } else if (payload_ != Payload::Filter) {
            wrong_kind_ = true;
        }
        break;
    case Slot::Data:
        reset_rows();
        // A null `data` means no data. A number, text or boolean there makes the reply unreadable.
        data_wrong_kind_ = !value.is_null();
        break;
    case Slot::Paging:
        *paging_ = json_read::whole(value);
        break;
    case Slot::Other:
        break;
    case Slot::Row:
        // The value uses up a place without becoming a row, so the places of the rows after it are
        // the same in both readings. `left_out` counts it wherever it lies, in the window or not.
        count_value(false);
        if (rows_ == Rows::Funds)
            ++list_.left_out;
        break;
    case Slot::Group:
        count_value(false);
        // Empties the place, so a group named again as a scalar drops the rows it had gathered
        // before.
        places_[place_] = Place();
        break;
    case Slot::GroupRow:
        count_value(false);
        break;
    case Slot::Field:
        set_field(detail::value_of(value));
        break;
    }
    return true;
}

// A name repeated within a row keeps its first place and takes the last value: {"a":1,"b":2,"a":3}
// becomes a = 3, b = 2.
void DirectoryReader::set_field(Value value)
{
    for (auto &[name, kept] : fields_) {
        if (name == field_) {
            kept = std::move(value);
            return;
        }
    }
    fields_.append({field_, std::move(value)});
}

void DirectoryReader::set_text_field(const string_t &text)
{
    // As a tree's text reads: its characters, and the number it holds when it holds one whole.
    Value value;
    value.kind = Value::Kind::Text;
    value.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    value.number = text_number(text, value.text);
    set_field(std::move(value));
}

// Handles the start of an object or a list. It ends in one of three ways: the container goes to
// the inner parser, a frame is pushed for it, or it is passed over with everything in it. end()
// must undo the same one, so a new case here needs its counterpart there.
bool DirectoryReader::start(bool object)
{
    // While a field's nested value is being rebuilt, events belong to the inner parser, and the
    // depth tells end() which closing bracket finishes it. The size -1 is the JSON library's way
    // of saying that the length is not known.
    if (inner_parser_) {
        ++inner_depth_;
        return object ? inner_parser_->start_object(std::size_t(-1))
                      : inner_parser_->start_array(std::size_t(-1));
    }
    if (passed_over()) {
        ++skipped_;
        return true;
    }
    std::optional<Frame> frame;
    switch (slot()) {
    case Slot::Payload:
        // NewFunds expects a list as its payload, the other two an object. When neither branch
        // gives a frame, the value is passed over below.
        if (object ? payload_ != Payload::NewFunds : payload_ == Payload::NewFunds)
            frame = object ? Frame::Result : Frame::Rows;
        else if (payload_ != Payload::Filter)
            wrong_kind_ = true;
        break;
    case Slot::Data:
        reset_rows();
        // A `data` of the wrong kind is passed over; it is unreadable unless it is empty.
        data_wrong_kind_ = false;
        // Groups come as an object of named lists, other rows as a plain list. A container of the
        // other kind is only suspected here; passed_over() settles it when something turns up
        // inside.
        wrong_data_open_ = object != (rows_ == Rows::Groups);
        if (!wrong_data_open_)
            frame = object ? Frame::Groups : Frame::Rows;
        break;
    case Slot::Paging:
        paging_->reset();
        break;
    case Slot::Other:
        break;
    case Slot::Row: {
        const int position = count_value(object);
        if (object) {
            // Objects outside the window are still counted for the total, but get no frame and so
            // cost no record.
            ++wholes_;
            if (in_window(position))
                frame = Frame::Row;
        } else if (rows_ == Rows::Funds) {
            ++list_.left_out;
        }
        break;
    }
    case Slot::Group:
        count_value(object);
        places_[place_] = Place();
        // A group's list gets a frame even outside the window, because its first element must be
        // seen to know whether it counts as a group.
        if (!object)
            frame = Frame::Group;
        break;
    case Slot::GroupRow:
        count_value(object);
        // The window is tested on the group's place, not on the row's own, so a group is never
        // split between the two parts.
        if (object && in_window(place_))
            frame = Frame::Row;
        break;
    case Slot::Field:
        // A list or an object in a row keeps its text, as a tree gives it.
        inner_.emplace();
        // The inner parser writes into `inner_`, so `inner_` has to be made first and, in end(),
        // let go last.
        inner_parser_.emplace(*inner_, false);
        inner_depth_ = 1;
        return object ? inner_parser_->start_object(std::size_t(-1))
                      : inner_parser_->start_array(std::size_t(-1));
    }
    // One level stands for this container itself; containers nested in it add to the count and
    // their ends take it off again.
    if (!frame) {
        skipped_ = 1;
        return true;
    }
    open_.push_back({*frame});
    // The key's choice holds for the one value just opened. What comes next is read by the new
    // frame.
    data_next_ = false;
    paging_ = nullptr;
    return true;
}

bool DirectoryReader::end(bool object)
{
    if (inner_parser_) {
        const bool ok = object ? inner_parser_->end_object() : inner_parser_->end_array();
        if (--inner_depth_ == 0) {
            // The field is set once its outermost bracket closes. `field_` still holds the row's
            // member name, because keys inside the nested value went to the inner parser.
            set_field(detail::value_of(*inner_));
            inner_parser_.reset();
            inner_.reset();
        }
        return ok;
    }
    if (skipped_ > 0) {
        if (--skipped_ == 0)
            wrong_data_open_ = false;
        return true;
    }
    const Open open = open_.back();
    // The frame is taken off before its ending is handled, because end_row() looks at the top of
    // the stack to find the container the row belongs to.
    open_.pop_back();
    data_next_ = false;
    paging_ = nullptr;
    switch (open.frame) {
    case Frame::Result:
        // For a paged list an object without members counts as no result, like a null one. The
        // count comes from key().
        if (open.values == 0 && payload_ == Payload::Page)
            list_.has_result = false;
        break;
    case Frame::Rows:
        // Elements that were dropped count too: [1,2] has data but gives no rows, which is
        // different from an empty list.
        list_.has_data = open.values > 0;
        positions_ = open.values;
        break;
    case Frame::Groups:
        list_.has_data = open.values > 0;
        end_groups();
        break;
    case Frame::Group:
        // A list is a group when its first element is an object. [{"a":1},5] is a group of one
        // row; [5,{"a":1}] is none, and end_groups() drops the row gathered for it.
        places_[place_].group = open.values > 0 && open.first_object;
        break;
    case Frame::Row:
        end_row();
        break;
    }
    return true;
}

// Turns the gathered fields into a record for the enclosing group or the plain list. Clearing
// `fields_` also restarts the places that key() compares the next row's names by.
void DirectoryReader::end_row()
{
    Record record;
    for (auto &[name, value] : fields_)
        record.append(std::move(name), std::move(value));
    fields_.clear();
    if (open_.back().frame == Frame::Group)
        places_[place_].rows.append(std::move(record));
    else
        list_.rows.append(std::move(record));
}

// Groups are handed over when the whole object has been read, since a repeated name may still
// replace an earlier one. With members A, B and C, where B is null, and the window [0, 2), A is
// kept, the total is 2 (A and C), and 3 places against an end of 2 mark the part First. The second
// reading starts at C.
void DirectoryReader::end_groups()
{
    positions_ = qsizetype(places_.size());
    for (qsizetype place = 0; place < positions_; ++place) {
        Place &kept = places_[std::size_t(place)];
        if (!kept.group)
            continue;
        ++wholes_;
        if (in_window(place))
            list_.groups.append(std::move(kept.rows));
    }
    places_.clear();
    place_of_.clear();
}

// Says whether the parser is inside a passed-over value, and has a side effect: the first thing
// found directly in a `data` of the wrong kind makes it unreadable. Where a list is expected,
// {"x":1} is marked at its key "x", while {} closes unmarked and reads as no data.
bool DirectoryReader::passed_over()
{
    if (skipped_ == 0)
        return false;
    if (skipped_ == 1 && wrong_data_open_)
        data_wrong_kind_ = true;
    return true;
}

// A scalar goes into the list or object being built for its text, is passed over inside a value
// passed over (without being made into a JSON value), or is read where it stands.
bool DirectoryReader::null()
{
    if (inner_parser_)
        return inner_parser_->null();
    return passed_over() || scalar(json());
}

bool DirectoryReader::boolean(bool value)
{
    if (inner_parser_)
        return inner_parser_->boolean(value);
    return passed_over() || scalar(json(value));
}

bool DirectoryReader::number_integer(number_integer_t value)
{
    if (inner_parser_)
        return inner_parser_->number_integer(value);
    return passed_over() || scalar(json(value));
}

bool DirectoryReader::number_unsigned(number_unsigned_t value)
{
    if (inner_parser_)
        return inner_parser_->number_unsigned(value);
    return passed_over() || scalar(json(value));
}

bool DirectoryReader::number_float(number_float_t value, const string_t &text)
{
    if (inner_parser_)
        return inner_parser_->number_float(value, text);
    return passed_over() || scalar(json(value));
}

bool DirectoryReader::string(string_t &value)
{
    if (inner_parser_)
        return inner_parser_->string(value);
    if (passed_over())
        return true;
    // Most of a row is text, so a field's text is set directly, without a JSON value in between.
    if (slot() == Slot::Field) {
        set_text_field(value);
        return true;
    }
    return scalar(json(std::move(value)));
}

bool DirectoryReader::start_object(std::size_t)
{
    return start(true);
}

bool DirectoryReader::start_array(std::size_t)
{
    return start(false);
}

bool DirectoryReader::end_object()
{
    return end(true);
}

bool DirectoryReader::end_array()
{
    return end(false);
}

// True when the parser stands directly in the plain list of rows and the window is full, so that
// what follows needs counting but no events. It stays false inside a row or a passed-over element,
// whose closing events are still to come, and for groups, which must be looked into.
bool DirectoryReader::counts_rest_of_list() const
{
    return !inner_parser_ && skipped_ == 0 && !open_.empty() && open_.back().frame == Frame::Rows &&
           open_.back().values >= end_;
}

// With 100 places read, a count of 150 more values with 148 objects brings the list to 250 places
// and adds 148 to the total and, for Funds, 2 to `left_out`. end() then sees the same numbers as
// if the elements had been parsed.
void DirectoryReader::rest_of_list_counted(std::size_t values, std::size_t objects)
{
    // As each of them would have counted (see start() and scalar()).
    open_.back().values += int(values);
    wholes_ += qsizetype(objects);
    if (rows_ == Rows::Funds)
        list_.left_out += int(values - objects);
}

bool DirectoryReader::key(string_t &name)
{
    if (inner_parser_)
        return inner_parser_->key(name);
    if (passed_over())
        return true;
    Open &open = open_.back();
    switch (open.frame) {
    case Frame::Result:
        // Members are counted whatever their name, so that end() can tell an empty result from one
        // without `data`.
        ++open.values;
        data_next_ = name == "data";
        paging_ = nullptr;
        // Points at the list member that the next value fills. A null pointer leaves the value to
        // be ignored, as for a Filter with paging members.
        if (payload_ == Payload::Page) {
            if (name == "page")
                paging_ = &list_.page;
            else if (name == "page_size")
                paging_ = &list_.page_size;
            else if (name == "page_count")
                paging_ = &list_.page_count;
        }
        break;
    case Frame::Groups: {
        // A member named again keeps its first place.
        const auto [place, added] = place_of_.try_emplace(name, qsizetype(places_.size()));
        if (added)
            places_.emplace_back();
        // Tells the events that follow which group they belong to. The value's own start or scalar
        // then empties that place before it is filled.
        place_ = place->second;
        break;
    }
    case Frame::Row: {
        // Rows name their members alike: a name the row before had in the same place is kept once.
        const qsizetype place = fields_.size();
        // The lengths are compared first, so memcmp stays within both names. On a match the row
        // shares the kept QByteArray, which is implicitly shared, instead of allocating the name
        // again.
        if (place < names_.size() && names_.at(place).size() == qsizetype(name.size()) &&
            std::memcmp(names_.at(place).constData(), name.data(), name.size()) == 0) {
            field_ = names_.at(place);
        } else {
            field_ = QByteArray::fromStdString(name);
            // A different name replaces the kept one, so the next row is compared with the latest
            // layout and not with that of the first row.
            if (place < names_.size())
                names_[place] = field_;
            else if (place == names_.size())
                names_.append(field_);
        }
        break;
    }
    case Frame::Rows:
    case Frame::Group:
        break;
    }
    return true;
}

// Tells three cases apart: no list in `data` sets neither flag, an empty list sets `has_list`, and
// a list with elements sets both, even when none of them is a text and `names` stays empty.
NameList company_names(const json &payload)
{
    NameList list;
    const json *data = json_read::member(payload, "data");
    if (!data || !data->is_array())
        return list;
    list.has_list = true;
    if (data->empty())
        return list;
    list.has_data = true;
    list.names = texts_of(*data);
    return list;
}

// A choice list that is absent or not a list is left unset, while an empty one is set and empty,
// so a caller can tell them apart.
RatingChoices rating_choices(const json &lists)
{
    RatingChoices choices;
    if (!lists.is_object() || lists.empty())
        return choices;
    auto names = [&lists](const char *key) -> std::optional<QStringList> {
        const json *list = json_read::member(lists, key);
        if (!list || !list->is_array())
            return std::nullopt;
        return texts_of(*list);
    };
    choices.companies = names("fund_company");
    choices.types = names("fund_type");
    return choices;
}

} // namespace readers

QNetworkReply *fetch_fund_company_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_company_list_pagination"),
                      texts_about(QStringLiteral("基金公司")), Rows::Objects, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_companies_by_letter(const QString &letter, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_company_by_letter"),
                        one_item(QStringLiteral("letter"), letter),
                        texts_about(QStringLiteral("基金公司名称")), Rows::Objects, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_manager_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                       FailureHandler failed)
{
    // Managers come as named lists, so the records are found in the list's groups and not in its
    // rows.
    return fetch_page(QStringLiteral("/fund/fund_manager_list_pagination"), manager_texts(), Rows::Groups,
                      page, page_size, context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_managers_by_company(const QString &company, QObject *context,
                                              Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_manager_by_company"),
                        one_item(QStringLiteral("company"), company), manager_texts(), Rows::Groups, context,
                        std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_managers_by_letter(const QString &letter, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/filter_fund_manager_by_letter"),
                        one_item(QStringLiteral("letter"), letter), manager_texts(), Rows::Groups, context,
                        std::move(done), std::move(failed));
}

QNetworkReply *search_fund_managers_by_name(const QString &text, const QString &flag, QObject *context,
                                            Handler<RecordList> done, FailureHandler failed)
{
    QUrlQuery query;
    // The searched text travels under the name `company`, with the flag beside it as the caller
    // gave it.
    net::add_query_item(query, QStringLiteral("company"), text);
    net::add_query_item(query, QStringLiteral("flag"), flag);
    return fetch_filter(QStringLiteral("/fund/search_fund_manager_by_name"), query, manager_texts(),
                        Rows::Groups, context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_company_names_for_manager(QObject *context, Handler<NameList> done,
                                                    FailureHandler failed)
{
    const ListTexts texts{
        QStringLiteral("查询基金经理对应公司请求失败."), QStringLiteral("查询基金经理对应公司失败."),
        QStringLiteral("解析基金经理对应公司异常:"), QStringLiteral("查询基金经理对应公司失败:")};
    // No tree reader is set on this check, so the payload is there as a tree. The reading reports
    // no error: an answer without a list reaches `done` with `has_list` false.
    auto read = [](const net::ReplyResult &result, QString &) {
        return std::optional<NameList>(readers::company_names(result.payload));
    };
    return detail::fetch<NameList>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_name_list_for_manager"), {}, list_check(texts)),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_dividend_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                        FailureHandler failed)
{
    // Rows::Funds reads rows as Rows::Objects does, but also counts the elements that are not
    // objects in `left_out`.
    return fetch_page(QStringLiteral("/fund/fund_dividend_list_pagination"),
                      texts_about(QStringLiteral("基金分红")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_dividends_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                            FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/fund_dividend_by_year"), one_item(QStringLiteral("year"), year),
                        texts_about(QStringLiteral("基金分红")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_split_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                     FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_split_list_pagination"),
                      texts_about(QStringLiteral("基金拆分")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_splits_by_year(const QString &year, QObject *context, Handler<RecordList> done,
                                         FailureHandler failed)
{
    return fetch_filter(QStringLiteral("/fund/fund_split_by_year"), one_item(QStringLiteral("year"), year),
                        texts_about(QStringLiteral("基金拆分")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_dividend_rank_page(int page, int page_size, QObject *context,
                                             Handler<RecordList> done, FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_dividend_rank_pagination"),
                      texts_about(QStringLiteral("基金分红排行")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_rating_page(int page, int page_size, QObject *context, Handler<RecordList> done,
                                      FailureHandler failed)
{
    return fetch_page(QStringLiteral("/fund/fund_rating_all_pagination"),
                      texts_about(QStringLiteral("基金评级")), Rows::Funds, page, page_size, context,
                      std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_ratings_by_company_and_type(const QString &company, const QString &type,
                                                      QObject *context, Handler<RecordList> done,
                                                      FailureHandler failed)
{
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("fund_company"), company);
    net::add_query_item(query, QStringLiteral("fund_type"), type);
    return fetch_filter(QStringLiteral("/fund/fund_rating_by_company_and_type"), query,
                        texts_about(QStringLiteral("基金评级")), Rows::Funds, context, std::move(done),
                        std::move(failed));
}

QNetworkReply *fetch_fund_rating_choices(QObject *context, Handler<RatingChoices> done, FailureHandler failed)
{
    const ListTexts texts{
        QStringLiteral("查询公司及类型请求失败."), QStringLiteral("查询基金公司及类型失败."),
        QStringLiteral("解析基金公司及类型异常:"), QStringLiteral("查询基金公司及类型失败:")};
    // As for the company names, a payload of an unexpected kind is not a failure here; `done` gets
    // choices that are unset.
    auto read = [](const net::ReplyResult &result, QString &) {
        return std::optional<RatingChoices>(readers::rating_choices(result.payload));
    };
    return detail::fetch<RatingChoices>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_and_type_for_rating"), {}, list_check(texts)),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_new_funds(const QString &symbol, QObject *context, Handler<RecordList> done,
                               FailureHandler failed)
{
    const ListTexts texts = texts_about(QStringLiteral("新发基金"));
    // The check is given "data" as the payload's name, so the reader starts at the list itself.
    // That is why Payload::NewFunds expects a list at the top, has no paging members, and names
    // `data` when the kind is wrong.
    net::ReplyCheck check = list_check(texts, QStringLiteral("data"));
    // A failed code without a message shows the value text of the absent message.
    check.missing_detail = QStringLiteral("None");
    return fetch_rows(net::Endpoint::get(QStringLiteral("/fund/fund_new_found_ths"),
                                         one_item(QStringLiteral("symbol"), symbol), check),
                      DirectoryReader::Payload::NewFunds, Rows::Objects, texts.parse, context,
                      std::move(done), std::move(failed));
}

} // namespace services
