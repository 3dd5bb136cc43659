#pragma once

#include "components/view_load.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One failure, one box, for a view whose figures come from several sources, each part with its own
// ViewLoad. A round is what one step of the user asked for: a visit of the view, 刷新, a click on a
// failure in place (of any of its parts) or a choice that loads again. Of the failures of a round,
// the first that comes as a box (ViewLoad's rule) is the round's box; every later one is told in
// place and on the status line only, so sources that fail together bring one box. ViewLoad::failed()
// keeps the rule for every load that joined a round.
class LoadRound : public QObject
{
    Q_OBJECT

public:
    explicit LoadRound(QObject *owner);
    ~LoadRound() override;

    // `load` is a part of the view: its failures count in the round, and a click on its failure in
    // place begins a new round.
    void join(ViewLoad *load);
    // The round `load` joined (null: none).
    static LoadRound *of(const ViewLoad *load);

    // A new round begins: its first failure may come as a box again.
    void begin();
    // Whether the round has had its box.
    bool boxed() const { return boxed_; }

    // The round's box has come (ViewLoad::failed() says so once it has shown it).
    void mark_boxed() { boxed_ = true; }

private:
    QList<QPointer<ViewLoad>> loads_;
    bool boxed_ = false;
};
