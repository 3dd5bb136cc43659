/*
 * Decides whether menu entries and buttons can be used while a change is unsettled, and rewords
 * change messages when the reload after them fails or is still running. A followed button is
 * updated at once and again at each pending_changed signal; both paths end in the function that
 * sets its enabled state and tip.
 */
#include "components/change_offer.h"

#include "services/change_sender.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace change_offer {

namespace {

// Found by exact match in the messages, so a different wording there takes the paths for text
// without the clause.
const QString reloaded_clause = QStringLiteral("已重新载入, 请核对");

int answer_wait = default_answer_wait_ms;

// A failure text without its closing full stop, so that more can follow it.
QString without_stop(QString text)
{
    // Strips the ASCII and the ideographic full stop, repeatedly, so "abc.." gives "abc".
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002)))
        text.chop(1);
    return text;
}

} // namespace

int answer_wait_ms()
{
    return answer_wait;
}

void set_answer_wait_ms(int wait_ms)
{
    answer_wait = wait_ms;
}

QString with_failed_reload(const QString &change, const QString &failure)
{
    const QString reason = without_stop(failure);
    if (change.contains(reloaded_clause)) {
        QString text = change;
        return text.replace(reloaded_clause,
                            QStringLiteral("重新载入失败：") + reason + QStringLiteral(", 请稍后刷新核对"));
    }
    return without_stop(change) + QStringLiteral("; 重新载入失败：") + reason +
           QStringLiteral(", 请稍后刷新");
}

QString with_reload_under_way(const QString &change)
{
    if (change.contains(reloaded_clause)) {
        QString text = change;
        return text.replace(reloaded_clause, QStringLiteral("正在重新载入, 载入后请在页面上核对"));
    }
    return change;
}

void offer(QAction *entry, bool offered, const QString &pending_tip)
{
    entry->setEnabled(offered);
    const bool tipped = !offered && !pending_tip.isEmpty();
    // With an empty tip, QAction falls back to its own text.
    entry->setToolTip(tipped ? pending_tip : QString());
    // A QMenu does not show the tips of its actions unless told to.
    if (auto *menu = qobject_cast<QMenu *>(entry->parent()); menu && tipped)
        menu->setToolTipsVisible(true);
}

QString pending_tip()
{
    return QStringLiteral("此更改已发出, 结果尚未明确; 明确之前不能再次提交");
}

QString disabled_rule()
{
    return QStringLiteral("QAbstractButton:disabled { color: #a0a0a0; }");
}

void offer(QAbstractButton *button, bool offered, const QString &tip)
{
    if (!button)
        return;
    const QString rule = disabled_rule();
    // Added once, so repeated updates do not lengthen the style sheet.
    if (!button->styleSheet().contains(rule))
        button->setStyleSheet(button->styleSheet() + rule);
    button->setEnabled(offered);
    // The tip says why only while the change waits; an offered button has none of ours.
    if (!offered && !tip.isEmpty())
        button->setToolTip(tip);
    else if (button->property("change_offer_tip").toBool())
        button->setToolTip(QString());
    // Marks the tip as set here, so that a later call clears it but leaves a tip set elsewhere.
    button->setProperty("change_offer_tip", !offered && !tip.isEmpty());
}

void follow(QAbstractButton *button, std::function<QString()> key, std::function<bool()> offered,
            const QString &tip)
{
    QPointer<QAbstractButton> guarded(button);
    auto update = [guarded, key = std::move(key), offered = std::move(offered), tip]() {
        if (!guarded)
            return;
        // The key is asked for at each update, so it may change as the selection does.
        const bool pending = PendingChanges::is_pending(key());
        // A pending change wins without asking offered(), and an empty offered counts as yes. The
        // tip is passed only for a pending change.
        offer(guarded, !pending && (!offered || offered()), pending ? tip : QString());
    };
    QObject::connect(&PendingChanges::instance(), &PendingChanges::pending_changed, button,
                     [update](const QString &) { update(); });
    update();
}

} // namespace change_offer
