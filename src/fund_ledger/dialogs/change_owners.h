#pragma once

#include "fund_ledger/dialogs/announced_reload.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

// Who hears of a change once the dialog that sent it has closed: the dialog's opener and the
// openers below it, nearest first, down to the page the change is made on (the holdings page, the
// ledger page, the transactions page), each with its reload. The nearest one that still lives
// reloads and shows the change's boxes; the page owns the change's watch, so a change outlives
// every dialog that led to it (管理分组 -> 新增组合, 组合详情 -> 添加资产); once they have all gone it is
// told where the user is (ledger_change_outcome).
// A reload gets the change's AnnouncedReload; the page's reload is its reload after a change, which
// tells the other pages of the ledger too (a reload of its own view alone would leave them old).
class ChangeOwners
{
public:
    ChangeOwners() = default;
    // One owner: `widget` (null: an opener that is no widget, always there) and its reload.
    ChangeOwners(QWidget *widget, AnnouncedReload::Reload reload);

    // `opener` and its reload in front of these owners.
    ChangeOwners under(QWidget *opener, AnnouncedReload::Reload reload) const;

    bool isEmpty() const { return links_.isEmpty(); }
    // Whether one of the owners still lives (an opener that is no widget always does).
    bool alive() const { return nearest_link() != nullptr; }
    // The nearest owner that lives; null when none does (or it is no widget).
    QWidget *nearest() const;
    // The reload of the nearest owner that lives (empty when it has none, or none lives).
    AnnouncedReload::Reload nearest_reload() const;
    // The farthest owner that lives (the page while it does): the parent of the change's watch.
    QWidget *page() const;

private:
    struct Link
    {
        QPointer<QWidget> widget;
        bool is_widget = false;
        AnnouncedReload::Reload reload;

        bool alive() const { return !is_widget || widget; }
    };
    const Link *nearest_link() const;

    QList<Link> links_;
};
