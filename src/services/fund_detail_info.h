#pragma once

#include "services/failure.h"

#include <QString>

class QNetworkReply;
class QObject;

// The detail window's information pages: a fund's basic information and the like.
namespace services {

// Three texts of /fund/fund_basic_info; a member that is missing or null is "--", any other value
// its display text.
struct FundBasicInfo
{
    QString invest_target;
    QString invest_strategy;
    QString compare_base;
};

// The basic information of `fund_code`. Fails when the reply fails its check or its `data` is not
// an object.
QNetworkReply *fetch_fund_basic_info(const QString &fund_code, QObject *context, Handler<FundBasicInfo> done,
                                     FailureHandler failed);

} // namespace services
