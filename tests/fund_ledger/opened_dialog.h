#pragma once

// Dialogs as their openers run them (modally, with exec()): acting on the dialog once it is the
// active modal window, the holdings page that opens the entry dialogs, and the ways a user closes
// a dialog.

#include "ledger_test_env.h"

#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_view_format.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

// Runs `act` on the dialog of type D once it is the active modal window (its opener runs it with
// exec()); gives up after five seconds. `done` tells whether it ran.
template <typename D> void when_modal(std::function<void(D *)> act, bool *done = nullptr)
{
    auto *timer = new QTimer;
    auto *left = new int(500);
    QObject::connect(timer, &QTimer::timeout, [timer, left, act, done] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        delete left;
        if (dialog) {
            if (done)
                *done = true;
            act(dialog);
        }
    });
    timer->start(10);
}

// Chooses `entry` in the popup menu that opens next (within a second); a menu without it is closed.
// `enabled`, when given, receives the texts of the menu's enabled entries.
inline void choose_in_next_menu(const QString &entry, QStringList *enabled = nullptr)
{
    auto *timer = new QTimer;
    auto *left = new int(100);
    QObject::connect(timer, &QTimer::timeout, [timer, left, entry, enabled] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && --*left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        delete left;
        if (!menu)
            return;
        if (enabled) {
            for (const QAction *action : menu->actions())
                if (!action->isSeparator() && action->isEnabled())
                    *enabled << action->text();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start(10);
}

// Ends `dialog` (rejected) when it is still open `ms` from now, so that a test whose dialog does not
// close as it should fails instead of waiting for ever.
inline void end_later(QDialog *dialog, int ms = 3000)
{
    QTimer::singleShot(ms, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// Closes `dialog` as a user does: "取消" clicks its Cancel button, "Esc" presses Escape, "关闭"
// uses the window's close button.
inline void close_as_user(QDialog *dialog, const QString &how)
{
    if (how == QStringLiteral("Esc")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (how == QStringLiteral("关闭")) {
        dialog->close();
    } else {
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (button->text() == how && button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Opens a dialog D with `opener_button` (its opener runs it with exec()), fills it with `fill`,
// which gives the button that sends, sends, and closes it as `how` (close_as_user) while the
// change is in flight. True when the dialog was shown, its OK was locked by the change, it
// closed at once, and it is gone (the opener's exec() has returned and deleted it when this does):
// whatever box tells the change from now on belongs to a window beneath it.
template <typename D>
bool send_then_close(QAbstractButton *opener_button, std::function<QAbstractButton *(D *)> fill,
                     const QString &how)
{
    bool shown = false;
    bool locked = false;
    bool closed = false;
    QPointer<D> opened;
    when_modal<D>(
        [&](D *dialog) {
            opened = dialog;
            QAbstractButton *ok = fill(dialog);
            QTest::mouseClick(ok, Qt::LeftButton);
            locked = !ok->isEnabled();
            close_as_user(dialog, how);
            closed = !dialog->isVisible();
            end_later(dialog);
        },
        &shown);
    QTest::mouseClick(opener_button, Qt::LeftButton);
    return shown && locked && closed && !opened;
}

// The requests that loaded the holdings of the environment's ledger.
inline int holdings_loads(LedgerTestEnv &env)
{
    int count = 0;
    for (const ServiceRequest &request :
         env.service->requests_to(QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)))
        count += request.method == "GET" ? 1 : 0;
    return count;
}

// The holdings page of the environment's ledger, shown, once it lists `rows` holdings (null when it
// does not within five seconds).
inline std::unique_ptr<HoldingDetailWidget> holdings_page(LedgerTestEnv &env, int rows)
{
    auto page = std::make_unique<HoldingDetailWidget>();
    page->resize(1400, 700);
    page->show();
    page->set_ledger_id(env.ledger_id);
    page->refresh();
    if (!QTest::qWaitFor([&] { return page->holding_tree->topLevelItemCount() == rows; }, 5000))
        return nullptr;
    return page;
}

// The row of the holdings page that holds `code`; null without it.
inline QTreeWidgetItem *holding_row(const HoldingDetailWidget &page, const QString &code)
{
    QTreeWidget *tree = page.holding_tree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const std::optional<services::LedgerHolding> holding =
            ledger_view::row_holding(tree->topLevelItem(i));
        if (holding && holding->fund_code == code)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// The shares of the holding of `code` as the page shows them; -1 without such a row.
inline double shares_on_page(const HoldingDetailWidget &page, const QString &code)
{
    const std::optional<services::LedgerHolding> holding = ledger_view::row_holding(holding_row(page, code));
    return holding && holding->total_shares.number ? *holding->total_shares.number : -1.0;
}
