#pragma once

class FundDataSync;
class QAction;
class QDockWidget;
class QTextEdit;
class QWidget;

// Shows the runs of a fund data synchronisation in a window: `act_data_sync` is off from the start
// of a run until it ends, `dock_log` is shown and `edit_log` emptied when a run begins and then
// shows the run log line by line, and a failed download shows its error box over `window` once the
// run has told its end, while the session that started the run lasts (UserSession), as a box of the
// session goes (BoxPlace): with `window` hidden to the tray or minimised, once it is back on screen.
// The status bar is the main window's own connection. Any widget may be null.
void connect_fund_data_sync_view(FundDataSync *sync, QWidget *window, QAction *act_data_sync,
                                 QDockWidget *dock_log, QTextEdit *edit_log);
