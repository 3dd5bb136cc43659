#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace fund_data {

// The entry of a name in a chooser list: the capital initial of its reading, "-" and the name.
QString initials_entry(const QString &name);

// Replaces the entries of `combo` by `all_entry`, then one entry per non-empty name (initials_entry)
// sorted by code point, each keeping its raw name as item data; signals are held off, so filling
// runs no handler. The combo then stands on `all_entry`.
void fill_initials_combo(QComboBox *combo, const QString &all_entry, const QStringList &names);

// The raw name of the combo's current entry; empty for the all entry (or an entry without a name).
QString chosen_name(const QComboBox *combo);

} // namespace fund_data
