#include "fund_data_sync_view.h"

#include "components/edit_logger.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "services/sync/fund_data_sync.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <memory>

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
        // The log opens at the next turn of the event loop: the window's repaint where the question
        // box was (closed by the 是 that started the run) and the page's new layout and repaint
        // beside the log are then two short blocks, not one long one.
        QObject::connect(sync, &FundDataSync::sync_started, dock_log, [dock_log]() {
            QTimer::singleShot(0, dock_log, [dock_log] { dock_log->setVisible(true); });
        });
    }
    if (edit_log) {
        QObject::connect(sync, &FundDataSync::sync_started, edit_log, &QTextEdit::clear);
        QObject::connect(sync, &FundDataSync::log_line, edit_log,
                         [edit_log](const QString &line) { QTextEditLogger::append_line(edit_log, line); });
    }
    // The box belongs to the session that started the run: a run that fails after a log out tells
    // its end in the log and the status line only. It comes once the run has logged its end and
    // the status line shows it (queued), never while the failure is still being told.
    auto run_session = std::make_shared<QPointer<QObject>>();
    QObject::connect(sync, &FundDataSync::sync_started, sync,
                     [run_session]() { *run_session = UserSession::context(); });
    QObject::connect(
        sync, &FundDataSync::download_failed, sync,
        [window = QPointer<QWidget>(window), run_session](const QString &text) {
            if (!UserSession::current(run_session->data()))
                return;
            UserSession::box(window, [window, text]() { MsgBox::error_box(window, text); });
        },
        Qt::QueuedConnection);
}
