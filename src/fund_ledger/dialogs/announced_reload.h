#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The reloads that follow one change: at once when its outcome is told as unknown, again when a
// change told as timed out ends, once more after a cut by the transfer's limit, and the reload of a
// change that ended after its dialog had closed. The box of the change has announced them (or none
// was needed), so a failure of theirs is told once for the whole change: the first one in the page's
// box of unknown outcomes (tell_unknown_outcome: in the box that tells the change while it is still
// to open, else in one box after it, never on top of it), every later one not at all.
//
// A reload runs under its change's AnnouncedReload (run()); a load that it sends reads current() as
// it is sent and tells its failure through it (tell_failure()) instead of its own box. A load sent
// outside such a reload reads null and shows its failure as usual.
class AnnouncedReload
{
public:
    // The reload of the change now running, null outside one.
    static std::shared_ptr<AnnouncedReload> current();

    // Runs `reload` (when there is one) as a reload of the change of `announced` (null: as a plain
    // load).
    static void run(const std::shared_ptr<AnnouncedReload> &announced, const std::function<void()> &reload);

    // Tells `text` on `page` unless a failure of this change's reloads was told already.
    void tell_failure(QWidget *page, const QString &text);

private:
    bool told_ = false;
};
