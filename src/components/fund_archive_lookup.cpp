#include "components/fund_archive_lookup.h"

#include "common/data_class.h"
#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"
#include "services/fund_archive.h"

#include <QMetaObject>
#include <QWidget>

FundArchiveLookup::FundArchiveLookup(QWidget *holder) : QObject(holder), holder_(holder) {}

bool FundArchiveLookup::ensure_then_open(const QString &fund_code, std::function<void()> open)
{
    // Deliberately one look-up at a time per list: every fetch would open its own modal window, so a
    // second choice while one is under way would stack windows over each other.
    if (busy_)
        return false;
    busy_ = true;
    open_ = std::move(open);
    if (OptionConfig::query_open_fund_overview(fund_code))
        open_queued();
    else
        fetch_fund_overview(fund_code);
    return true;
}

void FundArchiveLookup::fetch_fund_overview(const QString &fund_code)
{
    services::fetch_fund_overview(
        fund_code, this,
        [this](const FundOverView &overview) {
            if (!OptionConfig::insert_fund_overview(overview)) {
                busy_ = false;
                MsgBox::error_box(holder_, QStringLiteral("插入基金概况数据失败。"));
                return;
            }
            open_queued();
        },
        [this](const services::Failure &failure) {
            busy_ = false;
            show_failure_box(holder_, failure);
        },
        status_text_, content_type_);
}

void FundArchiveLookup::open_queued()
{
    // The window runs modally; it opens from the event loop, after the reply has been released, and
    // the look-up counts as busy until it has closed.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            const std::function<void()> open = std::move(open_);
            open_ = nullptr;
            if (open)
                open();
            busy_ = false;
        },
        Qt::QueuedConnection);
}
