#include "services/fund_map.h"

#include "common/json_read.h"
#include "services/fund_map_rows.h"
#include "services/service_request.h"

#include <cmath>
#include <utility>

namespace services {

using detail::json;

namespace {

// A member as text: a text as it is, a number or true/false its JSON text, an object or a list
// "--" (never its JSON); nothing when missing or null.
std::optional<QString> text_of(const json &row, const char *key, bool *is_text = nullptr)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    if (is_text)
        *is_text = it->is_string();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_structured())
        return QStringLiteral("--");
    return QString::fromStdString(it->dump());
}

// A size: a number or a text holding one; anything else counts as 0.
double size_of(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    if (!value)
        return 0.0;
    const std::optional<double> number = json_read::number(*value);
    return number && std::isfinite(*number) ? *number : 0.0;
}

} // namespace

namespace fund_map_rows {

std::optional<QList<CompanyScale>> company_scales(const json &rows)
{
    if (!rows.is_array())
        return std::nullopt;
    QList<CompanyScale> companies;
    companies.reserve(qsizetype(rows.size()));
    for (const json &row : rows) {
        CompanyScale company;
        company.record = row.is_object();
        company.company = text_of(row, "company", &company.company_is_text);
        if (const json *stated = json_read::member(row, "company_size"))
            company.company_size = json_read::number(*stated);
        if (const json *funds = json_read::member(row, "funds"); funds && funds->is_array()) {
            company.funds.reserve(qsizetype(funds->size()));
            for (const json &fund : *funds)
                company.funds.append(
                    FundScale{text_of(fund, "name"), size_of(fund, "size"), fund.is_object()});
        }
        companies.append(std::move(company));
    }
    return companies;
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
    auto read = [](const net::ReplyResult &result, QString &) -> std::optional<QList<CompanyScale>> {
        // A `result` that is not a list counts as an empty one.
        return fund_map_rows::company_scales(result.payload).value_or(QList<CompanyScale>());
    };
    return detail::fetch<QList<CompanyScale>>(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_scale"), {}, check), context, std::move(read),
        std::move(done), std::move(failed));
}

} // namespace services
