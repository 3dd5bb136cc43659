/*
 * Passes only the failure's text on to MsgBox's error box.
 */
#include "components/failure_box.h"

#include "components/msg_box.h"

#include <QWidget>

void show_failure_box(QWidget *parent, const services::Failure &failure)
{
    MsgBox::error_box(parent, failure.text);
}
