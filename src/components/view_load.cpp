#include "components/view_load.h"

#include "components/basic_widget.h"
#include "components/box_place.h"
#include "components/load_round.h"
#include "components/msg_box.h"
#include "components/view_notice.h"
#include "services/transfer_reason.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

constexpr const char object_name[] = "view_load";

// Says `text` on the status line of `page`, for `view` (a load's view: its text stands until a newer
// load of that view starts; null: the page's own text).
void say_status(QWidget *page, const QString &text, const void *view = nullptr)
{
    if (text.isEmpty())
        return;
    if (BasicWidget *basic = BasicWidget::of(page))
        basic->say_status(text, view);
}

} // namespace

ViewLoad::ViewLoad(QWidget *view, QWidget *page) : QObject(view), view_(view)
{
    setObjectName(QLatin1String(object_name));
    if (!page)
        page = BasicWidget::of(view);
    page_ = page ? page : view;
    sign_timer_ = new QTimer(this);
    sign_timer_->setSingleShot(true);
    sign_timer_->setInterval(sign_delay_ms);
    connect(sign_timer_, &QTimer::timeout, this, &ViewLoad::show_sign);
    view->installEventFilter(this);
}

ViewLoad *ViewLoad::of(QWidget *view, QWidget *page)
{
    if (ViewLoad *load = on(view))
        return load;
    return new ViewLoad(view, page);
}

ViewLoad *ViewLoad::on(const QWidget *view)
{
    if (!view)
        return nullptr;
    return view->findChild<ViewLoad *>(QLatin1String(object_name), Qt::FindDirectChildrenOnly);
}

void ViewLoad::set_reload(std::function<void()> reload)
{
    reload_ = std::move(reload);
}

void ViewLoad::set_one_line(bool one_line)
{
    notice()->set_one_line(one_line);
}

ViewNotice *ViewLoad::notice()
{
    if (!notice_) {
        notice_ = ViewNotice::of(view_);
        connect(notice_, &ViewNotice::reload_requested, this, [this]() {
            // The way back: the page loads again with the selection it holds.
            const std::function<void()> reload = reload_;
            emit reload_requested();
            if (reload)
                reload();
        });
    }
    return notice_;
}

void ViewLoad::start(const QString &status)
{
    if (state_ == State::Failed || state_ == State::Empty)
        has_figures_ = false;
    if (state_ != State::Outdated)
        state_ = State::Loading;
    // What the view's previous load said (its failure) is no longer current.
    if (BasicWidget *basic = BasicWidget::of(page_))
        basic->withdraw_status(this);
    say_status(page_, status);
    if (!has_figures_ || state_ == State::Outdated) {
        // Nothing current to keep readable: the view says at once that its figures are on their way.
        sign_timer_->stop();
        show_sign();
    } else if (!sign_shown() && !sign_timer_->isActive()) {
        sign_timer_->start();
    }
}

void ViewLoad::follow(QNetworkReply *reply, const QString &status)
{
    start(status);
    if (!reply || reply->isFinished())
        return;
    followed_ = reply;
    if (BasicWidget *basic = BasicWidget::of(page_))
        watch(basic, reply, {},
              [self = QPointer<ViewLoad>(this), reply]() { return self && self->followed_ == reply; });
    // Connected after the call's own handlers: the sign goes once the reply has been handled.
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        if (followed_ != reply)
            return;
        followed_ = nullptr;
        if (state_ == State::Loading || state_ == State::Outdated)
            hide_sign();
    });
}

void ViewLoad::done()
{
    state_ = State::Idle;
    has_figures_ = true;
    hide_sign();
}

bool ViewLoad::failed(const QString &text, const Tell &tell)
{
    const bool had_figures = has_figures_ && state_ != State::Outdated;
    state_ = State::Failed;
    has_figures_ = false;
    sign_timer_->stop();
    if (badge_)
        badge_->hide();
    ViewNotice *in_place = notice();
    const QString heading =
        !tell.heading.isEmpty() ? tell.heading : (had_figures ? reload_failed_text() : load_failed_text());
    // The click line shows only where a reload listens.
    const bool reloads = reload_ || isSignalConnected(QMetaMethod::fromSignal(&ViewLoad::reload_requested));
    in_place->show_failed(heading, text, reloads);
    if (tell.told)
        return false;
    // A view of several sources (a LoadRound) has one box a round: once it has come, the later
    // failures of the round are told in place and on the status line.
    LoadRound *round = LoadRound::of(this);
    if (tell.may_raise_box && !(round && round->boxed()) &&
        BoxPlace::show(page_.data(), BoxPlace::Kind::Load, [&](QWidget *page) {
            MsgBox::show_box(tell.box_parent ? tell.box_parent : page, tell.box.icon, tell.box.title, text);
        })) {
        if (round)
            round->mark_boxed();
        return true;
    }
    // The failure stands for this view's load on the status line until its next load starts.
    say_status(page_, tell.status.isEmpty() ? text : tell.status, this);
    return false;
}

bool ViewLoad::failed(const services::Failure &failure, const Tell &tell)
{
    return failed(failure.text, tell);
}

bool ViewLoad::empty(const QString &text, const Box &box)
{
    state_ = State::Empty;
    has_figures_ = false;
    hide_sign();
    if (text.isEmpty())
        return false;
    return tell(page_, text, box);
}

void ViewLoad::outdated()
{
    state_ = State::Outdated;
    sign_timer_->stop();
    if (badge_)
        badge_->hide();
    notice()->show_outdated();
}

bool ViewLoad::sign_shown() const
{
    if (badge_ && !badge_->isHidden())
        return true;
    return notice_ && !notice_->isHidden() &&
           (notice_->state() == ViewNotice::State::Loading ||
            notice_->state() == ViewNotice::State::Outdated);
}

void ViewLoad::show_sign()
{
    if (!view_ || (state_ != State::Loading && state_ != State::Outdated))
        return;
    if (state_ == State::Outdated) {
        notice()->show_outdated();
    } else if (!has_figures_) {
        if (badge_)
            badge_->hide();
        notice()->show_loading();
    } else {
        if (notice_)
            notice_->clear();
        if (!badge_) {
            badge_ = new QLabel(loading_text(), view_);
            badge_->setObjectName(QStringLiteral("loading_badge"));
            badge_->setAlignment(Qt::AlignCenter);
            badge_->setStyleSheet(
                QStringLiteral("QLabel { color: #c0c0c0; background: rgba(0, 0, 0, 160);"
                               " padding: 6px 14px; border-radius: 4px; font-size: 14px; }"));
            badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        place_badge();
        badge_->show();
        badge_->raise();
    }
}

void ViewLoad::hide_sign()
{
    sign_timer_->stop();
    if (badge_)
        badge_->hide();
    if (notice_ && state_ != State::Failed)
        notice_->clear();
}

void ViewLoad::place_badge()
{
    if (!badge_ || !view_)
        return;
    badge_->adjustSize();
    const QSize size = badge_->size();
    badge_->move((view_->width() - size.width()) / 2, (view_->height() - size.height()) / 2);
}

bool ViewLoad::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        place_badge();
    return QObject::eventFilter(watched, event);
}

bool ViewLoad::tell(QWidget *page, const QString &text, const Box &box, const std::function<void()> &in_place,
                    QWidget *box_parent, const QString &status)
{
    if (BoxPlace::show(page, BoxPlace::Kind::Load, [&](QWidget *owner) {
            MsgBox::show_box(box_parent ? box_parent : owner, box.icon, box.title, text);
        }))
        return true;
    if (in_place)
        in_place();
    say_status(page, status.isEmpty() ? text : status);
    return false;
}

void ViewLoad::status_started(BasicWidget *page, const QString &start_text)
{
    if (page && !start_text.isEmpty())
        emit page->status_bar_text_changed(start_text);
}

void ViewLoad::watch(BasicWidget *page, QNetworkReply *reply, const QString &failed_text,
                     std::function<bool()> current)
{
    if (!page || !reply)
        return;
    auto still_current = std::make_shared<std::function<bool()>>(std::move(current));
    // The progress goes as the error is known, before the reply's finished() handlers (a box of the
    // page) run; the status line says what failed once they have (after the page's own texts).
    QObject::connect(reply, &QNetworkReply::errorOccurred, page,
                     [page, still_current](QNetworkReply::NetworkError) {
                         if (*still_current && !(*still_current)())
                             return;
                         emit page->status_bar_progress_finished();
                     });
    if (failed_text.isEmpty())
        return;
    QObject::connect(reply, &QNetworkReply::finished, page, [page, reply, failed_text, still_current]() {
        if (reply->error() == QNetworkReply::NoError || (*still_current && !(*still_current)()))
            return;
        emit page->status_bar_text_changed(failed_status(failed_text, services::transfer_reason(reply)));
    });
}

QString ViewLoad::failed_status(const QString &failed_text, const QString &reason)
{
    if (reason.isEmpty())
        return failed_text;
    QString text = failed_text;
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text + QStringLiteral(": ") + reason;
}

QString ViewLoad::loading_text()
{
    return QStringLiteral("载入中…");
}

QString ViewLoad::load_failed_text()
{
    return QStringLiteral("载入失败, 请刷新");
}

QString ViewLoad::reload_failed_text()
{
    return QStringLiteral("重新载入失败, 请刷新");
}
