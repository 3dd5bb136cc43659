#pragma once

#include <QStringList>

// The labels of a bar category axis for bars named `names`, one per bar and in order. The axis
// keeps only distinct, non-empty labels and drops the others, which would move every later bar
// onto the next bar's name; so each name is escaped for the axis's rich text and a name met before
// (an A and an H share of one company), or an empty one, gets trailing zero-width spaces until it
// differs from every label before it. The labels read as the names do.
QStringList bar_category_labels(const QStringList &names);
