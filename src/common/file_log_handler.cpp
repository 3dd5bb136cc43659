#include "file_log_handler.h"

FileLogHandler::FileLogHandler(const QString &path, Mode mode) : file_(path)
{
    const QFile::OpenMode open_mode = QIODevice::WriteOnly | QIODevice::Text |
                                      (mode == Mode::Truncate ? QIODevice::Truncate : QIODevice::Append);
    // The file is created readable and writable by its owner only, and tightened if it existed.
    if (file_.open(open_mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

FileLogHandler::~FileLogHandler()
{
    close();
}

void FileLogHandler::emit_(const LogRecord &record)
{
    if (!file_.isOpen())
        return;
    file_.write(format(record).toUtf8());
    file_.write("\n");
    file_.flush();
}

void FileLogHandler::close()
{
    if (file_.isOpen())
        file_.close();
}
