#include "components/failure_box.h"

#include "components/msg_box.h"
#include "components/view_load.h"

#include <QWidget>

void show_failure_box(QWidget *parent, const services::Failure &failure)
{
    MsgBox::error_box(parent, failure.text);
}

bool load_failure_may_box(const QWidget *page)
{
    return ViewLoad::may_box(page);
}

bool show_load_failure(QWidget *page, const QString &text, const std::function<void()> &in_place,
                       QWidget *box_parent)
{
    return ViewLoad::tell(page, text, ViewLoad::Box::error(), in_place, box_parent);
}

bool show_load_failure(QWidget *page, const services::Failure &failure, const std::function<void()> &in_place,
                       QWidget *box_parent)
{
    return ViewLoad::tell(page, failure.text, ViewLoad::Box::error(), in_place, box_parent);
}
