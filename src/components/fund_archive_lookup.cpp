#include "components/fund_archive_lookup.h"

#include "common/data_class.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "components/view_load.h"
#include "options/option_config.h"
#include "services/failure.h"
#include "services/fund_archive.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace {

// The program's one pick. Each pick takes the next stamp; the replies and the queued opening of an
// earlier one find their stamp superseded and do nothing.
struct Pick
{
    int stamp = 0;
    bool pending = false;
    QString code;
    std::function<void()> open;
    // The look-up that made the pending pick: its holder shows the boxes, its fetch is aborted when
    // the pick is dropped, and the pick goes with it.
    QPointer<FundArchiveLookup> owner;
};

Pick &pick()
{
    static Pick shared;
    return shared;
}

// Ends the pending pick without opening it; `abort`: its fetch, if any, is aborted (not from the
// fetch's own handlers).
void drop_pick(bool abort = true)
{
    Pick &p = pick();
    ++p.stamp;
    p.pending = false;
    p.code.clear();
    p.open = nullptr;
    FundArchiveLookup *owner = p.owner.data();
    p.owner.clear();
    // The aborted fetch's failure handler finds its stamp superseded.
    if (owner && abort)
        services::abort_calls(owner);
}

void open_queued(int stamp)
{
    // The window is modal; it opens from the event loop, after the reply has been released, and no
    // pick starts until it has closed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [stamp]() {
            Pick &p = pick();
            if (stamp != p.stamp || !p.owner)
                return;
            const std::function<void()> open = std::move(p.open);
            p.open = nullptr;
            p.pending = false;
            p.code.clear();
            p.owner.clear();
            if (open)
                open();
        },
        Qt::QueuedConnection);
}

} // namespace

FundArchiveLookup::FundArchiveLookup(QWidget *holder) : QObject(holder), holder_(holder) {}

FundArchiveLookup::~FundArchiveLookup()
{
    // A pick whose holder goes leaves nothing behind: its `open` would reach the holder.
    if (pick().owner == this)
        drop_pick();
}

bool FundArchiveLookup::busy() const
{
    return FundDetailOpener::window_open();
}

bool FundArchiveLookup::pending() const
{
    return pick().pending;
}

bool FundArchiveLookup::ensure_then_open(const QString &fund_code, std::function<void()> open)
{
    Pick &p = pick();
    // The window runs modally: a choice made while it is open (there is none from the user, whose
    // input it takes) would stack another window over it.
    if (FundDetailOpener::window_open())
        return false;
    if (p.pending && p.code == fund_code) {
        // The same fund, from here or another list: one request, one window, the newest opening.
        // A failure of the fetch shows on the holder that sent it.
        p.open = std::move(open);
        return true;
    }
    drop_pick();
    const int stamp = ++p.stamp;
    p.pending = true;
    p.code = fund_code;
    p.open = std::move(open);
    p.owner = this;
    if (OptionConfig::query_open_fund_overview(fund_code))
        open_queued(stamp);
    else
        fetch_fund_overview(fund_code, stamp);
    return true;
}

void FundArchiveLookup::cancel()
{
    cancel_pending();
}

void FundArchiveLookup::cancel_pending()
{
    if (pick().pending)
        drop_pick();
}

void FundArchiveLookup::fetch_fund_overview(const QString &fund_code, int stamp)
{
    services::fetch_fund_overview(
        fund_code, this,
        [this, stamp](const FundOverView &overview) {
            Pick &p = pick();
            if (stamp != p.stamp)
                return;
            if (!OptionConfig::insert_fund_overview(overview)) {
                drop_pick(false);
                MsgBox::error_box(holder_, QStringLiteral("插入基金概况数据失败。"));
                return;
            }
            open_queued(stamp);
        },
        [this, stamp](const services::Failure &failure) {
            if (stamp != pick().stamp)
                return;
            drop_pick(false);
            // Over the page the pick came from while it is in view; else on its status line.
            ViewLoad::tell(holder_, failure.text);
        },
        status_text_, content_type_);
}
