/*
 * Translates between the sign-in form and the stored row. save() derives a key from the pass
 * phrase and a new salt, encrypts the password and writes both results as hexadecimal text; load()
 * reads the row and has decrypt_password() reverse this. The length of `crypto_key` alone tells a
 * salt from a key, so both sides depend on the size constants below.
 */
#include "remembered_login.h"

#include "remember_pass_phrase.h"

#include "common/crypto_util.h"
#include "common/utils.h"
#include "options/option_config.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QVariantMap>

namespace {

const QString TABLE_NAME = QStringLiteral("user_password");
constexpr int SALT_SIZE = 16;
constexpr int KEY_SIZE = 32;
constexpr int IV_SIZE = 16;

std::optional<QByteArray> from_hex(const QString &text)
{
    // fromHex() skips invalid characters instead of failing, so the text is checked first. "0aFF"
    // gives two bytes, "abc" gives no value, and an empty text gives an empty array.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9a-fA-F]{2})*$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

QString to_hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

std::optional<QString> RememberedLogin::decrypt_password(const QString &password_hex,
                                                         const QString &crypto_key_hex,
                                                         const QString &pass_phrase)
{
    const std::optional<QByteArray> key_bytes = from_hex(crypto_key_hex);
    const std::optional<QByteArray> encrypted = from_hex(password_hex);
    // Exactly 16 bytes pass: CFB cipher text is as long as its plain text, so an IV alone stands
    // for an empty password.
    if (!key_bytes || !encrypted || encrypted->size() < IV_SIZE)
        return std::nullopt;

    QByteArray key;
    if (key_bytes->size() == SALT_SIZE) {
        if (pass_phrase.isEmpty())
            return std::nullopt;
        key = Utils::generate_key(pass_phrase, *key_bytes);
    } else if (key_bytes->size() == KEY_SIZE) {
        key = *key_bytes;
    } else {
        return std::nullopt;
    }
    if (key.size() != KEY_SIZE)
        return std::nullopt;

    const std::optional<QByteArray> plain = Utils::decrypt_data(*encrypted, key);
    if (!plain)
        return std::nullopt;
    // CFB decryption with a wrong key yields different bytes rather than an error; bytes that are
    // not valid UTF-8 are turned away here.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*plain);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<RememberedLogin::Entry> RememberedLogin::load()
{
    const std::optional<QVariantMap> row = OptionConfig::query_default_user_password(RECORD_ID);
    if (!row)
        return std::nullopt;

    Entry entry;
    entry.username = row->value(QStringLiteral("username")).toString();
    bool number_ok = false;
    const qlonglong is_remember = row->value(QStringLiteral("is_remember")).toLongLong(&number_ok);
    // An unset or unreadable flag is no failure: the entry still carries the number, with an empty
    // password and `remember` false.
    if (!number_ok || is_remember == 0)
        return entry;

    // The pass phrase is only needed (and only made) for a salt-form row.
    const QString crypto_key = row->value(QStringLiteral("crypto_key")).toString();
    // A 16-byte salt takes 32 hexadecimal digits. A 64-digit key leaves the phrase null, which
    // decrypt_password() does not look at for that form. Reading passes false because a newly made
    // phrase could not decrypt an existing row.
    const QString pass_phrase =
        crypto_key.size() == 2 * SALT_SIZE ? RememberPassPhrase::load(false) : QString();
    const std::optional<QString> password =
        decrypt_password(row->value(QStringLiteral("password")).toString(), crypto_key, pass_phrase);
    if (!password)
        return std::nullopt;
    entry.password = *password;
    entry.remember = true;
    return entry;
}

bool RememberedLogin::save(const QString &username, const QString &password, bool remember)
{
    // A failed creation counts only if the table is still absent afterwards; it may have come into
    // being since the first check.
    if (!OptionConfig::check_table_exists(TABLE_NAME) && !OptionConfig::create_table_user_password() &&
        !OptionConfig::check_table_exists(TABLE_NAME))
        return false;

    // Without a remembered password, `password` and `crypto_key` hold empty texts (a null QString
    // would be bound as NULL).
    const QString empty = QStringLiteral("");
    if (!remember)
        return OptionConfig::update_user_password(RECORD_ID, username, empty, 0, empty);

    // When the password cannot be kept (no pass phrase, no random source), the number alone
    // replaces the row, so an older row of another user does not come back at the next start.
    const auto keep_number_only = [&username, &empty]() {
        // The result is ignored: the caller hears false even if the number was saved, because the
        // password was not kept.
        OptionConfig::update_user_password(RECORD_ID, username, empty, 0, empty);
        return false;
    };
    const QString pass_phrase = RememberPassPhrase::load(true);
    const QByteArray salt = CryptoUtil::random_bytes(SALT_SIZE);
    if (pass_phrase.isEmpty() || salt.size() != SALT_SIZE)
        return keep_number_only();
    const QByteArray key = Utils::generate_key(pass_phrase, salt);
    const std::optional<QByteArray> encrypted = Utils::encrypt_data(password.toUtf8(), key);
    if (key.size() != KEY_SIZE || !encrypted)
        return keep_number_only();
    // The salt is stored, not the derived key, so load() needs the same pass phrase to rebuild the
    // key.
    return OptionConfig::update_user_password(RECORD_ID, username, to_hex(*encrypted), 1, to_hex(salt));
}
