/*
 * Turns the reply of the fund company call into a list of company rows, working from parser events
 * as they arrive. Each event is placed by two pieces of state: open_, the stack of containers
 * entered so far, and member_, the key whose value comes next. Plain values go through scalar()
 * and opening brackets through open(); both write into the newest row or its newest fund, so
 * events must come in document order. After the last event take() hands over the rows, or nothing
 * when the payload was no list. An already parsed list takes the same path by being written out
 * and parsed again.
 */
#include "services/fund_map.h"

#include "common/json_read.h"
#include "services/fund_map_rows.h"
#include "services/service_request.h"

#include <cmath>
#include <memory>
#include <utility>

namespace services {

using detail::json;

namespace {

// A member's value as text: a text as it is, a number or true/false its JSON text; nothing for a
// null.
std::optional<QString> scalar_text(const json &value)
{
    if (value.is_null())
        return std::nullopt;
    // Handled apart because dump() would put a text in quotes and escape it: the text A stays A,
    // while the number 2.0 gives 2.0 and true gives true.
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

// A fund's size: a positive number, or a text holding one. Anything else (missing, null, 0, a
// negative number, a word, a value that is not finite) is no size.
std::optional<double> size_value(const json &value)
{
    const std::optional<double> number = json_read::number(value);
    // Infinity would pass the comparison with 0, so it needs its own test. 12.5 is kept; 0 and -3
    // are no size.
    if (!number || !std::isfinite(*number) || !(*number > 0))
        return std::nullopt;
    return number;
}

} // namespace

namespace fund_map_rows {

std::optional<QList<CompanyScale>> CompanyScaleReader::take()
{
    if (wrong_kind_)
        return std::nullopt;
    // Moves the rows out, so a reader gives them once, after parsing has ended. Without any event
    // wrong_kind_ is still false and the list is empty, which is how a missing payload reads.
    return std::move(rows_);
}

bool CompanyScaleReader::scalar(const json &value)
{
    if (open_.empty()) {
        // The payload itself: null is no result; any other single value cannot be read.
        payload_seen_ = true;
        wrong_kind_ = !value.is_null();
        return true;
    }
    switch (open_.back()) {
    case Frame::Rows:
        // An entry such as 7 among the companies still takes a row, marked as no record, so the
        // rows keep the count and order of the reply.
        rows_.append(CompanyScale{});
        company().record = false;
        break;
    case Frame::Funds:
        company().funds.append(FundScale{});
        fund().record = false;
        break;
    case Frame::Company:
        switch (member_) {
        case Member::Company:
            company().company = scalar_text(value);
            company().company_is_text = value.is_string();
            break;
        case Member::CompanySize:
            // This does not pass through size_value as a fund's size does, so a stated 0 or
            // negative number is kept.
            company().company_size =
                value.is_null() ? std::nullopt : json_read::number(value); // a member that is no number
            break;
        case Member::Funds:
            company().funds.clear(); // not a list: no funds
            break;
        default:
            break;
        }
        break;
    case Frame::Fund:
        if (member_ == Member::Name)
            fund().name = scalar_text(value);
        else if (member_ == Member::Size)
            fund().size = size_value(value);
        break;
    case Frame::Skipped:
        break;
    }
    return true;
}

bool CompanyScaleReader::open(bool object)
{
    if (open_.empty()) {
        payload_seen_ = true;
        if (object)
            wrong_kind_ = true; // a `result` that is not a list cannot be read
        // An object in place of the list is still pushed, as Skipped, so its contents are passed
        // over and its closing bracket finds an entry to pop.
        open_.push_back(object ? Frame::Skipped : Frame::Rows);
        return true;
    }
    // A container stays skipped unless a case below gives it a frame. Brackets inside a Skipped
    // frame push Skipped again, which keeps one stack entry for each open bracket.
    Frame next = Frame::Skipped;
    switch (open_.back()) {
    case Frame::Rows:
        // The row must exist before its frame is pushed: company() and fund() take the last
        // element of their lists, which has to be there while a Company or Fund frame is on top.
        rows_.append(CompanyScale{});
        company().record = object;
        if (object)
            next = Frame::Company;
        break;
    case Frame::Funds:
        company().funds.append(FundScale{});
        fund().record = object;
        if (object)
            next = Frame::Fund;
        break;
    case Frame::Company:
        if (member_ == Member::Company) {
            // A name of the wrong kind reads "--", never its JSON.
            company().company = QStringLiteral("--");
            company().company_is_text = false;
        } else if (member_ == Member::CompanySize) {
            company().company_size.reset();
        } else if (member_ == Member::Funds) {
            company().funds.clear(); // a list counts with its last value, anything else as none
            if (!object)
                next = Frame::Funds;
        }
        break;
    case Frame::Fund:
        if (member_ == Member::Name)
            fund().name = QStringLiteral("--");
        else if (member_ == Member::Size)
            fund().size.reset();
        break;
    case Frame::Skipped:
        break;
    }
    open_.push_back(next);
    return true;
}

bool CompanyScaleReader::close()
{
    if (!open_.empty())
        open_.pop_back();
    // The member that held this container is finished; in an enclosing object key() names the next
    // one before its value arrives.
    member_ = Member::Other;
    return true;
}

bool CompanyScaleReader::null()
{
    return scalar(json());
}

bool CompanyScaleReader::boolean(bool value)
{
    return scalar(json(value));
}

bool CompanyScaleReader::number_integer(number_integer_t value)
{
    return scalar(json(value));
}

bool CompanyScaleReader::number_unsigned(number_unsigned_t value)
{
    return scalar(json(value));
}

// The number's source text is not used, so a company name sent as 1.50 reads 1.5 after scalar_text
// has written the value out.
bool CompanyScaleReader::number_float(number_float_t value, const string_t &)
{
    return scalar(json(value));
}

bool CompanyScaleReader::string(string_t &value)
{
    return scalar(json(std::move(value)));
}

bool CompanyScaleReader::start_object(std::size_t)
{
    return open(true);
}

bool CompanyScaleReader::start_array(std::size_t)
{
    return open(false);
}

bool CompanyScaleReader::end_object()
{
    return close();
}

bool CompanyScaleReader::end_array()
{
    return close();
}

bool CompanyScaleReader::key(string_t &name)
{
    // Reset first, so the value of an unknown key cannot land in the member named before it.
    member_ = Member::Other;
    if (open_.empty())
        return true;
    // A key counts only in the frame it belongs to: "name" directly in a company row stays Other,
    // and so does every key inside a skipped object.
    if (open_.back() == Frame::Company) {
        if (name == "company")
            member_ = Member::Company;
        else if (name == "company_size")
            member_ = Member::CompanySize;
        else if (name == "funds")
            member_ = Member::Funds;
    } else if (open_.back() == Frame::Fund) {
        if (name == "name")
            member_ = Member::Name;
        else if (name == "size")
            member_ = Member::Size;
    }
    return true;
}

std::optional<QList<CompanyScale>> company_scales(const json &rows)
{
    // Null is refused here, whereas the reader itself takes a null payload as an empty list.
    if (!rows.is_array())
        return std::nullopt;
    CompanyScaleReader reader;
    if (!json::sax_parse(rows.dump(), &reader))
        return std::nullopt;
    return reader.take();
}

} // namespace fund_map_rows

QNetworkReply *fetch_fund_company_scale(QObject *context, Handler<QList<CompanyScale>> done,
                                        FailureHandler failed)
{
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询基金公司规模请求失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金公司失败.");
    check.parse_prefix = QStringLiteral("解析基金公司规模数据异常:");
    check.envelope_prefix = QStringLiteral("查询基金公司规模失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_key = QStringLiteral("result");
    check.payload_optional = true;
    // The rows are read straight from the parser: no tree of 20,000 funds is built and freed.
    check.payload_reader = []() { return std::make_unique<fund_map_rows::CompanyScaleReader>(); };
    auto read = [](const net::ReplyResult &result, QString &error) -> std::optional<QList<CompanyScale>> {
        // The cast relies on payload_reader above creating exactly this type; change both
        // together.
        auto rows = static_cast<fund_map_rows::CompanyScaleReader &>(*result.reader).take();
        if (!rows)
            error = QStringLiteral("解析基金公司规模数据异常:result 不是列表");
        return rows;
    };
    return detail::fetch<QList<CompanyScale>>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_scale"), {}, check), context, std::move(read),
        std::move(done), std::move(failed));
}

} // namespace services
