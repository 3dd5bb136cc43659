/*
 * Supplies the secret text behind the remembered password. load() returns the stored phrase if it
 * is well formed and otherwise, when allowed to create, writes a new one and returns it only after
 * the file is in place. A new phrase makes passwords encrypted under the old one unreadable, so
 * callers that only read pass false.
 */
#include "remember_pass_phrase.h"

#include "common/utils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions OWNER_ONLY = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool is_valid_phrase(const QString &text)
{
    if (text.size() != RememberPassPhrase::LENGTH)
        return false;
    for (const QChar c : text) {
        // isLetterOrNumber() alone also accepts letters outside ASCII; the bound narrows it to the
        // characters random_phrase() draws from.
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

QString random_phrase()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the closing zero byte: 63 - 1 = 62, so bounded() yields indexes 0 to 61.
    constexpr int alphabet_size = sizeof(alphabet) - 1;
    QString phrase;
    phrase.reserve(RememberPassPhrase::LENGTH);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < RememberPassPhrase::LENGTH; ++i)
        phrase.append(QLatin1Char(alphabet[random->bounded(alphabet_size)]));
    return phrase;
}

QString read_phrase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A line end after the 12 characters is trimmed away and accepted; a thirteenth letter makes
    // the phrase invalid.
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    return is_valid_phrase(text) ? text : QString();
}

} // namespace

QString RememberPassPhrase::file_path()
{
    return Utils::user_folder_path(QStringLiteral("config")) + QStringLiteral("remember.key");
}

QString RememberPassPhrase::load(bool create)
{
    const QString path = file_path();
    if (QFile::exists(path)) {
        const QString phrase = read_phrase(path);
        if (!phrase.isNull() || !create)
            return phrase;
    } else if (!create) {
        return QString();
    }

    // Make the folder without the error box of the shared helper: a remembered password that
    // cannot be kept is not worth interrupting the sign-in for.
    const QString folder = Utils::user_folder_path(QStringLiteral("config"));
    if (!QDir().mkpath(folder))
        return QString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString phrase = random_phrase();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Owner-only before any byte of the phrase is written.
    file.setPermissions(OWNER_ONLY);
    file.write(phrase.toLatin1());
    // commit() also fails if the write before it failed, and the file at `path` is replaced only
    // on success.
    if (!file.commit())
        return QString();
    QFile::setPermissions(path, OWNER_ONLY);
    return phrase;
}
