#include "fund_ledger/dialogs/group_records.h"

#include "common/json_read.h"
#include "common/json_text.h"

namespace group_records {

std::optional<Sums> sum_holdings(const nlohmann::ordered_json &holdings, QString *error)
{
    Sums sums;
    if (holdings.is_null())
        return sums;
    if (!holdings.is_array()) {
        if (error)
            *error = QStringLiteral("holdings 不是列表");
        return std::nullopt;
    }
    for (const nlohmann::ordered_json &entry : holdings) {
        if (!entry.is_object()) {
            if (error)
                *error = QStringLiteral("持仓数据格式错误");
            return std::nullopt;
        }
        for (const auto &[key, sum] :
             {std::pair{"market_value", &sums.market_value},
              std::pair{"yesterday_profit", &sums.yesterday_profit},
              std::pair{"total_cost", &sums.total_cost}, std::pair{"total_profit", &sums.total_profit}}) {
            auto it = entry.find(key);
            if (it == entry.end() || it->is_null())
                continue;
            const std::optional<double> value = json_read::number(*it);
            if (!value) {
                if (error)
                    *error = QStringLiteral("%1 不是数字: %2").arg(QString::fromLatin1(key), json_text(*it));
                return std::nullopt;
            }
            *sum += *value;
        }
    }
    return sums;
}

QString money(double value)
{
    return QStringLiteral("¥") + QString::number(value, 'f', 2);
}

QString profit_style(double sum, int font_px)
{
    return QStringLiteral("color: %1; font-size: %2px;")
        .arg(sum >= 0 ? QStringLiteral("#ff4444") : QStringLiteral("#4caf50"))
        .arg(font_px);
}

std::optional<qlonglong> holding_id(const nlohmann::ordered_json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    for (const char *key : {"id", "holding_id"}) {
        auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            continue;
        const std::optional<long long> id = json_read::whole(*it);
        if (id && *id != 0)
            return *id;
    }
    return std::nullopt;
}

QString text_of(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !(it->is_string() || it->is_number()))
        return {};
    return json_text(*it);
}

} // namespace group_records
