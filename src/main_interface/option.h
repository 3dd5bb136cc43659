#pragma once

#include <QString>

// The program folder: the folder that holds the executable, without a trailing separator.
// Files kept beside the program (assets/database/config.db, assets/texts/change_log.txt) are
// found by joining their relative name to it. Computed once, on the first call.
QString basedir();
