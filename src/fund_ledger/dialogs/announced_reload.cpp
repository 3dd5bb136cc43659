#include "fund_ledger/dialogs/announced_reload.h"

#include "components/followed_funds_settle.h"

#include <utility>

namespace {

// Everything runs on the user-interface thread.
std::shared_ptr<AnnouncedReload> g_current;

} // namespace

std::shared_ptr<AnnouncedReload> AnnouncedReload::current()
{
    return g_current;
}

void AnnouncedReload::run(const std::shared_ptr<AnnouncedReload> &announced,
                          const std::function<void()> &reload)
{
    if (!reload)
        return;
    // Reloads nest (a dialog's reload that runs its opener's): the innermost change holds.
    std::shared_ptr<AnnouncedReload> previous = std::exchange(g_current, announced);
    reload();
    g_current = std::move(previous);
}

void AnnouncedReload::tell_failure(QWidget *page, const QString &text)
{
    if (told_)
        return;
    told_ = true;
    tell_unknown_outcome(page, text);
}
