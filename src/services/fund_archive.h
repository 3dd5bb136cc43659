#pragma once

#include "common/data_class.h"
#include "services/content_type.h"
#include "services/failure.h"

#include <QString>

class QNetworkReply;
class QObject;

// A fund's archive: the overview the lists fetch before they open a fund's detail window.
namespace services {

// GET /fund/fund_overview for `fund_code`: the first element of `data`. A member that is missing,
// null, an object or a list gives an empty field (stored as NULL); a number is taken as its text.
// Fails ("查询基金档案异常: " + reason) when the body is no object, `data` is no list with an object
// first, it has no "基金代码" text of six leading digits, or it names another fund; a refusal of the service
// reads "查询基金档案失败:" + its message. With `status_text`, a reply whose HTTP status is not 200 fails
// with that text alone (the ledger pages read the status; the other lists judge the body). The ledger pages
// send the JSON Content-Type, the main window and the other lists none.
QNetworkReply *fetch_fund_overview(const QString &fund_code, QObject *context, Handler<FundOverView> done,
                                   FailureHandler failed, const QString &status_text = QString(),
                                   ContentType content_type = ContentType::None);

} // namespace services
