/*
 * Backs the program's helpers: private folders and INI files in the home directory, a
 * password-derived key and AES cipher, pinyin initials, conversions of text, dates and numbers,
 * and file digests. Folder creation goes through ensure_user_folder, which reports a failure
 * through the installed reporter; the writers build on the path it returns, while the loaders only
 * compute paths and create nothing. Failures come back as an empty optional, a null or empty
 * string or false, in some helpers with a text in an optional error argument. Pinyin look-ups
 * share one transliterator behind a mutex, which prepare_initials can have made before the first
 * get_initials needs it.
 */
#include "common/utils.h"

#include "common/clock.h"
#include "common/crypto_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimeZone>

#include <openssl/evp.h>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well: without it the owner could not reach the files inside.
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Iteration count and key length both shape the derived key. Changing either gives another key for
// the same password and salt, and data encrypted before can no longer be decrypted.
constexpr int kKeyIterations = 100000;
constexpr int kKeyLength = 32;
// One AES block. encrypt_data puts the IV in front of the cipher text and decrypt_data cuts at
// this length, so it is part of the stored format.
constexpr int kIvLength = 16;

// A null `error` means the caller does not want the text.
void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The three sizes select AES-128, AES-192 and AES-256; generate_key gives 32 bytes.
bool valid_key_length(const QByteArray &key, QString *error)
{
    if (key.size() == 16 || key.size() == 24 || key.size() == 32)
        return true;
    set_error(error, QStringLiteral("Incorrect AES key length (%1 bytes)").arg(key.size()));
    return false;
}

// Makes sure a settings file exists with owner-only permissions before the settings class writes it,
// so no other user can read it even for a moment.
void prepare_private_file(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        if (file.open(QIODevice::WriteOnly, kOwnerOnlyFile))
            file.close();
    }
    // Also narrows a file that already existed, which the branch above leaves as it was.
    file.setPermissions(kOwnerOnlyFile);
}

// Writes `values` (key to value) into `group` of the INI file at `path`, owner-only.
void write_private_settings(const QString &path, const QString &group,
                            const QList<std::pair<QString, QVariant>> &values)
{
    prepare_private_file(path);
    {
        // The inner scope ends the settings object before the permissions are set again below:
        // QSettings may save by putting a new file in place of the prepared one, and that file
        // need not carry its permissions.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(group);
        for (const auto &[key, value] : values)
            settings.setValue(key, value);
        settings.endGroup();
        settings.sync();
    }
    QFile::setPermissions(path, kOwnerOnlyFile);
}

bool is_ascii_letter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// The transliterator that gives the pinyin of a Han character, made once. Making it takes ICU
// 100-150 ms (its rule tables), so the start-up has it made on a worker thread (prepare()); the
// first use waits for that only when it is not ready yet, and makes it itself when nobody asked.
// The instance is used by one thread at a time, under the lock: an ICU Transliterator is not safe
// for concurrent use.
class PinyinTransliterator
{
public:
    static PinyinTransliterator &instance()
    {
        static PinyinTransliterator self;
        return self;
    }

    // Starts making the transliterator on a worker thread, once; nothing when it exists or is under way.
    void prepare()
    {
        std::lock_guard lock(mutex_);
        // made_ covers a transliterator already taken or made, even one that failed; a valid
        // pending_ covers a worker whose result nobody has fetched yet.
        if (made_ || pending_.valid())
            return;
        try {
            pending_ = std::async(std::launch::async, &PinyinTransliterator::make);
        } catch (const std::system_error &) {
            // No thread to be had: the first use makes it.
        }
    }

    // The lower-case first letter of the character's pinyin, or 0 when it has none.
    char32_t first_letter(char32_t c)
    {
        std::lock_guard lock(mutex_);
        ensure_made();
        // Creation failed: every character then counts as having no pinyin.
        if (!translit_)
            return 0;
        icu::UnicodeString text(static_cast<UChar32>(c));
        translit_->transliterate(text);
        // Steps by code point, since the text is UTF-16 and a character above U+FFFF takes two
        // units.
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 ch = text.char32At(i);
            if (ch == U' ')
                continue;
            // Only the first character that is not a space decides. 中 becomes "zhong" and gives
            // 'z'; a character without a reading is no ASCII letter and gives 0. Setting bit 0x20
            // lowers the case: 'Z' (0x5A) becomes 'z' (0x7A).
            if (is_ascii_letter(char32_t(ch)))
                return char32_t(ch | 0x20);
            return 0;
        }
        return 0;
    }

private:
    PinyinTransliterator() = default;

    // Han-Latin writes pinyin with tone marks and Latin-ASCII then strips them: 安 goes through
    // "ān" to "an". Without the second step first_letter would reject "ā" as no ASCII letter.
    // Returns null when ICU cannot create the chain.
    static std::unique_ptr<icu::Transliterator> make()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin/Names; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }

    // Under the lock: takes the worker's transliterator (waiting for it if need be) or makes one.
    void ensure_made()
    {
        if (made_)
            return;
        // Waiting under the lock cannot deadlock, because make() is static and does not take
        // mutex_. get() leaves the future invalid, so made_ has to record that the result was
        // fetched. It is set for a null result too, so a failed creation is not tried again for
        // each character.
        translit_ = pending_.valid() ? pending_.get() : make();
        made_ = true;
    }

    // Guards made_, pending_ and translit_; prepare() and first_letter() take it before they touch
    // them.
    std::mutex mutex_;
    bool made_ = false;
    // The worker's result until the first use takes it; a pending future's destruction waits for
    // the worker, so the thread never outlives the process's static objects.
    std::future<std::unique_ptr<icu::Transliterator>> pending_;
    // Null until ensure_made() has run, and still null after a failed creation.
    std::unique_ptr<icu::Transliterator> translit_;
};

QString from_ucs4(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// ID and ID_LIKE of the os-release file; both empty when there is none.
std::pair<QString, QString> read_os_release()
{
    // The first of the two files that opens decides, even when it holds neither key.
    for (const QString &path : {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QString id;
        QString id_like;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // Skips comments, lines without "=" and lines with nothing before it.
            if (line.startsWith(u'#') || eq <= 0)
                continue;
            const QString key = line.left(eq);
            QString value = line.mid(eq + 1).trimmed();
            // Strips one matching pair of quotes, so "rhel fedora" in quotes gives the bare words.
            // The size test keeps a lone quote character from counting as both ends.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            if (key == QLatin1String("ID"))
                id = value;
            else if (key == QLatin1String("ID_LIKE"))
                id_like = value;
        }
        return {id, id_like};
    }
    return {};
}

} // namespace

// The patterns end in \z because $ would also match before a final line break. Han characters
// outside this range do not count as Chinese here, although get_initials, which goes by script,
// still looks up their pinyin.
const QRegularExpression Utils::CHINESE_PATTERN(QStringLiteral("^[\\x{4e00}-\\x{9fff}]+\\z"));
const QRegularExpression Utils::PINYIN_PATTERN(QStringLiteral("^[a-zA-Z]+\\z"));
// The Unicode option lets \d match the decimal digits of other scripts, so full-width "１２" is a
// number too; the sign and the point stay ASCII.
const QRegularExpression Utils::NUMBER_PATTERN(QStringLiteral("^-?\\d+(\\.\\d+)?\\z"),
                                               QRegularExpression::UseUnicodePropertiesOption);
const QRegularExpression Utils::ZERO_PATTERN(QStringLiteral("零+"));

// Indexed by group number in num2cn_simple, each group being four decimal digits: 万 is 10^4, 亿
// 10^8 and 万亿 10^12. The four entries are why that method stops below 10^16.
const QStringList Utils::CN_UNITS{QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                  QStringLiteral("万亿")};
// The index is the digit's value, so the order must stay 0 to 9.
const QString Utils::CN_NUMS(QStringLiteral("零一二三四五六七八九"));
// Indexed by a digit's place within its group, counted from the right; the units place has no
// word.
const QStringList Utils::CN_TENS{QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};
// This set and the next are matched whole and case-sensitively against the ID of the os-release
// file.
const QSet<QString> Utils::DEBIAN_LIKE{QStringLiteral("ubuntu"), QStringLiteral("linuxmint"),
                                       QStringLiteral("raspbian"), QStringLiteral("debian")};
const QSet<QString> Utils::RHEL_LIKE{QStringLiteral("rhel"), QStringLiteral("fedora"),
                                     QStringLiteral("almalinux"), QStringLiteral("rocky"),
                                     QStringLiteral("centos")};

// ---------------------------------------------------------------------------------------------------
// Folders and settings

namespace {

// A function-local static, so a reporter can be installed at any point of the start-up, even by
// code that runs before main().
Utils::ErrorReporter &error_reporter()
{
    static Utils::ErrorReporter reporter;
    return reporter;
}

} // namespace

// Nothing synchronises this assignment with report_error, so install the reporter before other
// threads can report. An empty one brings back the plain warning.
void Utils::set_error_reporter(ErrorReporter reporter)
{
    error_reporter() = std::move(reporter);
}

void Utils::report_error(const QString &title, const QString &text, QWidget *parent)
{
    // Without a reporter, as in a program with no windows, the text goes to the warning log and
    // `parent` is unused.
    if (error_reporter())
        error_reporter()(title, text, parent);
    else
        qWarning("%s %s", qUtf8Printable(title), qUtf8Printable(text));
}

// Computes the path without touching the disk. The result always ends in "/": callers append file
// names straight to it, and first_folder_failure relies on it for its prefix test. An empty name
// gives the data folder itself.
QString Utils::user_folder_path(const QString &name)
{
    QString path = QDir::homePath() + QStringLiteral("/zodururoze/");
    if (!name.isEmpty())
        path += name + u'/';
    return path;
}

// Gives the folder's path, creating it when absent, or a null string on failure. A folder that
// already exists is returned at once with its permissions unchanged, which is why
// ensure_config_dir sets them again itself.
QString Utils::ensure_user_folder(const QString &name)
{
    const QString path = user_folder_path(name);
    if (QFileInfo(path).isDir())
        return path;
    const QString root = user_folder_path(QString());
    // Noted before mkpath, which may create the data folder on its way to the subfolder. A data
    // folder made by this call is narrowed to the owner; one that was already there keeps its
    // permissions.
    const bool root_existed = QFileInfo(root).isDir();
    if (QDir().mkpath(path) && QFileInfo(path).isDir()) {
        QFile::setPermissions(path, kOwnerOnlyFolder);
        if (!root_existed)
            QFile::setPermissions(root, kOwnerOnlyFolder);
        return path;
    }
    // Finds out which of the two causes to name: a file that occupies the path, or else a likely
    // lack of write permission.
    const QString in_the_way = blocking_file(path);
    const QString text =
        in_the_way.isEmpty()
            ? QStringLiteral("本地创建目录失败，请确认对于该目录是否有写入权限:") + path
            : QStringLiteral("本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：") +
                  in_the_way;
    if (first_folder_failure(path))
        report_error(QStringLiteral("错误:"), text);
    else
        qWarning("%s", qUtf8Printable(text));
    return QString();
}

// With a plain file named "zodururoze" in the home directory, the path for "config" does not
// exist, but its parent does and is no folder, so that parent is returned. A null string means no
// file blocks the path.
QString Utils::blocking_file(const QString &folder)
{
    // Up from the folder to the first part that exists: a folder (nothing in the way) or the file.
    QString path = QDir::cleanPath(folder);
    for (;;) {
        const QFileInfo info(path);
        if (info.exists())
            return info.isDir() ? QString() : path;
        const QString parent = info.path();
        // The root is its own parent, which ends the walk when nothing on the way up exists.
        if (parent == path)
            return QString();
        path = parent;
    }
}

bool Utils::first_folder_failure(const QString &path)
{
    // Every folder of the tree sits in the data folder, and one that takes no write fails each of
    // them in turn (the configuration at start, the log at the first synchronisation, ...): the user
    // hears of it once a run. Keyed by the data folder, so another home is told again.
    static QMutex mutex;
    static QSet<QString> told;
    const QString root = user_folder_path(QString());
    // A failed "config" thus keeps a later failed "log" quiet, since both map to the data folder;
    // a path elsewhere is its own key.
    const QString key = path.startsWith(root) ? root : path;
    const QMutexLocker lock(&mutex);
    // Look-up and insertion happen under one lock, so of two threads that fail together only one
    // gets true.
    if (told.contains(key))
        return false;
    told.insert(key);
    return true;
}

// Only computes the path, so reading a setting never creates the folder; writers go through
// ensure_config_dir.
QString Utils::get_config_path()
{
    return user_folder_path(QStringLiteral("config"));
}

QString Utils::ensure_config_dir()
{
    const QString path = ensure_user_folder(QStringLiteral("config"));
    // The folder holds the settings and the database: keep it private even when an older run made it.
    if (!path.isNull())
        QFile::setPermissions(path, kOwnerOnlyFolder);
    return path;
}

// Turns the null string of a failure into an empty one that is not null. Callers must test
// isEmpty(), since isNull() would miss the failure.
QString Utils::check_config_base_path()
{
    const QString path = ensure_config_dir();
    return path.isNull() ? QStringLiteral("") : path;
}

std::optional<QString> Utils::load_theme_name()
{
    QSettings settings(get_config_path() + QStringLiteral("config.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("theme"));
    const QVariant value = settings.value(QStringLiteral("name"));
    settings.endGroup();
    if (!value.isValid())
        return std::nullopt;
    // QSettings splits an INI value at unquoted commas, so a hand-written name such as Dark, Blue
    // arrives as a list and is joined again here.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void Utils::save_theme_selection(const QString &theme_name)
{
    const QString folder = ensure_config_dir();
    // Gives up silently, as ensure_user_folder has already reported or logged the failure.
    if (folder.isNull())
        return;
    write_private_settings(folder + QStringLiteral("config.ini"), QStringLiteral("theme"),
                           {{QStringLiteral("name"), theme_name}});
}

// Creates the log file, owner-only, before its path is handed out, so whoever opens it finds those
// permissions in place. A refused name or a missing folder gives an empty string.
QString Utils::build_logger_path(const QString &filename)
{
    if (!is_safe_file_name(filename))
        return QStringLiteral("");
    const QString folder = ensure_user_folder(QStringLiteral("log"));
    if (folder.isNull())
        return QStringLiteral("");
    const QString path = folder + filename + QStringLiteral(".log");
    prepare_private_file(path);
    return QDir::toNativeSeparators(path);
}

// The name becomes part of a file path, so separators and ".." are refused to keep the file inside
// its folder. The test for ".." is broad: "a..b" is refused too. A NUL character would end the
// path early in C file calls. Backslashes are refused on every platform.
bool Utils::is_safe_file_name(const QString &user_name)
{
    if (user_name.isEmpty() || user_name == QLatin1String(".") || user_name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : user_name) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    }
    return true;
}

QVariantMap Utils::load_editor_font_config(const QString &editor_type, const QString &user_name)
{
    // The three keys are present in every result, and an invalid variant stands for a value that
    // is not stored, so callers can read them without checking for the key.
    QVariantMap result{{QStringLiteral("font_name"), QVariant()},
                       {QStringLiteral("font_size"), QVariant()},
                       {QStringLiteral("row_height"), QVariant()}};
    if (!is_safe_file_name(user_name))
        return result;
    QSettings settings(get_config_path() + user_name + QStringLiteral(".ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("editor_setup"));
    result[QStringLiteral("font_name")] = settings.value(editor_type + QStringLiteral("-font_name"));
    result[QStringLiteral("font_size")] = settings.value(editor_type + QStringLiteral("-font_size"));
    // The result key is row_height but the stored key ends in "-line_height".
    // save_editor_font_config writes the same key, so the two must change together.
    result[QStringLiteral("row_height")] = settings.value(editor_type + QStringLiteral("-line_height"));
    settings.endGroup();
    return result;
}

// Stores one user's values in that user's own INI file, with the editor type as key prefix, so
// several editors share the section: type "note" gives "note-font_name". False means the name was
// refused or the folder could not be made.
bool Utils::save_editor_font_config(const QString &user_name, const QString &editor_type,
                                    const QVariant &font_name, const QVariant &font_size,
                                    const QVariant &row_height)
{
    if (!is_safe_file_name(user_name))
        return false;
    const QString folder = check_config_base_path();
    if (folder.isEmpty())
        return false;
    write_private_settings(folder + user_name + QStringLiteral(".ini"), QStringLiteral("editor_setup"),
                           {{editor_type + QStringLiteral("-font_name"), font_name},
                            {editor_type + QStringLiteral("-font_size"), font_size},
                            {editor_type + QStringLiteral("-line_height"), row_height}});
    return true;
}

bool Utils::check_file_is_locked(const QString &file_path)
{
    QFile file(file_path);
    // Whatever cannot be opened for reading counts as locked: a missing file, a denied one or a
    // folder. The folder is tested apart, so the answer does not depend on how the platform opens
    // one.
    if (QFileInfo(file_path).isDir() || !file.open(QIODevice::ReadOnly))
        return true;
    file.close();
    return false;
}

bool Utils::close_file(QFileDevice &file_object)
{
    if (!file_object.isOpen())
        return false;
    file_object.close();
    // close() writes out buffered data first, so a failed write may show only now; the error must
    // be read after it, not before.
    return file_object.error() == QFileDevice::NoError;
}

// Opens the file for reading and closes that same descriptor again. Handles held elsewhere stay
// open; the result tells whether the open and the close worked.
bool Utils::release_file_resource(const QString &file_path, QString *error)
{
#ifdef Q_OS_WIN
    // wchar_t has 16 bits on Windows, so the UTF-16 path passes unchanged, whatever the code page.
    const int fd =
        _wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file_path).utf16()), _O_RDONLY);
    if (fd < 0) {
        set_error(error, QStringLiteral("Cannot open %1").arg(file_path));
        return false;
    }
    return _close(fd) == 0;
#else
    // O_CLOEXEC keeps the descriptor from leaking into a program started by another thread
    // meanwhile.
    const int fd = ::open(QFile::encodeName(file_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(
            error,
            QStringLiteral("Cannot open %1: %2").arg(file_path, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (::close(fd) != 0) {
        set_error(error, QStringLiteral("Cannot close %1").arg(file_path));
        return false;
    }
    return true;
#endif
}

// Three outcomes: "1" gives true; a missing key, a blank value or another whole number such as "0"
// or "2" gives false; a value that is no whole number, such as "yes" or a comma list, gives an
// empty optional. Callers must tell the empty optional from false.
std::optional<bool> Utils::load_arcylic_config()
{
    QSettings settings(QDir::homePath() + QStringLiteral("/quorin-note/config/config.ini"),
                       QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("startup"));
    const QVariant value = settings.value(QStringLiteral("arcylic_effect"));
    settings.endGroup();
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number == 1;
}

// ---------------------------------------------------------------------------------------------------
// Remembered-password key and cipher

QByteArray Utils::generate_key(const QString &password, const QByteArray &salt)
{
    // The same password and salt give the same key, so the salt has to be kept with the encrypted
    // data for a later decryption.
    return CryptoUtil::pbkdf2_hmac_sha256(password.toUtf8(), salt, kKeyIterations, kKeyLength);
}

// Returns the IV followed by the cipher text. CFB needs no padding, so 20 bytes of data give 36
// bytes. The IV is drawn anew for each call, so equal data under one key gives different results.
std::optional<QByteArray> Utils::encrypt_data(const QByteArray &data, const QByteArray &key, QString *error)
{
    if (!valid_key_length(key, error))
        return std::nullopt;
    const QByteArray iv = CryptoUtil::random_bytes(kIvLength);
    // A short result means the random source failed; going on would break the fixed layout that
    // decrypt_data expects.
    if (iv.size() != kIvLength) {
        set_error(error, QStringLiteral("No random initialisation vector available"));
        return std::nullopt;
    }
    const auto cipher_text = CryptoUtil::aes_cfb128(key, iv, data, true, error);
    if (!cipher_text)
        return std::nullopt;
    return iv + *cipher_text;
}

// CFB cannot tell a wrong key: one of valid length gives meaningless bytes instead of an error, so
// the caller must judge the content.
std::optional<QByteArray> Utils::decrypt_data(const QByteArray &encrypted_data, const QByteArray &key,
                                              QString *error)
{
    if (!valid_key_length(key, error))
        return std::nullopt;
    // Exactly 16 bytes pass: that is an IV alone, the form empty data takes.
    if (encrypted_data.size() < kIvLength) {
        set_error(error, QStringLiteral("Encrypted data shorter than its initialisation vector"));
        return std::nullopt;
    }
    return CryptoUtil::aes_cfb128(key, encrypted_data.left(kIvLength), encrypted_data.mid(kIvLength), false,
                                  error);
}

// ---------------------------------------------------------------------------------------------------
// Text, numbers and dates

QString Utils::check_string_type(const QString &s)
{
    if (s.isEmpty())
        return QString();
    // The three patterns accept disjoint sets, so their order does not affect the answer. "-3.50"
    // is "digit", "abc" is "alpha" and "基金" is "chinese", while "基金A", "1." or text with a space
    // falls through to "mix".
    if (NUMBER_PATTERN.match(s).hasMatch())
        return QStringLiteral("digit");
    if (PINYIN_PATTERN.match(s).hasMatch())
        return QStringLiteral("alpha");
    if (CHINESE_PATTERN.match(s).hasMatch())
        return QStringLiteral("chinese");
    return QStringLiteral("mix");
}

// "华夏A50" gives "HXA": one letter for each Chinese character, then only the first character of the
// run "A50". "50ETF基金" gives "5JJ".
QString Utils::get_initials(const QString &text)
{
    // Items in order: the first letter of each Chinese character's pinyin, or a run of characters
    // without pinyin as one item; each item gives its first character in upper case.
    auto &pinyin = PinyinTransliterator::instance();
    QString result;
    bool in_plain_run = false;
    for (const char32_t c : text.toUcs4()) {
        // The script test comes first so that plain text never takes the transliterator's lock or
        // waits for it. A Han character without pinyin gives 0 as well and joins the plain run.
        const char32_t letter = QChar::script(c) == QChar::Script_Han ? pinyin.first_letter(c) : 0;
        if (letter) {
            // `letter` lies in a..z, so subtracting 0x20 gives the capital.
            result += QChar(char16_t(letter - 0x20));
            in_plain_run = false;
        } else if (!in_plain_run) {
            result += from_ucs4(c).toUpper();
            in_plain_run = true;
        }
    }
    return result;
}

void Utils::prepare_initials()
{
    PinyinTransliterator::instance().prepare();
}

// Gives `n` days, not always two, newest first and starting from yesterday. Only weekends are left
// out; public holidays count as workdays. On a Monday with n = 2, Sunday and Saturday are skipped
// and the result is Friday, Thursday. An `n` of 0 or less gives an empty list.
QList<QDate> Utils::get_last_two_workdays(int n)
{
    QList<QDate> days;
    QDate day = Clock::today().addDays(-1);
    while (days.size() < n) {
        if (day.dayOfWeek() <= 5)
            days.append(day);
        day = day.addDays(-1);
    }
    return days;
}

QString Utils::version_platform()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return get_package_manager();
#endif
}

QString Utils::get_package_manager()
{
    const auto [id, id_like] = read_os_release();
    // The decision itself sits in the overload, which gets the distribution and the program
    // look-up as arguments and so can run without this machine's files.
    return get_package_manager(
        id, id_like, [](const QString &name) { return !QStandardPaths::findExecutable(name).isEmpty(); });
}

QString Utils::get_package_manager(const QString &distro_id, const QString &distro_id_like,
                                   const std::function<bool(const QString &)> &has_executable)
{
    // The distribution's own name goes before the tools found, because a Debian system may have
    // the rpm tool installed, and the other way round. Only an unrecognised distribution is judged
    // by its tools, rpm first.
    if (DEBIAN_LIKE.contains(distro_id))
        return QStringLiteral("deb");
    if (RHEL_LIKE.contains(distro_id) || distro_id_like == QLatin1String("rhel"))
        return QStringLiteral("rpm");
    if (has_executable && has_executable(QStringLiteral("rpm")))
        return QStringLiteral("rpm");
    if (has_executable && has_executable(QStringLiteral("dpkg")))
        return QStringLiteral("deb");
    return QStringLiteral("unknown");
}

// "2026-5-6T7:08:09.123" becomes "2026-05-06 07:08:09": fields are padded and the fraction is
// dropped, not rounded. A zone suffix such as "Z" matches neither pattern and gives an empty
// optional.
std::optional<QString> Utils::convert_datetime_format(const QString &text)
{
    static const QRegularExpression plain(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})T([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\\z"));
    static const QRegularExpression fraction(QStringLiteral(
        "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})T([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\\.[0-9]{1,6}\\z"));
    const auto match = (text.contains(u'.') ? fraction : plain).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The patterns check only the shape, so month 13 or hour 25 gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// "2026/5/6" becomes "2026-05-06"; "2026/2/30" has the right shape but is no date and gives an
// empty optional.
std::optional<QString> Utils::convert_date_format(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})\\z"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps the instant and changes only the zone it is shown in. The value must therefore already be
// marked as UTC; one marked as local time is not reinterpreted. An invalid value comes back as it
// is.
QDateTime Utils::utc_datetime_to_local(const QDateTime &dt_datetime)
{
    if (!dt_datetime.isValid())
        return dt_datetime;
    QTimeZone zone(QTimeZone::systemTimeZoneId());
    // Qt may not know the zone by the name the system gives; the system zone object then takes its
    // place.
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    return dt_datetime.toTimeZone(zone);
}

std::optional<QString> Utils::num2cn_simple(qint64 n)
{
    // 10^16, the first number that would need a fifth group and so an entry beyond CN_UNITS.
    constexpr qint64 limit = 10'000'000'000'000'000LL;
    if (n < 0 || n >= limit)
        return std::nullopt;
    if (n == 0)
        return QStringLiteral("零");

    // Reads one group from its digits; `digits` holds the group's value without leading zeros, or padded
    // to four digits for a group below a non-zero higher group (so 15 there reads 零一十五).
    const auto read_group = [](const QString &digits) {
        QString out;
        const qsizetype len = digits.size();
        for (qsizetype i = 0; i < len; ++i) {
            const int d = digits.at(i).digitValue();
            // The digit's place from the right, which selects 十, 百 or 千. A 1 in the tens place
            // loses its 一 only in a group of exactly two digits: 15 reads 十五, but 115 reads 一百一十五.
            const qsizetype pos = len - 1 - i;
            if (d == 0)
                out += u'零';
            else if (d == 1 && pos == 1 && len == 2)
                out += CN_TENS.at(1);
            else
                out += CN_NUMS.at(d) + CN_TENS.at(pos);
        }
        // A run of zeros is read once and closing zeros not at all: 1005 goes from 一千零零五 to 一千零五,
        // and 1200 ends as 一千二百.
        out.replace(ZERO_PATTERN, QStringLiteral("零"));
        while (out.endsWith(u'零'))
            out.chop(1);
        return out;
    };

    // Lowest group first, so an index is also the index into CN_UNITS: 120005 gives 5 and 12.
    QList<int> groups;
    for (qint64 rest = n; rest > 0; rest /= 10000)
        groups.append(int(rest % 10000));

    QString result;
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        const int group = groups.at(i);
        // A zero group drops its unit too, so 100000000 reads 一亿 without a stray 万.
        if (group == 0)
            continue;
        // The padding supplies the linking 零: in 120005 the lower group becomes "0005", and the
        // whole reads 十二万零五.
        const QString digits = result.isEmpty() ? QString::number(group)
                                                : QStringLiteral("%1").arg(group, 4, 10, QLatin1Char('0'));
        result += read_group(digits) + CN_UNITS.at(i);
    }
    return result;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
// Monday stays.
QDate Utils::get_first_day_of_this_week(const QDate &dt_date)
{
    return dt_date.addDays(-(dt_date.dayOfWeek() - 1));
}

// Moves the date only; the time of day is kept, so the result is not midnight unless the input
// was.
QDateTime Utils::get_first_day_of_this_week(const QDateTime &dt_date)
{
    return dt_date.addDays(-(dt_date.date().dayOfWeek() - 1));
}

// Gives the Monday of the week that holds the first of the month, which can lie in the month
// before: for 2026-05-20 the first is a Friday, so the result is 2026-04-27.
QDate Utils::get_first_day_of_this_month(const QDate &dt_date)
{
    const QDate first(dt_date.year(), dt_date.month(), 1);
    return get_first_day_of_this_week(first);
}

QDate Utils::get_first_day_of_this_month(const QDateTime &dt_date)
{
    return get_first_day_of_this_month(dt_date.date());
}

QString Utils::bytes_to_readable(double bytes_value)
{
    static const char *const units[] = {"字节", "KB", "MB", "GB"};
    double scale = 1.0;
    for (int i = 0; i < 4; ++i) {
        // Takes the first unit in which the value stays below 1024, and GB for anything larger:
        // 1536 gives "1.50 KB", and 2048 GB stays in GB. Negative values pass the first test and
        // are shown in bytes.
        if (bytes_value < scale * 1024.0 || i == 3) {
            // The whole part, written from the double so no value can overflow an integer cast
            // (adding 0.0 turns -0 into 0).
            if (i == 0)
                return QString::number(std::trunc(bytes_value) + 0.0, 'f', 0) + u' ' +
                       QString::fromUtf8(units[0]);
            return QString::number(bytes_value / scale, 'f', 2) + u' ' + QString::fromUtf8(units[i]);
        }
        scale *= 1024.0;
    }
    return QString();
}

std::optional<qint64> Utils::divide_and_round_up(qint64 a, qint64 b, QString *error)
{
    if (b == 0) {
        set_error(error, QStringLiteral("除数不能为0"));
        return std::nullopt;
    }
    // The one pair whose quotient, 2^63, does not fit in 64 bits; dividing it is undefined
    // behaviour in C++.
    if (a == std::numeric_limits<qint64>::min() && b == -1) {
        set_error(error, QStringLiteral("Quotient out of range"));
        return std::nullopt;
    }
    qint64 quotient = a / b;
    qint64 remainder = a % b;
    // C++ division rounds towards zero, so a remainder whose sign differs from the divisor's means
    // the quotient lies above the floor. For -7 / 2 it goes from -3 remainder -1 to -4 remainder
    // 1, and the last line adds 1 to give -3. For 7 / 2 the floor 3 becomes 4.
    if (remainder != 0 && ((remainder < 0) != (b < 0))) {
        quotient -= 1; // floor division
        remainder += b;
    }
    return remainder != 0 ? quotient + 1 : quotient;
}

std::optional<QString> Utils::get_file_hash(const QString &file_path, const QString &algorithm,
                                            QString *error)
{
    // The usual spellings "sha3_256", "sha512_256", "blake2b" and "blake2s" name the digests that
    // libcrypto calls "SHA3-256", "SHA512-256", "BLAKE2b512" and "BLAKE2s256". Extendable-output
    // digests (shake) have no fixed length and are not offered.
    QString name = algorithm.trimmed().toLower();
    if (name == QLatin1String("blake2b"))
        name = QStringLiteral("blake2b512");
    else if (name == QLatin1String("blake2s"))
        name = QStringLiteral("blake2s256");
    else if (name.startsWith(QLatin1String("sha3_")) || name.startsWith(QLatin1String("sha512_")))
        name.replace(u'_', u'-');
    const EVP_MD *md =
        name.startsWith(QLatin1String("shake")) ? nullptr : EVP_get_digestbyname(name.toLatin1().constData());
    if (!md) {
        set_error(error, QStringLiteral("Unsupported hash type %1").arg(algorithm));
        return std::nullopt;
    }
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        set_error(error, QStringLiteral("Cannot read %1: %2").arg(file_path, file.errorString()));
        return std::nullopt;
    }
    // The smart pointer frees the context on each of the returns below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) {
        set_error(error, QStringLiteral("Digest set-up failed"));
        return std::nullopt;
    }
    // Reading in pieces keeps memory use the same for a file of any size.
    QByteArray chunk(8192, '\0');
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        // A negative count is a read error and 0 the end of the file; mixing them up would pass
        // off the digest of a partial file as the whole one's.
        if (got < 0) {
            set_error(error, QStringLiteral("Cannot read %1: %2").arg(file_path, file.errorString()));
            return std::nullopt;
        }
        if (got == 0)
            break;
        EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        set_error(error, QStringLiteral("Digest failed"));
        return std::nullopt;
    }
    // `length` is the size this digest really has, and only that part of the buffer is filled.
    // SHA-256 gives 32 bytes, hence 64 lower-case hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QList<QColor> Utils::generate_rainbow_colors(int n)
{
    QList<QColor> colors;
    // Hues are i/n: for 4 colours 0, 0.25, 0.5 and 0.75. Hue 1 is left out because it is the same
    // red as 0. With `n` of 0 or less the loop does not run, so nothing is divided by zero.
    for (int i = 0; i < n; ++i)
        colors.append(QColor::fromHsvF(float(i) / float(n), 0.9f, 0.95f));
    return colors;
}

QStringList Utils::get_last_two_trade_days(const QVariantMap &dct_fund_info)
{
    return get_last_two_trade_days(dct_fund_info.keys());
}

// Returns every distinct date found, newest first, not only two; a caller that wants two takes the
// first ones and must allow for fewer.
QStringList Utils::get_last_two_trade_days(const QStringList &keys)
{
    QStringList dates;
    for (const QString &key : keys) {
        if (key.contains(QStringLiteral("单位净值"))) {
            // The key must begin with its date in ten characters, as in "2026-05-26"; nothing here
            // checks that they form one.
            const QString date = key.left(10);
            if (!dates.contains(date))
                dates.append(date);
        }
    }
    // Sorting as text matches the order of the dates only because year, month and day come in that
    // order at fixed width.
    std::sort(dates.begin(), dates.end(), std::greater<QString>());
    return dates;
}
