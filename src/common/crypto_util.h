#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Thin wrappers over libcrypto for the remembered-password cipher: PBKDF2-HMAC-SHA256, AES in
// CFB-128 mode and the system's secure random source. Failures give an empty result and a reason.
class CryptoUtil
{
public:
    CryptoUtil() = delete;

    // PBKDF2 (RFC 8018) with HMAC-SHA256; empty on failure.
    static QByteArray pbkdf2_hmac_sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                         int length);
    // AES-128/192/256 (by key length) in CFB-128 from `iv`; the output has the input's length.
    static std::optional<QByteArray> aes_cfb128(const QByteArray &key, const QByteArray &iv,
                                                const QByteArray &input, bool encrypt,
                                                QString *error = nullptr);
    // `count` bytes from the secure random source; empty on failure.
    static QByteArray random_bytes(int count);
};
