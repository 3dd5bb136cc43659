/*
 * Builds chooser lists whose entries begin with a capital initial, and reads the choice back. The
 * shown text carries the initial, so the raw name travels beside it as item data, and chosen_name
 * returns that.
 */
#include "fund_data/initials_combo.h"

#include "common/utils.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace fund_data {

QString initials_entry(const QString &name)
{
    const QString initials = Utils::get_initials(name);
    // The first code point of the initials (a character outside the BMP takes two units).
    QString initial = initials.left(initials.size() > 1 && initials.at(0).isHighSurrogate() ? 2 : 1);
    // Without initials the name's own first code point stands in, so the entry does not begin with
    // a bare "-".
    if (initial.isEmpty())
        initial = name.left(name.size() > 1 && name.at(0).isHighSurrogate() ? 2 : 1);
    return initial.toUpper() + QLatin1Char('-') + name;
}

void fill_initials_combo(QComboBox *combo, const QString &all_entry, const QStringList &names)
{
    struct Entry
    {
        // Code points, because comparing UTF-16 units would sort characters outside the BMP before
        // U+E000 to U+FFFF.
        QList<uint> key;
        QString text;
        QString name;
    };
    QList<Entry> entries;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const QString text = initials_entry(name);
        entries.append({text.toUcs4(), text, name});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key < b.key; });
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(all_entry);
    for (const Entry &entry : entries)
        combo->addItem(entry.text, entry.name);
    combo->setCurrentIndex(0);
}

QString chosen_name(const QComboBox *combo)
{
    // Index 0 is the all entry and -1 means no current entry.
    if (combo->currentIndex() <= 0)
        return {};
    return combo->currentData().toString();
}

} // namespace fund_data
