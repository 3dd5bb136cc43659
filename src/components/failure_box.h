#pragma once

#include "services/failure.h"

class QWidget;

// The usual box of a failed service call: an error box on `parent` with the failure's whole text.
void show_failure_box(QWidget *parent, const services::Failure &failure);
