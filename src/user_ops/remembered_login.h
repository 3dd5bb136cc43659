#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The last successful password sign-in, kept as row 1 of the local table `user_password`:
// the mobile number always, the password only when "Remember password" was checked.
//
// The password is stored as hexadecimal text of IV + AES-256-CFB cipher text. `crypto_key` holds
// either a 16-byte salt (the key is derived from the installation's pass phrase and the salt;
// the only form written) or, in rows written by earlier releases, the 32-byte key itself
// (still read).
class RememberedLogin
{
public:
    RememberedLogin() = delete;

    static constexpr int RECORD_ID = 1;

    struct Entry
    {
        QString username;
        QString password; // empty unless remember
        bool remember = false;
    };

    // Row 1 as the form should show it; no value when there is no row, the database cannot be
    // read, or a remembered password cannot be read back.
    static std::optional<Entry> load();

    // Replaces row 1 (creating the table when needed). With `remember` the password is encrypted
    // under a fresh salt and IV; without it no password, key or salt is stored. False when
    // nothing could be saved, or when the password could not be kept (the number alone is then
    // stored).
    static bool save(const QString &username, const QString &password, bool remember);

    // Decrypts a stored password with the key read from `crypto_key_hex` (salt or key form).
    // No value when a part is not hexadecimal, the key has the wrong size, the pass phrase is
    // needed but missing, or the plain bytes are not UTF-8.
    static std::optional<QString> decrypt_password(const QString &password_hex, const QString &crypto_key_hex,
                                                   const QString &pass_phrase);
};
