#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFileDevice>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

// Class-level helpers shared by the whole program: the per-user folder tree under <home>/zodururoze/,
// the settings file config.ini, the remembered-password key derivation and cipher, and date, number
// and text conversions. Never constructed; the one state it keeps is which folder failures were told
// (first_folder_failure). Operations that can fail for bad input return an empty optional (and the
// reason through `error` where one is asked for); none throws.
class Utils
{
public:
    Utils() = delete;

    // --- reporting to the user ---

    // How a routine here tells the user about a failure it cannot return (a folder that cannot be
    // made): a critical box with `title` and `text` over `parent`. The widget library installs its
    // message box at start; until then the failure goes to the log as a warning.
    using ErrorReporter = std::function<void(const QString &title, const QString &text, QWidget *parent)>;
    static void set_error_reporter(ErrorReporter reporter);
    static void report_error(const QString &title, const QString &text, QWidget *parent = nullptr);

    // --- folders and settings ---

    // <home>/zodururoze/<name>/ (ending in "/"); <home>/zodururoze/ itself for an empty name.
    static QString user_folder_path(const QString &name);
    // Makes <home>/zodururoze/<name>/ with its parents (owner-only) unless it exists. On failure reports
    // (report_error) the critical box "错误:" / "本地创建目录失败，请确认对于该目录是否有写入权限:" + path
    // and returns a null text; when a file stands in the way (blocking_file) the box names it instead:
    // "本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件:" + that file.
    // After the first failure of a run (see first_folder_failure) only a warning goes to the log.
    static QString ensure_user_folder(const QString &name);
    // The file that stands where a folder on the way to `folder` should be (the first part of the path
    // that exists and is no folder), so that the folder cannot be made; empty when there is none.
    static QString blocking_file(const QString &folder);
    // Whether a folder of the data folder that cannot be made is the first such failure of this run
    // for that data folder: true once, false after (thread-safe). Whoever tells the user of such a
    // failure asks first, so one cause gives one box, not one per folder or step that needs it.
    static bool first_folder_failure(const QString &path);

    // The theme stored under theme/name in config.ini, or empty when the file, group or key is missing.
    // Makes no folder and no file.
    static std::optional<QString> load_theme_name();
    // Stores the theme under theme/name; writes nothing when the configuration folder cannot be made.
    static void save_theme_selection(const QString &theme_name);

    // <home>/zodururoze/log/<filename>.log in native separators, the folder made if needed and the file
    // made owner-only; the empty text when the folder cannot be made (after the error box), or without a
    // box when `filename` could leave the folder.
    static QString build_logger_path(const QString &filename);

    // Font settings of one editor kind for one user, from <home>/zodururoze/config/<user_name>.ini:
    // entries font_name, font_size and row_height, each null when missing. A user name that could leave
    // the folder (empty, ".", "..", a separator) is refused: the three entries are null.
    static QVariantMap load_editor_font_config(const QString &editor_type, const QString &user_name);
    // Stores the three values; false when the name is refused or the folder cannot be made.
    static bool save_editor_font_config(const QString &user_name, const QString &editor_type,
                                        const QVariant &font_name, const QVariant &font_size,
                                        const QVariant &row_height);
    // Whether `user_name` may be used as the editor-font file name.
    static bool is_safe_file_name(const QString &user_name);

    // True when the file cannot be opened for reading (missing, no permission, held, other I/O failure).
    static bool check_file_is_locked(const QString &file_path);
    // Closes an open file; false when it was not open or closing reported an error.
    static bool close_file(QFileDevice &file_object);
    // Opens the path read-only at the operating-system level and closes it at once; false on failure.
    static bool release_file_resource(const QString &file_path, QString *error = nullptr);

    // Setting startup/arcylic_effect of <home>/quorin-note/config/config.ini: true exactly when it is 1;
    // missing or empty gives false; a value that is not a whole number gives an empty result.
    static std::optional<bool> load_arcylic_config();

    // --- remembered-password key and cipher ---

    // PBKDF2-HMAC-SHA256, 100000 iterations, 32 bytes, over the UTF-8 of `password`.
    static QByteArray generate_key(const QString &password, const QByteArray &salt);
    // A fresh 16-byte vector followed by the AES-CFB128 cipher text (same length as `data`).
    // Empty result when the key is not 16, 24 or 32 bytes long.
    static std::optional<QByteArray> encrypt_data(const QByteArray &data, const QByteArray &key,
                                                  QString *error = nullptr);
    // The inverse of encrypt_data. Empty result for a key of the wrong length or fewer than 16 bytes.
    // A wrong key gives other bytes of the same length, not an error.
    static std::optional<QByteArray> decrypt_data(const QByteArray &encrypted_data, const QByteArray &key,
                                                  QString *error = nullptr);

    // --- text, numbers and dates ---

    // "digit", "alpha", "chinese" or "mix"; a null QString for an empty or null text.
    static QString check_string_type(const QString &s);
    // Capital initials of the pinyin of the Chinese characters; a run of other characters adds its
    // first character (ETF联接 gives ELJ).
    static QString get_initials(const QString &text);
    // Starts making what get_initials needs (ICU's transliterator, 100-150 ms) on a worker thread, so
    // the first page that asks does not stall; a call before it is ready waits for it. Once per run.
    static void prepare_initials();
    // The n most recent weekdays before today (Clock::today()), most recent first.
    static QList<QDate> get_last_two_workdays(int n = 2);
    // "deb", "rpm" or "unknown" for the running system (os-release, then rpm/dpkg on PATH).
    static QString get_package_manager();
    // The platform value of the version check: "windows" on Windows, else the package kind.
    static QString version_platform();
    // The same decision from given facts; `has_executable` answers whether a tool is on PATH.
    static QString get_package_manager(const QString &distro_id, const QString &distro_id_like,
                                       const std::function<bool(const QString &)> &has_executable);

    // "2024-01-02T03:04:05[.ffffff]" to "2024-01-02 03:04:05"; empty for any other shape.
    static std::optional<QString> convert_datetime_format(const QString &text);
    // "2024/01/02" to "2024-01-02"; empty for any other shape.
    static std::optional<QString> convert_date_format(const QString &text);
    // The same instant in the local time zone (found by its IANA name); a date-time without a zone
    // is taken as local time.
    static QDateTime utc_datetime_to_local(const QDateTime &dt_datetime);
    // 0 <= n < 10^16 as Chinese numerals (101 一百零一, 10001 一万零一); empty outside that range.
    static std::optional<QString> num2cn_simple(qint64 n);
    // The Monday of the date's week; a date-time keeps its time of day.
    static QDate get_first_day_of_this_week(const QDate &dt_date);
    static QDateTime get_first_day_of_this_week(const QDateTime &dt_date);
    // The Monday on or before the first day of the date's month.
    static QDate get_first_day_of_this_month(const QDate &dt_date);
    static QDate get_first_day_of_this_month(const QDateTime &dt_date);
    // "1023 字节", "1.50 KB", "1.00 MB", "5120.00 GB".
    static QString bytes_to_readable(double bytes_value);
    // Quotient of a by b rounded up (-7 by 2 gives -3); empty with "除数不能为0" for b = 0.
    static std::optional<qint64> divide_and_round_up(qint64 a, qint64 b, QString *error = nullptr);
    // Lower-case hex digest of the file by the named digest ("md5", "sha256", ...); empty for an
    // unknown digest or an unreadable file.
    static std::optional<QString> get_file_hash(const QString &file_path, const QString &algorithm = "md5",
                                                QString *error = nullptr);
    // n colours with evenly spaced hues, saturation 0.9, value 0.95.
    static QList<QColor> generate_rainbow_colors(int n);
    // The first ten characters of every key containing "单位净值", each once, newest first.
    static QStringList get_last_two_trade_days(const QVariantMap &dct_fund_info);
    static QStringList get_last_two_trade_days(const QStringList &keys);

    static const QRegularExpression CHINESE_PATTERN;
    static const QRegularExpression PINYIN_PATTERN;
    static const QRegularExpression NUMBER_PATTERN;
    static const QRegularExpression ZERO_PATTERN;

private:
    static QString get_config_path();
    static QString ensure_config_dir();
    static QString check_config_base_path();

    static const QStringList CN_UNITS;
    static const QString CN_NUMS;
    static const QStringList CN_TENS;
    static const QSet<QString> DEBIAN_LIKE;
    static const QSet<QString> RHEL_LIKE;
};
