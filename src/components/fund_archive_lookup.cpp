#include "components/fund_archive_lookup.h"

#include "common/data_class.h"
#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"
#include "services/failure.h"
#include "services/fund_archive.h"

#include <QMetaObject>
#include <QWidget>

FundArchiveLookup::FundArchiveLookup(QWidget *holder) : QObject(holder), holder_(holder) {}

bool FundArchiveLookup::ensure_then_open(const QString &fund_code, std::function<void()> open)
{
    // The window runs modally: a choice made while it is open (there is none from the user, whose
    // input it takes) would stack another window over it.
    if (window_open_)
        return false;
    if (pending_ && pending_code_ == fund_code) {
        open_ = std::move(open);
        return true;
    }
    cancel();
    const int stamp = ++stamp_;
    pending_ = true;
    pending_code_ = fund_code;
    open_ = std::move(open);
    if (OptionConfig::query_open_fund_overview(fund_code))
        open_queued(stamp);
    else
        fetch_fund_overview(fund_code, stamp);
    return true;
}

void FundArchiveLookup::cancel()
{
    if (!pending_)
        return;
    ++stamp_;
    pending_ = false;
    pending_code_.clear();
    open_ = nullptr;
    // The aborted fetch's failure handler finds its stamp superseded.
    services::abort_calls(this);
}

void FundArchiveLookup::fetch_fund_overview(const QString &fund_code, int stamp)
{
    services::fetch_fund_overview(
        fund_code, this,
        [this, stamp](const FundOverView &overview) {
            if (stamp != stamp_)
                return;
            if (!OptionConfig::insert_fund_overview(overview)) {
                pending_ = false;
                open_ = nullptr;
                MsgBox::error_box(holder_, QStringLiteral("插入基金概况数据失败。"));
                return;
            }
            open_queued(stamp);
        },
        [this, stamp](const services::Failure &failure) {
            if (stamp != stamp_)
                return;
            pending_ = false;
            open_ = nullptr;
            show_failure_box(holder_, failure);
        },
        status_text_, content_type_);
}

void FundArchiveLookup::open_queued(int stamp)
{
    // The window runs modally; it opens from the event loop, after the reply has been released, and
    // no look-up starts until it has closed.
    QMetaObject::invokeMethod(
        this,
        [this, stamp]() {
            if (stamp != stamp_)
                return;
            const std::function<void()> open = std::move(open_);
            open_ = nullptr;
            pending_ = false;
            pending_code_.clear();
            window_open_ = true;
            if (open)
                open();
            window_open_ = false;
        },
        Qt::QueuedConnection);
}
