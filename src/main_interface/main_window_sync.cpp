// The main window's part of the fund data synchronisation: the toolbar command and the
// empty-database prompt start a run of FundDataSync, whose reports reach the command, the log dock,
// the error box and the status bar here.

#include "main_window.h"

#include "fund_data_sync_view.h"
#include "services/sync/fund_data_sync.h"

FundDataSync *MainWindow::fund_data_sync()
{
    if (fund_data_sync_)
        return fund_data_sync_;

    fund_data_sync_ = new FundDataSync(this);
    FundDataSync *sync = fund_data_sync_;
    // The log dock gets its first height as a run starts, before the run opens it.
    connect(sync, &FundDataSync::sync_started, this, &MainWindow::size_log_dock);
    connect_fund_data_sync_view(sync, this, act_data_sync, dock_log, edit_log);
    connect(sync, &FundDataSync::notify_status_text, this, &MainWindow::set_notify_status_text);
    connect(sync, &FundDataSync::status_bar_progress, this, &MainWindow::update_status_bar_progress);
    connect(sync, &FundDataSync::status_bar_progress_finished, this, &MainWindow::finish_status_bar_progress);
    connect(sync, &FundDataSync::request_progress_hidden, this, &MainWindow::hide_request_progress);
    // The queue of the previous run is gone once a run reaches its workers.
    connect(sync, &FundDataSync::threads_started, this, [this, sync]() { manager = sync->manager(); });
    connect(sync, &FundDataSync::sync_finished, this, [this, sync]() {
        manager = sync->manager();
        end_sync_time = sync->end_sync_time();
    });
    return sync;
}

void MainWindow::on_fund_data_sync()
{
    start_sync_data();
}

void MainWindow::start_sync_data()
{
    FundDataSync *sync = fund_data_sync();
    sync->start_sync_data();
    start_sync_time = sync->start_sync_time();
}

void MainWindow::start_threads()
{
    FundDataSync *sync = fund_data_sync();
    sync->start_threads();
    manager = sync->manager();
}
