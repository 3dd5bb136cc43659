#pragma once

#include <QString>

#include <functional>

class BasicWidget;
class QNetworkReply;

// What a page's status line says of a load that the user waits for (the page's status signals):
// its start text as it starts, and, when it ends by a failure, a cut or an abort, its progress display
// taken away and, where the caller names what failed, the status line saying so with the reason. A
// load that a newer one of its page has replaced says nothing more: the newer one has its own text.
// The page frames (MarketStatsPage, PageLoader) and the pages with loads of their own use it. What the
// view itself shows meanwhile is its ViewNotice (covering it) or its LoadingBadge (a badge over it).
namespace status_line_load {

// Says `start_text` on the status line of `page`.
void started(BasicWidget *page, const QString &start_text);

// Watches `reply`, a load of `page`: when it ends by a transfer failure (a network error, a failed
// status, a time-out, a cut or an abort) while `current` says it is still the page's load (always,
// when empty), the progress display goes and, with `failed_text` given, the status line reads
// `failed_text`: <reason> once the reply's own handlers have run. Nothing once the page is gone.
void watch(BasicWidget *page, QNetworkReply *reply, const QString &failed_text = {},
           std::function<bool()> current = {});

// The status line of a failed load: `failed_text` (a trailing "." or ":" dropped), ": " and `reason`;
// `failed_text` alone without a reason.
QString failed_status(const QString &failed_text, const QString &reason);

} // namespace status_line_load
