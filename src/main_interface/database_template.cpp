#include "database_template.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool copy_template_database(const QString &source, const QString &target, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());

    // QSaveFile writes a temporary file beside the target and renames it on commit.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    out.setDirectWriteFallback(false);
    char buffer[64 * 1024];
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (out.write(buffer, n) != n) {
            const QString text = out.errorString();
            out.cancelWriting();
            return fail(text);
        }
    }
    if (!out.commit())
        return fail(out.errorString());
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
