#include "fund_ledger/ledger_pending.h"

#include "common/token_manager.h"
#include "components/change_offer.h"
#include "components/user_session.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "services/change_sender.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace {

QString key(const QVariant &user_id, LedgerPending::Kind kind, qint64 id)
{
    return PendingChanges::pending_key(user_id.toString(), QStringLiteral("ledger"),
                                       QString::number(int(kind)) + QLatin1Char('/') + QString::number(id));
}

// The mark of one change on its way. Its outcome known (every part of it: one request, or each of a
// batch and the batch itself), it ends the change and goes; when it goes with the context of the
// change's requests first (nothing of them is heard then), it ends the change too, and tells so once
// the context's owners have gone: a page being destroyed has no view left to show it on.
class Mark : public QObject
{
public:
    Mark(QVariant user_id_, LedgerPending::Kind kind_, qint64 id_, QObject *context)
        : QObject(context), user_id(std::move(user_id_)), kind(kind_), id(id_)
    {
    }
    ~Mark() override
    {
        if (!known)
            LedgerPending::end(user_id, kind, id, Qt::QueuedConnection);
    }

    // One more part whose outcome the change waits for; the function returned ends it (once).
    std::function<void()> part()
    {
        ++open;
        auto ended = std::make_shared<bool>(false);
        return [self = QPointer<Mark>(this), ended] {
            if (std::exchange(*ended, true) || !self)
                return;
            if (--self->open == 0)
                self->end_known();
        };
    }

    // A part whose outcome was unknown at once waits for its reloads: the mark stays with the
    // session meanwhile (the requests' context may go first), and a log out ends it.
    void outlive_requests() { setParent(UserSession::context()); }

    void end_known()
    {
        known = true;
        LedgerPending::end(user_id, kind, id);
        delete this;
    }

    const QVariant user_id;
    const LedgerPending::Kind kind;
    const qint64 id;
    int open = 0;
    bool known = false;
};

// `handlers` that run `known` (one part's end) before their own step, so what the step shows
// offers the item again: at once, except for an outcome unknown at once, which ends once
// `reloads` are back.
services::ChangeHandlers ending(services::ChangeHandlers handlers, const QPointer<Mark> &mark,
                                const std::function<void()> &known,
                                const std::shared_ptr<AnnouncedReload> &reloads)
{
    if (handlers.done)
        handlers.done = [known, done = std::move(handlers.done)](const services::Changed &changed) {
            known();
            done(changed);
        };
    else
        handlers.done = [known](const services::Changed &) { known(); };
    handlers.failed = [known, failed = std::move(handlers.failed)](const services::Failure &failure) {
        known();
        if (failed)
            failed(failure);
    };
    // Still heard after the time-out: pending until the request ends (late). Unknown at once (a
    // cut): pending until the reload that follows shows what the service holds.
    handlers.unknown = [known, mark, reloads,
                        unknown = std::move(handlers.unknown)](const services::Unknown &told) {
        if (!told.still_open) {
            if (reloads && mark) {
                mark->outlive_requests();
                reloads->when_reloaded(known);
            } else {
                known();
            }
        }
        if (unknown)
            unknown(told);
    };
    handlers.late = [known, late = std::move(handlers.late)] {
        known();
        if (late)
            late();
    };
    return handlers;
}

} // namespace

LedgerPending &LedgerPending::instance()
{
    static LedgerPending *set = new LedgerPending;
    return *set;
}

std::optional<LedgerPending::Change> LedgerPending::pending(Kind kind, qint64 id)
{
    // Held in the program's one set with the change + 1 (0 is none).
    const int value = PendingChanges::value(key(TokenManager::instance().user_id(), kind, id));
    if (value == 0)
        return std::nullopt;
    return Change(value - 1);
}

bool LedgerPending::begin(const QVariant &user_id, Kind kind, qint64 id, Change change)
{
    LedgerPending &set = instance();
    if (!PendingChanges::hold(key(user_id, kind, id), int(change) + 1))
        return false;
    emit set.pending_changed(kind, id);
    return true;
}

void LedgerPending::end(const QVariant &user_id, Kind kind, qint64 id, Qt::ConnectionType told)
{
    LedgerPending &set = instance();
    const QString item = key(user_id, kind, id);
    if (!PendingChanges::is_pending(item))
        return;
    PendingChanges::release(item, told);
    if (told == Qt::QueuedConnection)
        QMetaObject::invokeMethod(
            &set, [&set, kind, id] { emit set.pending_changed(kind, id); }, Qt::QueuedConnection);
    else
        emit set.pending_changed(kind, id);
}

LedgerPending::Batch LedgerPending::begin_batch(Kind kind, qint64 id, Change change, QObject *context)
{
    Batch batch;
    const QVariant user_id = TokenManager::instance().user_id();
    if (!begin(user_id, kind, id, change))
        return batch;
    auto *mark = new Mark(user_id, kind, id, context);
    batch.mark_ = mark;
    batch.own_ = mark->part();
    return batch;
}

services::ChangeHandlers LedgerPending::Batch::share(services::ChangeHandlers handlers,
                                                     const std::shared_ptr<AnnouncedReload> &reloads) const
{
    if (!mark_)
        return handlers;
    const QPointer<Mark> mark(static_cast<Mark *>(mark_.data()));
    return ending(std::move(handlers), mark, mark->part(), reloads);
}

void LedgerPending::Batch::close() const
{
    if (own_)
        own_();
}

std::optional<services::ChangeHandlers> LedgerPending::hold(Kind kind, qint64 id, Change change,
                                                            QObject *context,
                                                            services::ChangeHandlers handlers,
                                                            std::shared_ptr<AnnouncedReload> reloads)
{
    const Batch batch = begin_batch(kind, id, change, context);
    if (!batch)
        return std::nullopt;
    services::ChangeHandlers held = batch.share(std::move(handlers), reloads);
    batch.close();
    return held;
}

QString LedgerPending::pending_text(Change change)
{
    switch (change) {
    case Change::Delete:
        return QStringLiteral("正在删除…");
    case Change::Add:
        return QStringLiteral("正在添加…");
    case Change::Edit:
        break;
    }
    return QStringLiteral("正在修改…");
}

QString LedgerPending::action_text(Kind kind, std::optional<qint64> id, Change change, const QString &text)
{
    // An add's entry keeps its own text ("添加基金", "赎回", "新建", ...): its tip says why it waits.
    const std::optional<Change> on_its_way = id ? pending(kind, *id) : std::nullopt;
    return on_its_way == change && change != Change::Add ? pending_text(change) : text;
}

void LedgerPending::offer(QAction *action, Kind kind, std::optional<qint64> id, Change change,
                          const QString &text, bool enabled)
{
    action->setText(action_text(kind, id, change, text));
    const bool pending = id && is_pending(kind, *id);
    action->setEnabled(enabled && !pending);
    // While the change waits its entry says why in its tip, as a button does; its menu shows it.
    action->setToolTip(pending ? change_offer::pending_tip() : QString());
    if (auto *menu = qobject_cast<QMenu *>(action->parent()); menu && pending)
        menu->setToolTipsVisible(true);
}

void LedgerPending::offer(QAbstractButton *button, Kind kind, std::optional<qint64> id, Change change,
                          const QString &text, bool enabled)
{
    button->setText(action_text(kind, id, change, text));
    // Not offered while a change of the item is on its way, and it looks so (change_offer).
    const bool pending = id && is_pending(kind, *id);
    change_offer::offer(button, enabled && !pending, pending ? change_offer::pending_tip() : QString());
}

void LedgerPending::follow(QAbstractButton *button, Kind kind, qint64 id, Change change, const QString &text)
{
    QPointer<QAbstractButton> guarded(button);
    const auto update = [guarded, kind, id, change, text] {
        if (guarded)
            offer(guarded, kind, id, change, text);
    };
    connect(&instance(), &LedgerPending::pending_changed, button, [update, kind](Kind changed) {
        if (changed == kind)
            update();
    });
    update();
}
