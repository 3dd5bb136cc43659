#pragma once

#include <QString>

// Copies the template database `source` to `target` through a temporary file in the target's
// folder that is renamed into place, so a failed copy never leaves a half-written `target`.
// The copy is readable by its owner only. Returns false with the system's error text in `error`.
bool copy_template_database(const QString &source, const QString &target, QString *error = nullptr);
