#pragma once

// Shared pieces of the market statistics page tests: a host that does nothing, the status-bar
// signals recorded in order, and the texts of one table column.
#include "components/basic_widget.h"

#include "stub_page_host.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTreeWidget>

using NullHost = StubPageHost;

// Every status-bar signal of a page, as "text:<t>", "progress:<label><percent>" and "finished".
class StatusLog
{
public:
    explicit StatusLog(BasicWidget *page)
    {
        QObject::connect(page, &BasicWidget::status_bar_text_changed, page,
                         [this](const QString &text) { events.append(QStringLiteral("text:") + text); });
        QObject::connect(page, &BasicWidget::status_bar_progress_updated, page,
                         [this](const QString &label, int percent) {
                             events.append(QStringLiteral("progress:%1%2").arg(label).arg(percent));
                         });
        QObject::connect(page, &BasicWidget::status_bar_progress_finished, page,
                         [this] { events.append(QStringLiteral("finished")); });
    }
    // The events that start with `prefix`.
    QStringList with_prefix(const QString &prefix) const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(prefix))
                out.append(e);
        return out;
    }
    QStringList events;
};

inline QStringList column_texts(const QTreeWidget *table, int column)
{
    QStringList texts;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        texts.append(table->topLevelItem(i)->text(column));
    return texts;
}

inline QByteArray q(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
