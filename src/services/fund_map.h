#pragma once

#include "services/failure.h"

#include <QList>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// The fund map: every fund company with its funds and their sizes (亿元).
namespace services {

// A fund of a company row. `name`: a text as it is, a number or true/false its JSON text, "--" for
// an object or a list, nothing when missing or null. `size`: a positive number or a text holding
// one; a size that is missing, null, 0, negative, a word, an object or a list is no size.
struct FundScale
{
    std::optional<QString> name;
    std::optional<double> size;
    bool record = true; // false for an entry that is not an object (no name, no size)
};

// A company row. `company` as a fund's name (`company_is_text` when it is a JSON text);
// `company_size` the stated size when it is a number or a text holding one; `funds` empty when
// the member is missing or not a list.
struct CompanyScale
{
    std::optional<QString> company;
    bool company_is_text = false;
    std::optional<double> company_size;
    QList<FundScale> funds;
    bool record = true; // false for an entry that is not an object
};

// The company scales: the company rows under `result` (a `result` that is missing or null is an
// empty list). Failure texts: "查询基金公司规模请求失败." (no reply), "查询基金公司失败." (status
// other than 200), "解析基金公司规模数据异常:" + reason (not JSON), "查询基金公司规模失败:" + the
// service's message (`code` not 200), "解析基金公司规模数据异常:result 不是列表" (Stage::Records: a
// `result` that is there but is no list cannot be read). The rows are read straight from the
// parser, on the thread of `context`.
QNetworkReply *fetch_fund_company_scale(QObject *context, Handler<QList<CompanyScale>> done,
                                        FailureHandler failed);

} // namespace services
