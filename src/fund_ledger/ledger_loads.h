#pragma once

#include "components/view_load.h"

#include "services/failure.h"

#include <QString>
#include <functional>

class QNetworkReply;
class QWidget;

// What the ledger's pages add to ViewLoad for their views: a view emptied with nothing of an earlier
// load and no sign (another ledger chosen, a panel closed), a failure whose way back is another
// load than the view's own (the ledger list's "刷新"), the heading of a failure by what the view
// held before it, and the reason of a failure where the call's own text does not say it.
namespace ledger_loads {

// The load of `view` on `page`, whose click on a failure runs `reload`.
ViewLoad *view_load(QWidget *view, QWidget *page, std::function<void()> reload);

// The view shows nothing of an earlier load, no sign and no failure.
void reset(ViewLoad *load);

// "重新载入失败, 请刷新" over a view that held figures of its own (or was outdated by a change),
// "载入失败, 请刷新" over one that held none.
QString failure_heading(bool had_figures);

// The load of the view failed with `text`, told as ViewLoad tells it (in place, and a box only where
// `boxed` and the page is the one the user looks at, else on the status line); the status line says
// it either way. Returns whether a box was shown.
bool failed(ViewLoad *load, const QString &text, bool had_figures, bool boxed,
            const LoadBox &box = LoadBox::error());
// The same where the box keeps the call's own text (`box_text`) and the view and the status line say
// `text`, the failure with its reason (with_reason).
bool failed(ViewLoad *load, const QString &box_text, const QString &text, bool had_figures, bool boxed,
            const LoadBox &box = LoadBox::error());

// The text of `failure`, a failed load of `reply`, with the reason of its failed transfer or refusing
// status where the text does not say it ("查询所有账本基金列表失败。" of a time-out reads
// "查询所有账本基金列表失败: 请求超时"); the text alone where it says why already.
QString with_reason(const services::Failure &failure, QNetworkReply *reply);

// The box of the ledger's dialogs: a warning titled "提示".
LoadBox dialog_box();

// The figures of the view were not read again because `retry` failed (the ledger list under "刷新"):
// the failure in place with `text`, and a click runs `retry` once, the view's own reload coming back
// after it. `boxed`: this view brings the failure's one box (the dialogs' box, where the user looks at
// the page; else the status line says it); a page calls it so for the first of its views only.
void failed_with_retry(ViewLoad *load, const QString &text, std::function<void()> retry,
                       std::function<void()> own_reload, bool boxed = false);

} // namespace ledger_loads
