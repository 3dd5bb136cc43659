#include "fund_data_sync_view.h"

#include "components/edit_logger.h"
#include "components/simple_message_box.h"
#include "services/sync/fund_data_sync.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

void connect_fund_data_sync_view(FundDataSync *sync, QWidget *window, QAction *act_data_sync,
                                 QDockWidget *dock_log, QTextEdit *edit_log)
{
    if (act_data_sync) {
        QObject::connect(sync, &FundDataSync::sync_started, act_data_sync,
                         [act_data_sync]() { act_data_sync->setEnabled(false); });
        QObject::connect(sync, &FundDataSync::sync_finished, act_data_sync,
                         [act_data_sync]() { act_data_sync->setEnabled(true); });
    }
    if (dock_log) {
        QObject::connect(sync, &FundDataSync::sync_started, dock_log,
                         [dock_log]() { dock_log->setVisible(true); });
    }
    if (edit_log) {
        QObject::connect(sync, &FundDataSync::sync_started, edit_log, &QTextEdit::clear);
        QObject::connect(sync, &FundDataSync::log_line, edit_log,
                         [edit_log](const QString &line) { QTextEditLogger::append_line(edit_log, line); });
    }
    // The box is shown before the run ends, so the connection is direct.
    QObject::connect(
        sync, &FundDataSync::download_failed, sync,
        [window = QPointer<QWidget>(window)](const QString &text) { MsgBox::error_box(window, text); },
        Qt::DirectConnection);
}
