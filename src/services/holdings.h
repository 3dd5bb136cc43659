#pragma once

#include "common/data_class.h"
#include "services/failure.h"

#include <QList>
#include <QString>

class QNetworkReply;
class QObject;

// A fund's holdings as the detail window shows them: stocks, bonds and industries of the quarterly
// reports of one year, and the asset allocation at one quarter end.
//
// Every call answers with the rows of its reply in the service's order (a missing list is no rows),
// or with a Failure. The failure texts are the holdings tabs' own ("查询基金持仓失败", "查询远程基金持仓
// 数据失败:..."). A list that is not a list fails with an empty text; there is nothing to tell the
// user then (the tab keeps what it shows). An element that is not an object is left out, the other
// rows kept. A bond or industry row whose serial number "序号" cannot be read is kept, its id null (nothing
// shown uses it).
namespace services {

// The stock holdings of `fund_code` in the reports of `year`: id 0, fund_code as given.
QNetworkReply *fetch_stock_holdings(const QString &fund_code, int year, QObject *context,
                                    Handler<QList<FundStockHold>> done, FailureHandler failed);

// The bond holdings of `fund_code` in the reports of `year`: id the row's serial number.
QNetworkReply *fetch_bond_holdings(const QString &fund_code, int year, QObject *context,
                                   Handler<QList<FundBondHold>> done, FailureHandler failed);

// The industry allocation of `fund_code` at the quarter ends of `year`: id the row's serial number.
QNetworkReply *fetch_industry_holdings(const QString &fund_code, int year, QObject *context,
                                       Handler<QList<FundIndustryHold>> done, FailureHandler failed);

// The asset allocation of `fund_code` at the quarter end `quarter` ("2025-09-30"): id 0, fund_code
// and quarter as given.
QNetworkReply *fetch_asset_allocation(const QString &fund_code, const QString &quarter, QObject *context,
                                      Handler<QList<FundIndividualHold>> done, FailureHandler failed);

} // namespace services
