/*
 * Holds the key derivation and the AES cipher to published vectors first, and then holds the Utils
 * wrappers to those checked primitives. What the wrappers add is tested on top: a fixed iteration
 * count, a fresh vector stored in front of each ciphertext, and refusal of bad lengths through an
 * empty result and an error text. The NIST constants are the only shared state and nothing changes
 * them, so the test slots do not depend on each other.
 */
#include "common/crypto_util.h"
#include "common/utils.h"

#include <QTest>

class TestUtilsCrypto : public QObject
{
    Q_OBJECT

private:
    // NIST SP 800-38A, F.3.13 / F.3.14 (CFB128-AES256).
    const QByteArray nist_key =
        QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray nist_iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // Four 16-byte blocks, so the feedback of one ciphertext block into the next is exercised
    // three times.
    const QByteArray nist_plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"
                                                      "ae2d8a571e03ac9c9eb76fac45af8e51"
                                                      "30c81c46a35ce411e5fbc1191a0a52ef"
                                                      "f69f2445df4f9b17ad2b417be66c3710");
    const QByteArray nist_cipher = QByteArray::fromHex("dc7e84bfda79164b7ecd8486985d3860"
                                                       "39ffed143b28b1c832113c6331e5407b"
                                                       "df10132415e54b92a13ed0a8267ae2f9"
                                                       "75a385741ab9cef82031623d55b1e471");

private slots:
    // The column names and types must match the QFETCH lines of pbkdf2_published_vectors(). The
    // length of the expected bytes also serves as the key length to ask for.
    void pbkdf2_published_vectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1
                             << QByteArray::fromHex(
                                    "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        // From two iterations on, successive HMAC results are XORed together, which c=1 cannot
        // show.
        QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2
                             << QByteArray::fromHex(
                                    "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096
                                << QByteArray::fromHex(
                                       "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // 40 bytes are more than one 32-byte SHA-256 result, so a second block is derived and cut
        // to 8 bytes.
        QTest::newRow("long, 40 bytes")
            << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
            << 4096
            << QByteArray::fromHex(
                   "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
        QTest::newRow("RFC 7914, 64 bytes")
            << QByteArray("passwd") << QByteArray("salt") << 1
            << QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                   "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    }
    void pbkdf2_published_vectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        QCOMPARE(CryptoUtil::pbkdf2_hmac_sha256(password, salt, iterations, int(expected.size())).toHex(),
                 expected.toHex());
    }

    // The non-ASCII password pins the encoding: in UTF-8 it is 2 * 3 + 4 = 10 bytes, and another
    // encoding would give another key.
    void generate_key_is_pbkdf2_with_100000_iterations()
    {
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray key = Utils::generate_key(QStringLiteral("密码pass"), salt);
        QCOMPARE(key.size(), 32);
        QCOMPARE(key, CryptoUtil::pbkdf2_hmac_sha256(QStringLiteral("密码pass").toUtf8(), salt, 100000, 32));
        // The same phrase and salt must give the same key again, or data encrypted earlier could
        // not be decrypted.
        QCOMPARE(Utils::generate_key(QStringLiteral("密码pass"), salt), key);
        QVERIFY(Utils::generate_key(QStringLiteral("密码pass"), QByteArray("other salt")) != key);
    }

    void cipher_nist_vectors()
    {
        QCOMPARE(CryptoUtil::aes_cfb128(nist_key, nist_iv, nist_plain, true).value().toHex(),
                 nist_cipher.toHex());
        // CFB runs the block cipher forwards in both directions and differs in which text it feeds
        // back, so decryption needs its own check.
        QCOMPARE(CryptoUtil::aes_cfb128(nist_key, nist_iv, nist_cipher, false).value().toHex(),
                 nist_plain.toHex());
        // decrypt_data reads the vector from the first 16 bytes.
        QCOMPARE(Utils::decrypt_data(nist_iv + nist_cipher, nist_key).value().toHex(), nist_plain.toHex());
        // A stream mode: a partial block encrypts to the same prefix.
        QCOMPARE(CryptoUtil::aes_cfb128(nist_key, nist_iv, nist_plain.left(21), true).value(),
                 nist_cipher.left(21));
    }

    void round_trip_with_fresh_vectors()
    {
        const QByteArray key = Utils::generate_key(QStringLiteral("phrase"), QByteArray("salt"));
        const QByteArray data("hello");
        const auto first = Utils::encrypt_data(data, key);
        const auto second = Utils::encrypt_data(data, key);
        QVERIFY(first && second);
        // 16 bytes of vector plus 5 bytes of data; there is no padding.
        QCOMPARE(first->size(), 21);
        QVERIFY(first->left(16) != second->left(16));
        QVERIFY(*first != *second);
        QCOMPARE(Utils::decrypt_data(*first, key).value(), data);
        QCOMPARE(Utils::decrypt_data(*second, key).value(), data);
        // Empty data still yields the 16-byte vector, and decrypting that gives empty data, not an
        // error.
        QCOMPARE(Utils::decrypt_data(Utils::encrypt_data(QByteArray(), key).value(), key).value(),
                 QByteArray());

        // A wrong key gives other bytes of the same length, not an error.
        const auto wrong = Utils::decrypt_data(*first, QByteArray(32, 'k'));
        QVERIFY(wrong);
        QCOMPARE(wrong->size(), 5);
        QVERIFY(*wrong != data);
    }

    void bad_input_is_refused()
    {
        const QByteArray key(32, 'k');
        QString error;
        // 10 bytes cannot even hold the 16-byte vector.
        QVERIFY(!Utils::decrypt_data(QByteArray(10, 'x'), key, &error));
        QVERIFY(!error.isEmpty());
        // Exactly 16 bytes are a vector with nothing behind it, which is valid and means empty
        // data.
        QCOMPARE(Utils::decrypt_data(QByteArray(16, 'x'), key).value(), QByteArray());

        // No key at all, and lengths just beside the valid 16 and 32.
        for (int length : {0, 15, 31, 33}) {
            // Cleared so that the text of the previous pass cannot satisfy the check below.
            error.clear();
            QVERIFY(!Utils::encrypt_data("data", QByteArray(length, 'k'), &error));
            QVERIFY(!error.isEmpty());
            // 20 bytes are long enough for a vector and data, so only the key length can cause
            // this refusal.
            QVERIFY(!Utils::decrypt_data(QByteArray(20, 'x'), QByteArray(length, 'k')));
        }
        // The shorter AES key sizes are accepted too, although generate_key() returns 32 bytes.
        for (int length : {16, 24})
            QCOMPARE(Utils::decrypt_data(Utils::encrypt_data("data", QByteArray(length, 'k')).value(),
                                         QByteArray(length, 'k'))
                         .value(),
                     QByteArray("data"));
    }
};

QTEST_GUILESS_MAIN(TestUtilsCrypto)
#include "tst_utils_crypto.moc"
