#include "fund_ledger/dialogs/announced_reload.h"

#include "components/followed_funds_settle.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

const QString reloaded_clause = QStringLiteral("已重新载入, 请核对");

// A failure text without its closing full stop, so that more can follow it.
QString without_stop(QString text)
{
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002)))
        text.chop(1);
    return text;
}

} // namespace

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
    if (has_text_)
        tell_later();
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
    tell_later();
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
    const QString reason = without_stop(failure);
    if (change.contains(reloaded_clause)) {
        QString text = change;
        return text.replace(reloaded_clause,
                            QStringLiteral("重新载入失败: ") + reason + QStringLiteral(", 请稍后刷新核对"));
    }
    return without_stop(change) + QStringLiteral("; 重新载入失败: ") + reason +
           QStringLiteral(", 请稍后刷新");
}

std::shared_ptr<AnnouncedReload::Load>
AnnouncedReload::load(const std::shared_ptr<AnnouncedReload> &announced)
{
    return std::make_shared<Load>(announced);
}

AnnouncedReload::Load::Load(std::shared_ptr<AnnouncedReload> announced) : announced_(std::move(announced))
{
    if (announced_)
        ++announced_->pending_;
}

AnnouncedReload::Load::~Load()
{
    back();
}

void AnnouncedReload::Load::back()
{
    if (ended_ || !announced_)
        return;
    ended_ = true;
    announced_->load_ended();
}

bool AnnouncedReload::Load::failed(QWidget *page, const QString &text)
{
    if (!announced_)
        return false;
    if (!ended_)
        announced_->load_failed(page, text);
    back();
    return true;
}

void AnnouncedReload::load_ended()
{
    --pending_;
    if (pending_ == 0)
        tell_later();
}

void AnnouncedReload::load_failed(QWidget *page, const QString &text)
{
    if (failure_told_)
        return;
    if (told_) {
        // A later reload (the change's end after its time-out, the look after a cut): the change's
        // box has been shown, so its failure is told once on its own.
        failure_told_ = true;
        QWidget *told_on = this->page();
        tell_unknown_outcome(told_on ? told_on : page, text);
        return;
    }
    if (failure_.isEmpty()) {
        failure_ = text;
        failure_page_ = page;
    }
}

void AnnouncedReload::tell_later()
{
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [self = shared_from_this()] { self->tell_if_back(); });
}

void AnnouncedReload::tell_if_back()
{
    if (told_ || pending_ > 0)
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
            tell_unknown_outcome(page(), with_failed_reload(text_, failure_));
        return;
    }
    if (box_ && (page() || unparented_))
        box_(page(), text_);
}

QWidget *AnnouncedReload::page() const
{
    for (const QPointer<QWidget> &widget : pages_) {
        if (widget)
            return widget;
    }
    return nullptr;
}
