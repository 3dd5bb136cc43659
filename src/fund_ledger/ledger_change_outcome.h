#pragma once

#include "services/ledger_changes.h"

#include <QMessageBox>
#include <QString>

class QObject;
class QWidget;

// Where a ledger change is told once the page or dialogs that sent it have gone (a ledger tab closed
// while the change was on the wire). A change is the session's, not its page's: its request is
// heard on the session's context (UserSession::context()) until its total limit whatever window
// closes, it stays pending (LedgerPending) until its answer or its limit, and a log out ends it with
// everything else of the session. Its outcome is told where the user is: over the ledger page when
// one is open and on screen (which then reloads what it shows), otherwise in a box over the main
// window.
namespace ledger_change_outcome {

// The ledger page the user has open and on screen, if any: where a change whose own page has gone
// is told (a box of the session about it, BoxPlace::Kind::Session: else over the main window, the
// window that holds the session, else standing alone).
QWidget *ledger_page();

// The ledger page on screen loads again what a change may have changed (its pages in view and the
// account summary), on the program's own account: a failure shows on the page only. False when no
// ledger page is on screen.
bool reload_ledger_page();

// `text` told over ledger_page() in a box of `icon` (a warning of an unknown outcome goes to the box
// of unknown outcomes, one open at a time), placed as a box of the session (BoxPlace): once the
// session's window is on screen, held while it is away.
void tell(QMessageBox::Icon icon, const QString &text);

// A change's text as it is told once its page has gone: where it says the view was reloaded, it says
// that the ledger page reloads (`reloading`, when one is on screen), else where to look (and no
// page promises to load again at the change's late end).
QString as_told_away(const QString &text, bool reloading);

// A ledger change sent from `page` itself (no dialog of its own): the context to send it with (the
// session's) and its handlers. While `page` lives they are `handlers`; once it has gone the outcome
// is told where the user is, once: `done_text` for a done change, the unknown or failure text
// otherwise (the ledger page on screen reloads first); a late end, or the look after a cut, reloads
// the ledger page on screen silently.
struct Heard
{
    QObject *context = nullptr;
    services::ChangeHandlers handlers;
};
Heard heard_beyond(QWidget *page, services::ChangeHandlers handlers, const QString &done_text);

} // namespace ledger_change_outcome
