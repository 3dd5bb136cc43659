#pragma once

#include <QString>

// The cause of a failure of the local database in the program's words, by SQLite's primary result
// code (an extended code counts as its primary one): the one table every box, status line and log
// of the program takes it from. `Translated` gives the text through the program's catalogue (English
// source, context "MainWindow"): the start's and the repair's boxes, whose other words are
// translated. `Chinese` gives the catalogue's Chinese whatever catalogue is installed: the
// synchronisation's texts, which are Chinese themselves.
enum class CauseWords { Translated, Chinese };
QString database_cause(int code, CauseWords words = CauseWords::Translated);
