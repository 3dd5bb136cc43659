#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

// Who hears of a change once the dialog that sent it has closed: the dialog's opener and the
// openers below it, nearest first, down to the page the change is made on (the holdings page, the
// ledger page, the transactions page), each with its reload. The nearest one that still lives
// reloads and shows the change's boxes; the page owns the change's watch, so a change outlives
// every dialog that led to it (管理分组 -> 新增组合, 组合详情 -> 添加资产) and ends with the page.
class ChangeOwners
{
public:
    ChangeOwners() = default;
    // One owner: `widget` (null: an opener that is no widget, always there) and its reload.
    ChangeOwners(QWidget *widget, std::function<void()> reload);

    // `opener` and its reload in front of these owners.
    ChangeOwners under(QWidget *opener, std::function<void()> reload) const;

    bool isEmpty() const { return links_.isEmpty(); }
    // The nearest owner that lives; null when none does (or it is no widget).
    QWidget *nearest() const;
    // The reload of the nearest owner that lives (empty when it has none, or none lives).
    std::function<void()> nearest_reload() const;
    // The farthest owner that lives (the page while it does): the parent of the change's watch.
    QWidget *page() const;

private:
    struct Link
    {
        QPointer<QWidget> widget;
        bool is_widget = false;
        std::function<void()> reload;

        bool alive() const { return !is_widget || widget; }
    };
    const Link *nearest_link() const;

    QList<Link> links_;
};
