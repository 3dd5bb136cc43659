#pragma once

// Shared pieces of the market statistics page tests: a host that does nothing, the status-bar
// signals recorded in order, a page against the stand-in service with what it shows recorded, and
// the texts of one table column.
#include "components/basic_widget.h"
#include "components/msg_box.h"

#include "local_service_fixture.h"
#include "stub_page_host.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTest>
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

// A page made against the stand-in service of one test, with the boxes it shows and its status-bar
// signals recorded. The pages ask the service for nothing until they are refreshed.
template <typename Page> struct ServedPage
{
    LocalServiceFixture service;
    MsgBox::Recorder boxes;
    Page page;
    StatusLog log{&page};

    explicit ServedPage(PageHost *host) : page(host) {}
};

// Refreshes a `Page` whose service answers `path` with `status` and `body`, waits for the one box
// that answer shows, then hands the page, its boxes and its log to `check`.
template <typename Page, typename Check>
void refresh_to_one_box(PageHost *host, const QString &path, int status, const QByteArray &body, Check check)
{
    ServedPage<Page> served(host);
    QVERIFY(served.service.isValid());
    served.service->set_reply(path, status, body);
    served.page.refresh();
    QTRY_COMPARE(served.boxes.count(), 1);
    check(served);
}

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
