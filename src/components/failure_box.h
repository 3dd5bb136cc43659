#pragma once

#include "services/failure.h"

#include <QString>
#include <functional>

class QWidget;

// The usual box of a failed service call: an error box on `parent` with the failure's whole text.
void show_failure_box(QWidget *parent, const services::Failure &failure);

// Forwards to ViewLoad (components/view_load.h), kept while the last pages move to it: the rule of a
// load's failure is ViewLoad::may_box(); show_load_failure() is ViewLoad::tell() with an error box.
bool load_failure_may_box(const QWidget *page);
bool show_load_failure(QWidget *page, const QString &text, const std::function<void()> &in_place,
                       QWidget *box_parent = nullptr);
bool show_load_failure(QWidget *page, const services::Failure &failure, const std::function<void()> &in_place,
                       QWidget *box_parent = nullptr);
