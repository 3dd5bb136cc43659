/*
 * Keeps the tie from a load to its round in a dynamic property on the load: join() writes it, of()
 * reads it back, and the destructor takes it away. A reload click clears the boxed flag.
 */
#include "components/load_round.h"

#include <QVariant>

#include <utility>

namespace {

constexpr char round_property[] = "tamrel_load_round";

} // namespace

LoadRound::LoadRound(QObject *owner) : QObject(owner) {}

LoadRound::~LoadRound()
{
    for (const QPointer<ViewLoad> &load : std::as_const(loads_)) {
        // A load that has since joined another round keeps that round's mark.
        if (load && of(load) == this)
            load->setProperty(round_property, QVariant());
    }
}

void LoadRound::join(ViewLoad *load)
{
    if (!load || loads_.contains(load))
        return;
    loads_.append(load);
    load->setProperty(round_property, QVariant::fromValue(static_cast<QObject *>(this)));
    // The click runs the part's reload after this: its failure belongs to the new round.
    connect(load, &ViewLoad::reload_requested, this, &LoadRound::begin);
}

LoadRound *LoadRound::of(const ViewLoad *load)
{
    if (!load)
        return nullptr;
    return qobject_cast<LoadRound *>(load->property(round_property).value<QObject *>());
}

void LoadRound::begin()
{
    boxed_ = false;
}
