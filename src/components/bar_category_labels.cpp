/*
 * Builds the label list in one pass, using a set of labels already given out to find repeats.
 */
#include "bar_category_labels.h"

#include <QSet>
#include <QString>

QStringList bar_category_labels(const QStringList &names)
{
    static const QChar zero_width_space(0x200B);
    QStringList labels;
    labels.reserve(names.size());
    QSet<QString> taken;
    for (const QString &name : names) {
        QString label = name.toHtmlEscaped();
        // Names "A", "A", "" become "A", "A" plus one space, and one space alone.
        while (label.isEmpty() || taken.contains(label))
            label += zero_width_space;
        taken.insert(label);
        labels << label;
    }
    return labels;
}
