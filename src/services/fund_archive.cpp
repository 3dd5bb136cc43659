#include "services/fund_archive.h"

#include "common/json_text.h"
#include "options/row_check.h"
#include "services/readers/fund_archive_readers.h"
#include "services/service_request.h"

namespace services {

using detail::json;

namespace {

const QString unusable_prefix = QStringLiteral("查询基金档案异常: ");

} // namespace

QNetworkReply *fetch_fund_overview(const QString &fund_code, QObject *context, Handler<FundOverView> done,
                                   FailureHandler failed, const QString &status_text,
                                   ContentType content_type)
{
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询基金档案响应失败: ");
    check.expected_status = status_text.isEmpty() ? 0 : 200; // without a status text: judged by the envelope
    check.status_text = status_text;
    check.parse_prefix = unusable_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("查询基金档案失败:");
    check.payload_key = QStringLiteral("data");
    check.payload_prefix = unusable_prefix;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_overview"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), check);
    if (content_type == ContentType::None)
        endpoint.content_type.clear();
    return net::call(
        endpoint, context,
        [fund_code, done, failed](const net::ReplyResult &result) {
            QString error;
            std::optional<FundOverView> overview = readers::fund_overview(result.payload, fund_code, error);
            if (overview) {
                if (done)
                    done(*overview);
            } else if (failed) {
                failed(Failure::records(QString(), error));
            }
        },
        [failed](const net::ReplyResult &result) {
            if (!failed)
                return;
            // JSON whose root is no object is an unusable body, not a refusal from the service.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                failed(Failure::records(unusable_prefix, QStringLiteral("返回内容不是对象")));
            else
                failed(detail::failure_of(result));
        });
}

namespace readers {

std::optional<FundOverView> fund_overview(const json &data, const QString &fund_code, QString &error)
{
    auto unusable = [&error](const QString &what) -> std::optional<FundOverView> {
        error = unusable_prefix + what;
        return std::nullopt;
    };
    if (!data.is_array() || data.empty())
        return unusable(QStringLiteral("data 不是非空列表"));
    const json &element = data.front();
    if (!element.is_object())
        return unusable(QStringLiteral("data 的首项不是对象"));
    const auto code_it = element.find("基金代码");
    if (code_it == element.end() || !code_it->is_string())
        return unusable(QStringLiteral("缺少基金代码"));
    // The fields are texts: a number (or true/false) is stored as its text; a missing or null member
    // leaves its field empty, stored as NULL. A member that holds an object or a list has no text to
    // store: it counts as missing. Only the code identifies the overview.
    json texts = element;
    for (auto &member : texts.items()) {
        if (member.key() == "基金代码")
            continue;
        if (member.value().is_structured())
            member.value() = nullptr;
        else if (member.value().is_number() || member.value().is_boolean())
            member.value() = json_text(member.value()).toStdString();
    }
    std::optional<FundOverView> overview = FundOverView::from_overview_reply(texts);
    if (!overview)
        return unusable(QStringLiteral("基金概况无法读取"));
    // Deliberately stricter than taking any reply: an overview that names another fund is neither
    // stored for nor opened as the fund asked for, so no window shows one fund under another's code.
    if (overview->fund_code.toString() != fund_code.left(6))
        return unusable(QStringLiteral("返回的基金代码与请求不符：") + overview->fund_code.toString());
    // The code must be six digits: a stored overview is served from then on.
    QString row_error;
    if (!RowCheck::check_fund_overview(element, &row_error))
        return unusable(row_error);
    return overview;
}

} // namespace readers

} // namespace services
