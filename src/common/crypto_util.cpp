/*
 * Wraps OpenSSL calls for key derivation, AES in CFB-128 mode and random bytes. Key and IV
 * lengths, counts and iterations are checked before the library is called, and a failed call
 * yields an empty result rather than partial output. Only the cipher reports a reason, through an
 * error pointer that may be null.
 */
#include "common/crypto_util.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A null result marks a key length AES does not have; aes_cfb128 turns it into its first error.
const EVP_CIPHER *cfb128_cipher(qsizetype key_length)
{
    switch (key_length) {
    case 16:
        return EVP_aes_128_cfb128();
    case 24:
        return EVP_aes_192_cfb128();
    case 32:
        return EVP_aes_256_cfb128();
    default:
        return nullptr;
    }
}

} // namespace

QByteArray CryptoUtil::pbkdf2_hmac_sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                                          int length)
{
    if (iterations < 1 || length < 1)
        return {};
    QByteArray out(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

std::optional<QByteArray> CryptoUtil::aes_cfb128(const QByteArray &key, const QByteArray &iv,
                                                 const QByteArray &input, bool encrypt, QString *error)
{
    const EVP_CIPHER *cipher = cfb128_cipher(key.size());
    if (!cipher) {
        set_error(error, QStringLiteral("Incorrect AES key length (%1 bytes)").arg(key.size()));
        return std::nullopt;
    }
    if (iv.size() != 16) {
        set_error(error, QStringLiteral("Incorrect IV length (%1 bytes)").arg(iv.size()));
        return std::nullopt;
    }
    // The deleter frees the context on each return path below, early failures included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(
                    ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                    reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1) {
        set_error(error, QStringLiteral("Cipher set-up failed"));
        return std::nullopt;
    }
    // One spare AES block beyond the input covers the output room OpenSSL's general cipher
    // interface may ask for; CFB needs no padding, so 5 input bytes use a 21-byte buffer and leave
    // 5.
    QByteArray out(input.size() + 16, '\0');
    int written = 0;
    int final_written = 0;
    auto *out_bytes = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), out_bytes, &written,
                         reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out_bytes + written, &final_written) != 1) {
        set_error(error, QStringLiteral("Cipher operation failed"));
        return std::nullopt;
    }
    out.truncate(written + final_written);
    return out;
}

QByteArray CryptoUtil::random_bytes(int count)
{
    if (count < 0)
        return {};
    QByteArray out(count, '\0');
    // A count of 0 skips the library and gives an empty array, so emptiness signals failure only
    // for a non-zero count.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return {};
    return out;
}
