// The remembered login: salt-form rows, rows written by earlier releases (key form), rows that
// cannot be read back, and the installation's pass phrase file.

#include "temp_home.h"

#include "common/utils.h"
#include "options/option_config.h"
#include "user_ops/login_widget.h"
#include "user_ops/remember_pass_phrase.h"
#include "user_ops/remembered_login.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Checks how the remembered login is stored and read back, from two sides: the raw database row
// and what a newly built login form shows. A test saves through RememberedLogin or writes row 1 by
// hand with write_row(), then looks at the row with stored_row() or at the form with
// new_form_state(). A salt-form row can be read only together with the pass phrase file, while a
// key-form row carries its key itself. Database and pass phrase file both lie in the temporary
// home that init() makes anew for each run.
constexpr auto OWNER_RW = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Used as a mask on QFile::permissions(), which may also report the ReadUser and WriteUser bits of
// the current user; comparing unmasked values would trip over them.
constexpr auto OTHERS = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QVariantMap stored_row()
{
    return OptionConfig::query_default_user_password(1).value_or(QVariantMap());
}

QByteArray random_bytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Writes row 1 by hand, as an earlier release or a damaged file would have it.
void write_row(const QString &username, const QString &password_hex, int is_remember,
               const QString &crypto_key)
{
    // The table is created only if it is missing. A failed QVERIFY returns from this helper alone:
    // the failure is recorded, but the calling test goes on.
    if (!OptionConfig::check_table_exists(QStringLiteral("user_password")))
        QVERIFY(OptionConfig::create_table_user_password());
    QVERIFY(OptionConfig::update_user_password(1, username, password_hex, is_remember, crypto_key));
}

struct FormState
{
    QString username;
    QString password;
    bool checked;
};

// The form loads the remembered login in its constructor, so each call shows what the database
// holds at that moment. The two null arguments suffice because nothing is submitted here.
FormState new_form_state()
{
    LoginWidget form(nullptr, nullptr);
    return {form.findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(),
            form.findChild<QLineEdit *>(QStringLiteral("edit_password"))->text(),
            form.findChild<QCheckBox *>(QStringLiteral("checkbox_remember_pwd"))->isChecked()};
}

} // namespace

class TestRememberedLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void salt_form_round_trip_data();
    void salt_form_round_trip();
    void not_remembered_keeps_number_only();
    void key_form_row_is_read_and_next_save_writes_salt_form();
    void unreadable_row_leaves_form_empty_data();
    void unreadable_row_leaves_form_empty();
    void salt_row_without_pass_phrase_is_unreadable();
    void pass_phrase_file_made_once_owner_only();
    void password_that_cannot_be_kept_leaves_number_only();

private:
    std::unique_ptr<TempHome> home;
    std::unique_ptr<OptionConfig> config;
    QString db_path;
};

// The folder must be this one below the home: the pass phrase file is looked for there too, next
// to the database.
void TestRememberedLogin::init()
{
    home = std::make_unique<TempHome>();
    const QString folder = home->path() + QStringLiteral("/zodururoze/config");
    QVERIFY(QDir().mkpath(folder));
    db_path = folder + QStringLiteral("/config.db");
    config = std::make_unique<OptionConfig>();
    QVERIFY(OptionConfig::init_db(db_path));
}

// The database object goes before the home, whose folder holds its file.
void TestRememberedLogin::cleanup()
{
    config.reset();
    home.reset();
}

void TestRememberedLogin::salt_form_round_trip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("secret-1");
    QTest::newRow("chinese and accents") << QStringLiteral("密码ü€ 测试");
    QTest::newRow("outside the BMP") << QStringLiteral("🔑key🔑");
    QTest::newRow("empty") << QString();
}

void TestRememberedLogin::salt_form_round_trip()
{
    QFETCH(QString, password);
    const FormState before = new_form_state();
    QVERIFY(before.username.isEmpty() && before.password.isEmpty() && !before.checked);

    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), password, true));
    const QVariantMap row = stored_row();
    const QString salt = row.value(QStringLiteral("crypto_key")).toString();
    const QString cipher = row.value(QStringLiteral("password")).toString();
    QCOMPARE(row.value(QStringLiteral("is_remember")).toInt(), 1);
    QCOMPARE(salt.size(), 32);
    // The cipher text is hex: 32 digits for the 16-byte IV, then two per UTF-8 byte, without
    // padding. "secret-1" has 8 bytes and gives 32 + 16 = 48 digits; "🔑key🔑" has 4 + 3 + 4 = 11
    // bytes and gives 54; the empty password gives 32.
    QCOMPARE(cipher.size(), 32 + 2 * password.toUtf8().size());
    QCOMPARE(cipher, cipher.toLower());
    // The plain bytes must not show up in the stored text. The empty password is exempt because
    // every string contains the empty one.
    QVERIFY(!cipher.contains(QString::fromLatin1(password.toUtf8().toHex())) || password.isEmpty());

    const FormState after = new_form_state();
    QCOMPARE(after.username, QStringLiteral("13800000001"));
    QCOMPARE(after.password, password);
    QVERIFY(after.checked);

    // A second save uses a new salt and a new IV.
    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), password, true));
    QVERIFY(stored_row().value(QStringLiteral("crypto_key")).toString() != salt);
    QVERIFY(stored_row().value(QStringLiteral("password")).toString() != cipher);
    QCOMPARE(RememberedLogin::load()->password, password);

    // The database file is readable by its owner only.
    QCOMPARE(QFile::permissions(db_path) & OTHERS, QFileDevice::Permissions());
}

void TestRememberedLogin::not_remembered_keeps_number_only()
{
    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("secret"), true));
    // Saved over a row that had a password, so the checks below also prove that the old cipher
    // text and salt are wiped.
    QVERIFY(RememberedLogin::save(QStringLiteral("13800000002"), QStringLiteral("secret"), false));
    const QVariantMap row = stored_row();
    QCOMPARE(row.value(QStringLiteral("username")).toString(), QStringLiteral("13800000002"));
    QVERIFY(row.value(QStringLiteral("password")).toString().isEmpty());
    QVERIFY(row.value(QStringLiteral("crypto_key")).toString().isEmpty());
    QCOMPARE(row.value(QStringLiteral("is_remember")).toInt(), 0);
    // Empty texts, not NULL.
    QSqlQuery types(OptionConfig::get_db());
    // toString() makes an empty text of NULL as well, so the checks above cannot tell the two
    // apart; typeof() can.
    QVERIFY(types.exec(
        QStringLiteral("SELECT typeof(password), typeof(crypto_key) FROM user_password WHERE id = 1")));
    QVERIFY(types.next());
    QCOMPARE(types.value(0).toString(), QStringLiteral("text"));
    QCOMPARE(types.value(1).toString(), QStringLiteral("text"));

    const FormState form = new_form_state();
    QCOMPARE(form.username, QStringLiteral("13800000002"));
    QVERIFY(form.password.isEmpty());
    QVERIFY(!form.checked);
}

void TestRememberedLogin::key_form_row_is_read_and_next_save_writes_salt_form()
{
    // In the key form the 32-byte key itself stands in crypto_key, as 64 hex digits, next to the
    // text it encrypts.
    const QByteArray key = random_bytes(32);
    const auto encrypted = Utils::encrypt_data(QStringLiteral("旧密码 old").toUtf8(), key);
    QVERIFY(encrypted);
    write_row(QStringLiteral("13900000000"), QString::fromLatin1(encrypted->toHex()), 1,
              QString::fromLatin1(key.toHex()));

    const FormState form = new_form_state();
    QCOMPARE(form.username, QStringLiteral("13900000000"));
    QCOMPARE(form.password, QStringLiteral("旧密码 old"));
    QVERIFY(form.checked);
    // Reading a key-form row needs no pass phrase, so none was made.
    QVERIFY(!QFile::exists(RememberPassPhrase::file_path()));

    QVERIFY(RememberedLogin::save(form.username, form.password, true));
    // 32 digits are a salt; the key written above had 64, so the save has changed the row's form.
    QCOMPARE(stored_row().value(QStringLiteral("crypto_key")).toString().size(), 32);
    QCOMPARE(RememberedLogin::load()->password, QStringLiteral("旧密码 old"));
}

// Qt Test collects the rows before init() runs, so nothing here may use home or config. Each row
// spoils one of the two values and leaves the other good, so a failure points to a single cause.
void TestRememberedLogin::unreadable_row_leaves_form_empty_data()
{
    QTest::addColumn<QString>("password_hex");
    QTest::addColumn<QString>("crypto_key");

    const QByteArray key = random_bytes(32);
    const QString key_hex = QString::fromLatin1(key.toHex());
    const QString good_cipher = QString::fromLatin1(Utils::encrypt_data("secret", key)->toHex());
    // These bytes decrypt without trouble; the row has to be refused afterwards, when they are
    // turned into text.
    const QString bad_utf8 =
        QString::fromLatin1(Utils::encrypt_data(QByteArray("\xff\xfe\x80", 3), key)->toHex());

    QTest::newRow("key not hex") << good_cipher << QString(64, QLatin1Char('z'));
    QTest::newRow("key of 20 bytes") << good_cipher << QString::fromLatin1(random_bytes(20).toHex());
    QTest::newRow("key missing") << good_cipher << QString();
    QTest::newRow("password not hex") << QStringLiteral("xyz") << key_hex;
    QTest::newRow("password shorter than the IV") << QStringLiteral("00ff") << key_hex;
    QTest::newRow("plain bytes not UTF-8") << bad_utf8 << key_hex;
}

// The number itself is readable in the row, but the form must not show it either: the row is
// dropped as a whole.
void TestRememberedLogin::unreadable_row_leaves_form_empty()
{
    QFETCH(QString, password_hex);
    QFETCH(QString, crypto_key);
    write_row(QStringLiteral("13900000000"), password_hex, 1, crypto_key);

    QVERIFY(!RememberedLogin::load());
    const FormState form = new_form_state();
    QVERIFY(form.username.isEmpty());
    QVERIFY(form.password.isEmpty());
    QVERIFY(!form.checked);
}

void TestRememberedLogin::salt_row_without_pass_phrase_is_unreadable()
{
    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("secret"), true));
    // The salt in the row is not enough to get the key back once the phrase is gone.
    QVERIFY(QFile::remove(RememberPassPhrase::file_path()));

    const FormState form = new_form_state();
    QVERIFY(form.username.isEmpty() && form.password.isEmpty() && !form.checked);
    // Loading never makes a pass phrase.
    QVERIFY(!QFile::exists(RememberPassPhrase::file_path()));
}

void TestRememberedLogin::pass_phrase_file_made_once_owner_only()
{
    const QString path = RememberPassPhrase::file_path();
    QVERIFY(path.startsWith(home->path() + QStringLiteral("/zodururoze/config/")));
    QVERIFY(!QFile::exists(path));
    QVERIFY(RememberPassPhrase::load(false).isNull());

    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("secret"), true));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & (OWNER_RW | OTHERS), QFileDevice::Permissions(OWNER_RW));
    const QString phrase = RememberPassPhrase::load(false);
    QCOMPARE(phrase.size(), RememberPassPhrase::LENGTH);

    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("other"), true));
    // The argument true allows a phrase to be made, but a good file is kept, so rows saved earlier
    // stay readable.
    QCOMPARE(RememberPassPhrase::load(true), phrase);
    QCOMPARE(RememberedLogin::load()->password, QStringLiteral("other"));

    // A damaged file is replaced at the next save (rows made with the old phrase are lost).
    {
        // The inner block closes the file, which flushes the five bytes before load() reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("short");
    }
    QVERIFY(RememberPassPhrase::load(false).isNull());
    QVERIFY(!RememberedLogin::load());
    QVERIFY(RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("again"), true));
    QCOMPARE(RememberPassPhrase::load(false).size(), RememberPassPhrase::LENGTH);
    QCOMPARE(RememberedLogin::load()->password, QStringLiteral("again"));
}

void TestRememberedLogin::password_that_cannot_be_kept_leaves_number_only()
{
    // An older key-form row of another user, readable without a pass phrase.
    const QByteArray key = random_bytes(32);
    // This row would still be readable if the failing save left it in place, and the form would
    // then show the other user's number and password. The checks at the end rule that out.
    write_row(QStringLiteral("13900000000"), QString::fromLatin1(Utils::encrypt_data("theirs", key)->toHex()),
              1, QString::fromLatin1(key.toHex()));
    // No pass phrase can be made: its place is taken by a folder.
    QVERIFY(QDir().mkpath(RememberPassPhrase::file_path()));

    // The false result speaks of the password only: the new number is stored nevertheless, with
    // remember off and without a key.
    QVERIFY(!RememberedLogin::save(QStringLiteral("13800000001"), QStringLiteral("mine"), true));
    const FormState form = new_form_state();
    QCOMPARE(form.username, QStringLiteral("13800000001"));
    QVERIFY(form.password.isEmpty());
    QVERIFY(!form.checked);
    QVERIFY(stored_row().value(QStringLiteral("crypto_key")).toString().isEmpty());
}

// The tests build real widgets, so the main() made here must create an application object first.
QTEST_MAIN(TestRememberedLogin)
#include "tst_remembered_login.moc"
