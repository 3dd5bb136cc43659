#include "fund_ledger/dialogs/announced_reload.h"

#include "components/box_place.h"
#include "components/change_offer.h"
#include "components/followed_funds_settle.h"
#include "components/msg_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <utility>

void AnnouncedReload::run(const std::shared_ptr<AnnouncedReload> &announced, const Reload &reload)
{
    if (reload)
        reload(announced);
    if (announced)
        announced->reload_ran();
}

void AnnouncedReload::reload_ran()
{
    ran_ = true;
    if (pending_ == 0)
        run_when_reloaded();
    if (has_text_)
        tell_later();
}

std::shared_ptr<AnnouncedReload> AnnouncedReload::unasked()
{
    auto announced = std::make_shared<AnnouncedReload>();
    // As if its box had been shown: a failure of its loads goes to their page only.
    announced->told_ = true;
    announced->failure_told_ = true;
    return announced;
}

int AnnouncedReload::answer_wait_ms()
{
    return change_offer::answer_wait_ms();
}

void AnnouncedReload::set_answer_wait_ms(int wait_ms)
{
    change_offer::set_answer_wait_ms(wait_ms);
}

AnnouncedReload::Reload AnnouncedReload::plain(std::function<void()> reload)
{
    if (!reload)
        return {};
    return [reload = std::move(reload)](const std::shared_ptr<AnnouncedReload> &) { reload(); };
}

void AnnouncedReload::tell_change(QWidget *page, const QString &text, Box box)
{
    if (told_)
        return;
    has_text_ = true;
    text_ = text;
    box_ = std::move(box);
    pages_.clear();
    for (QWidget *widget = page; widget; widget = widget->parentWidget())
        pages_.append(widget);
    unparented_ = page == nullptr;
    start_waiting();
    tell_later();
}

void AnnouncedReload::start_waiting()
{
    if (waiting_)
        return;
    waiting_ = true;
    QTimer::singleShot(change_offer::answer_wait_ms(), QCoreApplication::instance(),
                       [self = shared_from_this()] {
                           self->waited_ = true;
                           self->tell_if_due();
                       });
}

void AnnouncedReload::when_back(std::function<void(bool failed)> step)
{
    when_back_.append(std::move(step));
    if (pending_ == 0)
        run_when_back();
}

void AnnouncedReload::run_when_back()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [self = shared_from_this()] {
        if (self->pending_ > 0)
            return;
        const QList<std::function<void(bool)>> steps = std::exchange(self->when_back_, {});
        const bool failed = std::exchange(self->failed_meanwhile_, false);
        for (const std::function<void(bool)> &step : steps)
            step(failed);
    });
}

void AnnouncedReload::when_reloaded(std::function<void()> step)
{
    when_reloaded_.append(std::move(step));
}

void AnnouncedReload::run_when_reloaded()
{
    if (when_reloaded_.isEmpty())
        return;
    for (std::function<void()> &step : std::exchange(when_reloaded_, {})) {
        if (QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(step));
    }
}

AnnouncedReload::~AnnouncedReload()
{
    // No reload of the change is left to wait for.
    run_when_reloaded();
}

void AnnouncedReload::hold()
{
    held_ = true;
}

void AnnouncedReload::release()
{
    if (!held_)
        return;
    held_ = false;
    if (has_text_)
        tell_later();
}

AnnouncedReload::Box AnnouncedReload::unknown_box()
{
    return [](QWidget *page, const QString &text) { tell_unknown_outcome(page, text); };
}

QString AnnouncedReload::stored_text()
{
    return QStringLiteral("已保存");
}

QString AnnouncedReload::with_failed_reload(const QString &change, const QString &failure)
{
    return change_offer::with_failed_reload(change, failure);
}

QString AnnouncedReload::with_reload_under_way(const QString &change)
{
    return change_offer::with_reload_under_way(change);
}

std::shared_ptr<AnnouncedReload::Load>
AnnouncedReload::load(const std::shared_ptr<AnnouncedReload> &announced)
{
    return std::make_shared<Load>(announced);
}

AnnouncedReload::Load::Load(std::shared_ptr<AnnouncedReload> announced,
                            QList<std::shared_ptr<AnnouncedReload>> replaced)
{
    if (announced)
        announced_.append(std::move(announced));
    for (std::shared_ptr<AnnouncedReload> &other : replaced) {
        if (other && !announced_.contains(other))
            announced_.append(std::move(other));
    }
    for (const std::shared_ptr<AnnouncedReload> &each : std::as_const(announced_))
        ++each->pending_;
}

AnnouncedReload::Load::~Load()
{
    back();
}

std::shared_ptr<AnnouncedReload> AnnouncedReload::Load::announced() const
{
    return announced_.isEmpty() ? nullptr : announced_.first();
}

void AnnouncedReload::Load::back()
{
    if (ended_ || announced_.isEmpty())
        return;
    ended_ = true;
    for (const std::shared_ptr<AnnouncedReload> &each : std::as_const(announced_))
        each->load_ended();
}

bool AnnouncedReload::Load::failed(QWidget *page, const QString &text)
{
    if (announced_.isEmpty())
        return false;
    if (!ended_) {
        for (const std::shared_ptr<AnnouncedReload> &each : std::as_const(announced_))
            each->load_failed(page, text);
    }
    back();
    return true;
}

std::shared_ptr<AnnouncedReload::Load>
AnnouncedReload::LoadSlot::next(const std::shared_ptr<AnnouncedReload> &announced)
{
    QList<std::shared_ptr<AnnouncedReload>> replaced;
    if (const std::shared_ptr<Load> previous = current_.lock(); previous && !previous->ended_)
        replaced = previous->announced_;
    auto load = std::make_shared<Load>(announced, std::move(replaced));
    current_ = load;
    return load;
}

void AnnouncedReload::load_ended()
{
    --pending_;
    if (pending_ == 0) {
        tell_later();
        if (!when_back_.isEmpty())
            run_when_back();
        run_when_reloaded();
    }
}

void AnnouncedReload::load_failed(QWidget *page, const QString &text)
{
    failed_meanwhile_ = true;
    // Once the change's box was shown (a reload still under way then, the change's end after its
    // time-out, the look after a cut), the page that failed to reload says so itself.
    if (failure_told_ || told_)
        return;
    if (failure_.isEmpty()) {
        failure_ = text;
        failure_page_ = page;
    }
}

void AnnouncedReload::tell_later()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [self = shared_from_this()] { self->tell_if_due(); });
}

void AnnouncedReload::tell_if_due()
{
    if (told_ || (pending_ > 0 && !(has_text_ && waited_)))
        return;
    // The dialog closing on the change has not returned to its opener, whose reload is to come.
    if (held_ && !ran_)
        return;
    if (!has_text_) {
        // A reload that no change's box announces (none should be): its failure still shows.
        if (!failure_.isEmpty() && !failure_told_) {
            failure_told_ = true;
            told_ = true;
            tell_unknown_outcome(failure_page_, failure_);
        }
        return;
    }
    told_ = true;
    if (!failure_.isEmpty()) {
        failure_told_ = true;
        if (page() || unparented_)
            show_box([text = with_failed_reload(text_, failure_)](QWidget *owner) {
                tell_unknown_outcome(owner, text);
            });
        return;
    }
    if (!page() && !unparented_)
        return;
    if (pending_ > 0) {
        // Its answer has come and the reload is still under way: the change is told now, the
        // reload's end shows on the page.
        const QString text = with_reload_under_way(text_);
        const bool stored = text_ == stored_text();
        show_box([box = box_, text, stored](QWidget *owner) {
            if (box)
                box(owner, text);
            else if (stored)
                // A success, in words that stay true while the box is up: the page shows its reload.
                MsgBox::information_box(owner, text);
            else
                tell_unknown_outcome(owner, text);
        });
        return;
    }
    if (box_)
        show_box([box = box_, text = text_](QWidget *owner) { box(owner, text); });
}

void AnnouncedReload::show_box(std::function<void(QWidget *owner)> show)
{
    // The box comes over what the user looks at: the page, or a window of the program opened over
    // it since (the "资产详情" of a holding), never beneath that; over a window away, once it is back.
    BoxPlace::show(page(), BoxPlace::Kind::Outcome, std::move(show));
}

QWidget *AnnouncedReload::page() const
{
    for (const QPointer<QWidget> &widget : pages_) {
        if (widget)
            return widget;
    }
    return nullptr;
}
