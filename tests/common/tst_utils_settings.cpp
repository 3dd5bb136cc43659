/*
 * Exercises the Utils routines that keep per-user files and folders, with a new TempHome for each
 * test so that no test sees another's files. Saved values are read back through Utils and also
 * through a separate QSettings, so a reader and a writer that are wrong in the same way cannot
 * hide each other. Folder errors go from Utils through the installed reporter to a message box,
 * and a MsgBox::Recorder created before the calls lets the test count and read the boxes.
 * Permissions are checked on the disk itself.
 */
#include "common/utils.h"
#include "components/msg_box.h"

#include "temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well, or its owner could not enter it: 0700 against 0600 for a
// file.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;

// Masks the group and other bits instead of comparing for equality, because Qt may also report the
// bits of the current user. A missing path has no bits and passes too, so this says nothing about
// existence.
bool owner_only(const QString &path)
{
    return !(QFileInfo(path).permissions() & kGroupOther);
}

// Makes the parent folders first, since opening a QFile does not create them. The file is closed
// on return, so the content is on disk for the next call. A failing QVERIFY marks the test as
// failed but leaves only this helper, not its caller.
void write_file(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestUtilsSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    // Ends with a slash, so a file name can be appended directly. Valid only between init() and
    // cleanup(), while home is set.
    QString config() const { return home->path() + "/zodururoze/config/"; }

    // Puts a plain file where the zodururoze folder should be, so no folder can be made under it.
    void block_folder_tree() { write_file(home->path() + "/zodururoze", "not a folder"); }

private slots:
    // As at the program's start: the folder errors of these routines show the message box.
    void initTestCase() { MsgBox::install_error_reporter(); }
    void init() { home = std::make_unique<TempHome>(); }
    // Runs after a failed test too. Without it, the assignment in init() would build the new
    // TempHome before the old one is destroyed.
    void cleanup() { home.reset(); }

    void theme_round_trip_owner_only()
    {
        MsgBox::Recorder boxes;
        QVERIFY(!Utils::load_theme_name());
        QVERIFY(!QFileInfo::exists(home->path() + "/zodururoze")); // reading makes nothing

        Utils::save_theme_selection("default");
        QCOMPARE(Utils::load_theme_name().value(), QStringLiteral("default"));
        // Opened only after the first save, and reads the file without Utils to pin the group and
        // key names on disk.
        QSettings raw(config() + "config.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("theme/name").toString(), QStringLiteral("default"));
        QVERIFY(owner_only(config() + "config.ini"));
        QVERIFY(owner_only(config()));
        QVERIFY(owner_only(home->path() + "/zodururoze"));

        // Writing again may replace the file, so the permissions are checked a second time
        // afterwards.
        Utils::save_theme_selection("dark");
        QCOMPARE(Utils::load_theme_name().value(), QStringLiteral("dark"));
        QVERIFY(owner_only(config() + "config.ini"));
        QCOMPARE(boxes.count(), 0);
    }

    void tightens_an_existing_settings_file()
    {
        write_file(config() + "config.ini", "[startup]\nlanguage=zh_CN\n");
        // Starts from modes that are too open, 0705 for the folder and 0644 for the file; one save
        // has to tighten both.
        QFile::setPermissions(config(), kOwnerFolder | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QFile::setPermissions(config() + "config.ini",
                              kOwnerFile | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        Utils::save_theme_selection("dark");
        QVERIFY(owner_only(config() + "config.ini"));
        QVERIFY(owner_only(config()));
        QSettings raw(config() + "config.ini", QSettings::IniFormat);
        QCOMPARE(raw.value("startup/language").toString(), QStringLiteral("zh_CN")); // other keys kept
    }

    // One cause, one box: the folders needed after the first (the log, the editor fonts) fail
    // without a box of their own, and write nothing either.
    void folder_failure_shows_one_box_and_writes_nothing()
    {
        // Has to come before any Utils call that makes folders, or the path would already be a
        // folder and could not be opened as a file.
        block_folder_tree();
        MsgBox::Recorder boxes;
        Utils::save_theme_selection("default");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
        // The file in the way is named, not a permission.
        QCOMPARE(boxes.shown().first().text,
                 QStringLiteral("本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：") +
                     home->path() + "/zodururoze");
        QVERIFY(config().endsWith("/zodururoze/config/"));
        QVERIFY(!Utils::load_theme_name());

        // Starts the count again, so the 0 at the end covers just the three calls below, which
        // meet the cause already shown.
        boxes.clear();
        // Must be registered before the call that warns, and the test fails if the message never
        // comes. The text has no title in front, unlike the warning given when no reporter is set.
        QTest::ignoreMessage(
            QtWarningMsg,
            qUtf8Printable(
                QStringLiteral("本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：") +
                home->path() + "/zodururoze"));
        QCOMPARE(Utils::build_logger_path("fund_archive_sync"), QString(""));
        QVERIFY(!Utils::save_editor_font_config("u", "k", "Consolas", 12, 20));
        Utils::save_theme_selection("default");
        QCOMPARE(boxes.count(), 0);
    }

    void folder_failure_without_reporter_only_warns()
    {
        Utils::set_error_reporter({});
        // Runs on every way out, including the early return of a failed QVERIFY; otherwise the
        // later tests would run without a reporter.
        const auto restore = qScopeGuard([] { MsgBox::install_error_reporter(); });
        block_folder_tree();
        MsgBox::Recorder boxes;
        QTest::ignoreMessage(
            QtWarningMsg,
            qUtf8Printable(
                QStringLiteral(
                    "错误: 本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：") +
                home->path() + "/zodururoze"));
        // Null, not just empty, is the sign of failure here.
        QVERIFY(Utils::ensure_user_folder("image_cache").isNull());
        QCOMPARE(boxes.count(), 0);
    }

    void logger_path()
    {
        MsgBox::Recorder boxes;
        const QString expected =
            QDir::toNativeSeparators(home->path() + "/zodururoze/log/fund_archive_sync.log");
        QCOMPARE(Utils::build_logger_path("fund_archive_sync"), expected);
        QVERIFY(QFileInfo(home->path() + "/zodururoze/log").isDir());
        QVERIFY(owner_only(home->path() + "/zodururoze/log"));
        QVERIFY(owner_only(expected));
        // The second call meets the existing folder and must give the same path.
        QCOMPARE(Utils::build_logger_path("fund_archive_sync"), expected);
        QCOMPARE(boxes.count(), 0);
    }

    void user_folders()
    {
        MsgBox::Recorder boxes;
        const QString path = Utils::ensure_user_folder("image_cache");
        // The returned path ends with a slash, so callers can append a file name.
        QCOMPARE(path, home->path() + "/zodururoze/image_cache/");
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(Utils::ensure_user_folder("image_cache"), path);
        QCOMPARE(Utils::user_folder_path("download_cache"), home->path() + "/zodururoze/download_cache/");
        QCOMPARE(boxes.count(), 0);
    }

    void editor_fonts()
    {
        MsgBox::Recorder boxes;
        // Loading takes the key prefix first and the file name second, saving the other way round:
        // "u" becomes u.ini and "k" the start of each key.
        const QVariantMap empty = Utils::load_editor_font_config("k", "u");
        // The three keys are present even when nothing was saved, with invalid values. A
        // QVariantMap sorts its keys, hence the alphabetical list.
        QCOMPARE(empty.keys(), (QStringList{"font_name", "font_size", "row_height"}));
        for (const QVariant &v : empty)
            QVERIFY(!v.isValid());

        QVERIFY(Utils::save_editor_font_config("u", "k", "Consolas", 12, 20));
        const QVariantMap loaded = Utils::load_editor_font_config("k", "u");
        QCOMPARE(loaded.value("font_name"), QVariant(QStringLiteral("Consolas")));
        // Numbers come back as text: 12 was saved and "12" is loaded.
        QCOMPARE(loaded.value("font_size"), QVariant(QStringLiteral("12")));
        QCOMPARE(loaded.value("row_height"), QVariant(QStringLiteral("20")));
        QVERIFY(owner_only(config() + "u.ini"));
        QSettings raw(config() + "u.ini", QSettings::IniFormat);
        // The row height is stored as line_height, so the name on disk differs from the key in the
        // returned map.
        QCOMPARE(raw.value("editor_setup/k-line_height").toString(), QStringLiteral("20"));
        QVERIFY(!Utils::load_editor_font_config("other", "u").value("font_name").isValid());
        QCOMPARE(boxes.count(), 0);
    }

    void editor_font_names_that_leave_the_folder_are_refused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        // Two levels up from zodururoze/config/ is the home folder, so this name would end up as
        // evil.ini there; the test looks for exactly that file.
        QTest::newRow("parent path") << "../../evil";
        QTest::newRow("slash") << "a/b";
        // A separator on Windows only, but refused on every platform.
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("absolute") << "/tmp/x";
    }
    void editor_font_names_that_leave_the_folder_are_refused()
    {
        QFETCH(QString, user);
        MsgBox::Recorder boxes;
        QVERIFY(!Utils::is_safe_file_name(user));
        QVERIFY(!Utils::save_editor_font_config(user, "k", "Consolas", 12, 20));
        QVERIFY(!Utils::load_editor_font_config("k", user).value("font_name").isValid());
        // The name is checked before any folder is made, for loading and saving alike.
        QVERIFY(!QFileInfo::exists(home->path() + "/zodururoze")); // nothing made
        QVERIFY(!QFileInfo::exists(home->path() + "/evil.ini"));
        QCOMPARE(boxes.count(), 0);
        // Dots inside a name and non-ASCII letters are allowed; only names such as "." and ".."
        // are refused for their dots.
        QVERIFY(Utils::is_safe_file_name("张三.user"));
    }

    void file_handles()
    {
        const QString path = home->path() + "/data.txt";
        // "Locked" here means that the path cannot be opened as a file for reading, so a missing
        // file counts too.
        QVERIFY(Utils::check_file_is_locked(path)); // missing
        QVERIFY(!Utils::release_file_resource(path));
        write_file(path, "x");
        QVERIFY(!Utils::check_file_is_locked(path));
        QVERIFY(Utils::release_file_resource(path));
        QVERIFY(Utils::check_file_is_locked(home->path())); // a folder is not a readable file

        QFile file(path);
        // Closing a file that is not open reports false; true means that this call closed it.
        QVERIFY(!Utils::close_file(file));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(Utils::close_file(file));
        QVERIFY(!file.isOpen());
    }

    void arcylic_config_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<int>("expected");       // 1 true, 0 false, -1 failure
        QTest::newRow("no file") << QByteArray() << 0;
        QTest::newRow("on") << QByteArray("[startup]\narcylic_effect=1\n") << 1;
        QTest::newRow("off") << QByteArray("[startup]\narcylic_effect=0\n") << 0;
        // Only the value 1 switches the effect on; other numbers count as off.
        QTest::newRow("two") << QByteArray("[startup]\narcylic_effect=2\n") << 0;
        QTest::newRow("empty") << QByteArray("[startup]\narcylic_effect=\n") << 0;
        QTest::newRow("no key") << QByteArray("[startup]\nother=1\n") << 0;
        // Text that is not a number gives no value at all, so a caller can tell a broken setting
        // from one that is off.
        QTest::newRow("not a number") << QByteArray("[startup]\narcylic_effect=yes\n") << -1;
    }
    void arcylic_config()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        // Tells a null array, for which no file is written, from an empty one.
        if (!content.isNull())
            write_file(home->path() + "/quorin-note/config/config.ini", content);
        const auto value = Utils::load_arcylic_config();
        // An expected -1 demands an empty result; 0 and 1 demand a value, which is then compared.
        QCOMPARE(value.has_value(), expected >= 0);
        if (value)
            QCOMPARE(*value, expected == 1);
    }
};

// The message boxes are widgets, so this needs a full QApplication.
QTEST_MAIN(TestUtilsSettings)
#include "tst_utils_settings.moc"
