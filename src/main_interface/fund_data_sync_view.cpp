#include "fund_data_sync_view.h"

#include "components/box_place.h"
#include "components/edit_logger.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "services/sync/fund_data_sync.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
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
        // The log opens on a timer, which the event loop serves only once no posted work waits (a
        // queued call would come in the same stretch of work), and the page area it shrinks is
        // repainted on the next one: the start itself, with the repaint where the question box was
        // (closed by the 是 that started the run), the new layout beside the log, and the page's
        // repaint so laid out are three blocks with the window idle between them.
        QObject::connect(sync, &FundDataSync::sync_started, dock_log, [dock_log]() {
            QTimer::singleShot(1, dock_log, [dock_log] {
                auto *frame = qobject_cast<QMainWindow *>(dock_log->parentWidget());
                QPointer<QWidget> page = frame ? frame->centralWidget() : nullptr;
                const bool hold = page && page->isVisible() && page->updatesEnabled();
                if (hold)
                    page->setUpdatesEnabled(false);
                dock_log->setVisible(true);
                if (hold)
                    QTimer::singleShot(1, dock_log, [page] {
                        if (page)
                            page->setUpdatesEnabled(true);
                    });
            });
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
            // Over the main window while it is on screen; while it is hidden to the tray or
            // minimised the log and the status line tell it, and the box waits until it is back.
            BoxPlace::show(window, BoxPlace::Kind::Session,
                           [text](QWidget *owner) { MsgBox::error_box(owner, text); });
        },
        Qt::QueuedConnection);
}
