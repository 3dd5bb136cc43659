#include "services/fund_detail_info.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "services/service_request.h"

namespace services {

using detail::json;

QNetworkReply *fetch_fund_basic_info(const QString &fund_code, QObject *context, Handler<FundBasicInfo> done,
                                     FailureHandler failed)
{
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_basic_info"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), net::ReplyCheck::api(QString()));
    auto read = [](const net::ReplyResult &result, QString &error) -> std::optional<FundBasicInfo> {
        if (!result.payload.is_object()) {
            error = QStringLiteral("基金基本信息不是对象");
            return std::nullopt;
        }
        auto text = [&](const char *key) {
            const json *value = json_read::member(result.payload, key);
            return value ? json_text(*value) : QStringLiteral("--");
        };
        return FundBasicInfo{text("投资目标"), text("投资策略"), text("业绩比较基准")};
    };
    return detail::fetch<FundBasicInfo>(endpoint, context, std::move(read), std::move(done), std::move(failed));
}

} // namespace services
