#pragma once

#include "services/failure.h"

class QWidget;

// The box of a change the service refused, answering the user's own step: an error box on `parent`
// with the failure's whole text. A load's failure is told by ViewLoad (components/view_load.h).
void show_failure_box(QWidget *parent, const services::Failure &failure);
