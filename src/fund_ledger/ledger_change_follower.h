#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;

// Keeps a page that shows a copy of ledger data in step with the changes made on other pages: told
// of a change (changed()), it reloads the page at once while the page is in view, else marks it
// stale and reloads it as soon as it is shown again, however it comes into view (its navigation
// button, a ledger chosen, the main window's tab). The host reloads the page through reload(),
// which makes it current again, so a page shown and reloaded by its host loads once.
//
// The reloads it makes itself (at a change, or when a stale page comes into view) are the
// program's, not the user's: they run `follow`, which tells a failure on the page only, never in a
// box over whatever the user is looking at; reload() runs `reload`, the host's.
class LedgerChangeFollower : public QObject
{
public:
    LedgerChangeFollower(QWidget *page, std::function<void()> reload, std::function<void()> follow);

    // The ledger data the page shows may have changed elsewhere.
    void changed();
    // Reloads the page now; it is current again.
    void reload();
    // The same on the program's own account (`follow`).
    void follow();
    // A change was told while the page was hidden and it has not been reloaded since.
    bool stale() const { return stale_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> page_;
    std::function<void()> reload_;
    std::function<void()> follow_;
    bool stale_ = false;
};
