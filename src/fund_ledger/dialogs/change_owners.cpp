/*
 * Keeps a chain of widgets, nearest opener first, any of which may be destroyed while it is held,
 * and finds the nearest or farthest one still there by walking the list from its front or its
 * back.
 */
#include "fund_ledger/dialogs/change_owners.h"

ChangeOwners::ChangeOwners(QWidget *widget, AnnouncedReload::Reload reload)
{
    // The flag keeps a null opener, which counts as alive for good, apart from a widget whose
    // QPointer was cleared later.
    links_.append(Link{widget, widget != nullptr, std::move(reload)});
}

ChangeOwners ChangeOwners::under(QWidget *opener, AnnouncedReload::Reload reload) const
{
    ChangeOwners owners(opener, std::move(reload));
    owners.links_.append(links_);
    return owners;
}

const ChangeOwners::Link *ChangeOwners::nearest_link() const
{
    for (const Link &link : links_) {
        if (link.alive())
            return &link;
    }
    return nullptr;
}

QWidget *ChangeOwners::nearest() const
{
    const Link *link = nearest_link();
    return link ? link->widget.data() : nullptr;
}

AnnouncedReload::Reload ChangeOwners::nearest_reload() const
{
    const Link *link = nearest_link();
    return link ? link->reload : AnnouncedReload::Reload();
}

QWidget *ChangeOwners::page() const
{
    for (auto link = links_.crbegin(); link != links_.crend(); ++link) {
        if (link->is_widget && link->widget)
            return link->widget;
    }
    return nullptr;
}
