/*
 * Turns an SQLite result code into a phrase for the user. The code is cut to its primary part and
 * looked up in a fixed table of causes; the match comes back through the application's translator
 * or as the stored Chinese, and a code without a row gets a general text with its number.
 */
#include "options/database_cause.h"

#include <QCoreApplication>

#include <array>

namespace {

// The English text is also the translator's lookup key: changed here alone, it no longer matches
// the catalogue and comes back in English.
struct Cause
{
    std::array<int, 2> codes; // SQLite's primary result codes (the second 0 when there is one)
    const char *source;       // the English source text of the catalogue
    const char *chinese;      // its Chinese, as the catalogue translates it
};

// The catalogue's texts are the main window's (the start's boxes).
constexpr std::array causes{
    Cause{{1, 0},
          QT_TRANSLATE_NOOP("MainWindow", "the database lacks tables or does not match the program"),
          "数据库缺少数据表或与程序不符"},
    Cause{{3, 23},
          QT_TRANSLATE_NOOP("MainWindow", "there is no permission to use the file"),
          "没有使用此文件的权限"},
    Cause{{5, 6},
          QT_TRANSLATE_NOOP("MainWindow", "another program is using the database"),
          "数据库正被其他程序使用"},
    Cause{{8, 0}, QT_TRANSLATE_NOOP("MainWindow", "the database is read-only"), "数据库只读"},
    Cause{{10, 0}, QT_TRANSLATE_NOOP("MainWindow", "reading or writing the disk failed"), "读写磁盘出错"},
    Cause{{11, 26},
          QT_TRANSLATE_NOOP("MainWindow", "the file is damaged or is not a database"),
          "文件已损坏或不是数据库"},
    Cause{{13, 0}, QT_TRANSLATE_NOOP("MainWindow", "the disk is full"), "磁盘已满"},
    Cause{{14, 0}, QT_TRANSLATE_NOOP("MainWindow", "the file cannot be opened"), "无法打开此文件"},
    Cause{{19, 0},
          QT_TRANSLATE_NOOP("MainWindow", "the data do not meet the database's constraints"),
          "数据不符合数据库的约束"},
};
// Both fallback texts need their %1, which the final arg() fills with the primary code.
constexpr const char *other_source = QT_TRANSLATE_NOOP("MainWindow", "database error %1");
constexpr const char *other_chinese = "数据库错误 %1";

} // namespace

QString database_cause(int code, CauseWords words)
{
    // The low byte holds the primary code: 2067 & 0xff is 19, the constraint row.
    const int primary = code & 0xff;
    const bool chinese = words == CauseWords::Chinese;
    for (const Cause &cause : causes) {
        // Unused second slots hold 0, so without the test for 0 a code of 0 would match the first
        // row.
        if (primary != 0 && (cause.codes[0] == primary || cause.codes[1] == primary))
            return chinese ? QString::fromUtf8(cause.chinese)
                           : QCoreApplication::translate("MainWindow", cause.source);
    }
    return (chinese ? QString::fromUtf8(other_chinese)
                    : QCoreApplication::translate("MainWindow", other_source))
        .arg(primary);
}
