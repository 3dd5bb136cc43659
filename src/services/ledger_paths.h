#pragma once

// The services' own paths below "/fund_ledger/<ledger>": each ledger endpoint several calls share is
// written once here. Not for pages.

#include "common/reply_check.h"
#include "common/service_client.h"
#include "services/content_type.h"
#include "services/ledger_id.h"

#include <QString>
#include <QUrlQuery>

namespace services::detail {

// "/fund_ledger/<ledger><tail>".
QString ledger_path(LedgerId ledger, const QString &tail = QString());
// The holdings of a ledger.
QString ledger_holdings_path(LedgerId ledger);
// The holding groups of a ledger; `tail` names one group or a part of it.
QString holding_groups_path(LedgerId ledger, const QString &tail = QString());

// A GET of `path` with the user's token and, by default, no Content-Type (the holding detail, the
// analysis widgets and the look-through read the ledger so).
net::Endpoint ledger_read(const QString &path, const net::ReplyCheck &check,
                          const QUrlQuery &query = QUrlQuery(), ContentType content_type = ContentType::None);
// A GET of `path` with the user's token and the Content-Type "application/json;charset=UTF-8" (the
// ledger pages read the ledger so).
net::Endpoint ledger_page_read(const QString &path, const net::ReplyCheck &check,
                               const QUrlQuery &query = QUrlQuery());

} // namespace services::detail
