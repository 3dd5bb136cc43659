#include "components/fund_archive_lookup.h"

#include "common/data_class.h"
#include "components/fund_detail_opener.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "options/option_config.h"
#include "services/failure.h"
#include "services/fund_archive.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// The program's one pick. Each pick takes the next stamp; the replies and the queued opening of an
// earlier one find their stamp superseded and do nothing.
struct Pick
{
    int stamp = 0;
    bool pending = false;
    QString code;
    std::function<void()> open;
    // The look-up that made the pending pick: its holder shows the sign and the failure, its fetch
    // is aborted when the pick is dropped, and the pick goes with it.
    QPointer<FundArchiveLookup> owner;
    // The look-up whose line tells the failure of an earlier pick (it goes with the next pick).
    QPointer<FundArchiveLookup> told;
};

Pick &pick()
{
    static Pick shared;
    return shared;
}

// Ends the pending pick without opening it; `abort`: its fetch, if any, is aborted (not from the
// fetch's own handlers); `end_sign`: its sign goes (not while its look-up is being destroyed).
void drop_pick(bool abort = true, bool end_sign = true)
{
    Pick &p = pick();
    ++p.stamp;
    p.pending = false;
    p.code.clear();
    p.open = nullptr;
    FundArchiveLookup *owner = p.owner.data();
    p.owner.clear();
    if (owner && end_sign)
        owner->end_sign();
    // The aborted fetch's failure handler finds its stamp superseded.
    if (owner && abort)
        services::abort_calls(owner);
}

// The failure told for an earlier pick goes.
void clear_told_failure()
{
    if (FundArchiveLookup *told = pick().told.data())
        told->clear_told();
    pick().told.clear();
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

FundArchiveLookup::FundArchiveLookup(QWidget *holder) : QObject(holder), holder_(holder)
{
    sign_timer_ = new QTimer(this);
    sign_timer_->setSingleShot(true);
    sign_timer_->setInterval(ViewLoad::sign_delay_ms);
    connect(sign_timer_, &QTimer::timeout, this, [this] {
        if (pick().pending && pick().owner == this)
            show_line();
    });
}

FundArchiveLookup::~FundArchiveLookup()
{
    // A pick whose holder goes leaves nothing behind: its `open` would reach the holder.
    if (pick().owner == this)
        drop_pick(true, false);
}

QString FundArchiveLookup::looking_up_text()
{
    return QStringLiteral("正在查询基金档案…");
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
    // A failure told for an earlier pick is over; this look-up's own line tells what comes next.
    if (p.told != this)
        clear_told_failure();
    const int stamp = ++p.stamp;
    p.pending = true;
    p.code = fund_code;
    p.open = std::move(open);
    p.owner = this;
    if (OptionConfig::query_open_fund_overview(fund_code)) {
        clear_told();
        open_queued(stamp);
    } else {
        start_sign();
        fetch_fund_overview(fund_code, stamp);
    }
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
    clear_told_failure();
}

QWidget *FundArchiveLookup::cursor_widget() const
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(holder_.data()))
        return area->viewport();
    return holder_;
}

void FundArchiveLookup::start_sign()
{
    if (QWidget *widget = cursor_widget(); widget && !busy_cursor_) {
        had_cursor_ = widget->testAttribute(Qt::WA_SetCursor);
        saved_cursor_ = widget->cursor();
        widget->setCursor(Qt::BusyCursor);
        busy_cursor_ = true;
    }
    // Where a failure is told, the line says at once that the click took effect; elsewhere it
    // shows once the wait is noticeable.
    if (line_ && !line_->isHidden())
        show_line();
    else
        sign_timer_->start();
}

void FundArchiveLookup::end_sign()
{
    sign_timer_->stop();
    if (busy_cursor_) {
        busy_cursor_ = false;
        if (QWidget *widget = cursor_widget()) {
            if (had_cursor_)
                widget->setCursor(saved_cursor_);
            else
                widget->unsetCursor();
        }
    }
    if (line_ && line_load_->state() == ViewLoad::State::Loading) {
        line_load_->done();
        line_->hide();
    }
}

void FundArchiveLookup::clear_told()
{
    failed_code_.clear();
    failed_open_ = nullptr;
    if (line_ && line_load_->state() == ViewLoad::State::Failed) {
        line_load_->done();
        line_->hide();
    }
}

void FundArchiveLookup::show_line()
{
    if (!holder_)
        return;
    if (!line_) {
        line_ = new QWidget(holder_);
        line_->setObjectName(QStringLiteral("archive_lookup_line"));
        line_load_ = ViewLoad::of(line_, holder_);
        line_load_->set_one_line(true);
        // The way back: the same fund looked up again, opening as it would have.
        line_load_->set_reload([this] {
            if (failed_code_.isEmpty())
                return;
            const QString code = failed_code_;
            const std::function<void()> open = failed_open_;
            ensure_then_open(code, open);
        });
        holder_->installEventFilter(this);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(holder_.data()))
            area->viewport()->installEventFilter(this);
    }
    place_line();
    line_->show();
    line_->raise();
    if (pick().pending && pick().owner == this) {
        // Nothing of the line is current: it says what runs.
        line_load_->set_has_figures(false);
        line_load_->start();
        line_load_->notice()->show_loading(looking_up_text());
    }
}

void FundArchiveLookup::place_line()
{
    if (!line_ || !holder_)
        return;
    // The foot of what the holder shows: a list's rows, a main window's pages, else the holder.
    QRect area = holder_->rect();
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(holder_.data()))
        area = scroll->viewport()->geometry();
    else if (auto *main = qobject_cast<QMainWindow *>(holder_.data()); main && main->centralWidget())
        area = main->centralWidget()->geometry();
    const int height = line_->fontMetrics().height() + 10;
    line_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool FundArchiveLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && line_ && !line_->isHidden() && watched != line_)
        place_line();
    return QObject::eventFilter(watched, event);
}

void FundArchiveLookup::tell_failure(const QString &text, const QString &fund_code,
                                     std::function<void()> open)
{
    failed_code_ = fund_code;
    failed_open_ = std::move(open);
    show_line();
    if (!line_)
        return;
    pick().told = this;
    LoadTell tell;
    // One line: the failure's own text, and the click that looks the fund up again.
    tell.heading = text;
    tell.box_parent = holder_;
    line_load_->failed(text, tell);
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
                const QString code = p.code;
                std::function<void()> open = p.open;
                drop_pick(false);
                tell_failure(QStringLiteral("插入基金概况数据失败。"), code, std::move(open));
                return;
            }
            end_sign();
            failed_code_.clear();
            failed_open_ = nullptr;
            open_queued(stamp);
        },
        [this, stamp](const services::Failure &failure) {
            Pick &p = pick();
            if (stamp != p.stamp)
                return;
            const QString code = p.code;
            std::function<void()> open = p.open;
            drop_pick(false);
            tell_failure(failure.text, code, std::move(open));
        },
        status_text_, content_type_);
}
