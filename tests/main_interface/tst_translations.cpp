// The Chinese catalogues of the program folder carry the visible texts that once showed in English
// under the Chinese locale (title-bar tool tips, the about box's lines, the synchronisation's
// completion), and a text with values keeps its values in place.
#include "components/msg_box.h"
#include "components/site_links.h"
#include "components/title_bar_button.h"
#include "main_interface/about_dlg.h"
#include "main_interface/start_up.h"
#include "services/sync/fund_data_sync.h"
#include "user_ops/start_widget.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

namespace {

// The variable that makes this executable the start of a program instead of the test run.
constexpr char child_variable[] = "TAMREL_TST_LANGUAGE_START";

// A start as the program makes it, in a process of its own whose environment is the machine's: the
// language step of the start-up, then the start window, and a question over it. Prints, one a line,
// the start window's sign-in button and the question's buttons as they reach the screen.
int start_as_the_program(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto translators = start_up::install_language(app);
    MsgBox::Recorder boxes;
    StartWidget start(nullptr);
    QStringList seen;
    const auto *login = start.findChild<QPushButton *>(QStringLiteral("btn_login"));
    seen << (login ? login->text() : QStringLiteral("(no sign-in button)"));
    MsgBox::question(&start, QStringLiteral("?"), QStringLiteral("?"), [](QMessageBox::StandardButton) {});
    if (!QTest::qWaitFor([&boxes] { return boxes.count() == 1; }, 10000))
        return 2;
    seen << boxes.shown().first().button_texts;
    std::fputs(seen.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
        for (const char *name : {"main_interface_zh_CN.qm", "user_ops_zh_CN.qm", "updater_zh_CN.qm"}) {
            auto *translator = new QTranslator(this);
            QVERIFY2(translator->load(QString::fromLatin1(name), folder), name);
            QCoreApplication::installTranslator(translator);
        }
    }

    // Chinese whatever the machine's locale, none set included; English only where the settings
    // file says so. The start runs in a process of its own, with the locale variables as a user's
    // machine has them (the test run's own are set for the tests).
    void start_language_whatever_the_locale_data()
    {
        QTest::addColumn<QStringList>("variables"); // NAME=value set; every other locale variable unset
        QTest::addColumn<QString>("language");      // startup/language in the settings file; empty: none
        QTest::addColumn<QStringList>("seen");
        const QStringList chinese = {QStringLiteral("登录"), QStringLiteral("是(&Y)"),
                                     QStringLiteral("否(&N)")};
        QTest::newRow("no locale set") << QStringList() << QString() << chinese;
        QTest::newRow("POSIX") << QStringList{"LC_ALL=POSIX"} << QString() << chinese;
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << QString() << chinese;
        QTest::newRow("English machine") << QStringList{"LANG=en_US.UTF-8"} << QString() << chinese;
        QTest::newRow("Chinese machine") << QStringList{"LANG=zh_CN.UTF-8"} << QString() << chinese;
        QTest::newRow("settings say default") << QStringList() << "default" << chinese;
        QTest::newRow("settings say en") << QStringList() << "en" << QStringList{"Login", "&Yes", "&No"};
    }
    void start_language_whatever_the_locale()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, language);
        QFETCH(QStringList, seen);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (!language.isEmpty()) {
            QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/zodururoze/config")));
            QSettings settings(home.path() + QStringLiteral("/zodururoze/config/config.ini"),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("startup/language"), language);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
                name.startsWith(QLatin1String("LC_")))
                environment.remove(name);
        }
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QString::fromLatin1(child_variable), QStringLiteral("1"));
        QProcess start;
        start.setProcessEnvironment(environment);
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n')), seen);
    }

    void entries_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("minimise") << "TitleBarButton"
                                  << "Minimize"
                                  << "最小化";
        QTest::newRow("maximise") << "TitleBarButton"
                                  << "Maximize"
                                  << "最大化";
        QTest::newRow("restore") << "TitleBarButton"
                                 << "Restore"
                                 << "还原";
        QTest::newRow("close") << "TitleBarButton"
                               << "Close"
                               << "关闭";
        QTest::newRow("website") << "AboutBasicWidget"
                                 << "Website: %1"
                                 << "网站：%1";
        QTest::newRow("e-mail") << "AboutBasicWidget"
                                << "E-mail: %1"
                                << "电子邮箱：%1";
        QTest::newRow("request failed") << "MainWindow"
                                        << "Data request failed"
                                        << "数据请求失败";
        QTest::newRow("countdown") << "LoginBySmsWidget"
                                   << "Remaining(%1)seconds."
                                   << "剩余(%1)秒.";
        QTest::newRow("code of unknown outcome, timed out")
            << "LoginBySmsWidget"
            << "The request for a verification code got no answer in time, so it is not known whether the "
               "message was sent. Please wait for it on your phone; you can ask for a new code when the "
               "countdown ends."
            << "获取验证码的请求没有及时得到应答，无法确定短信是否已经发出。请留意手机短信；倒计时结束后可以"
               "重新获取验证码。";
        QTest::newRow("code of unknown outcome, cut")
            << "LoginBySmsWidget"
            << "The connection broke off before the answer to the request for a verification code came, so "
               "it is not known whether the message was sent. Please wait for it on your phone; you can ask "
               "for a new code when the countdown ends."
            << "获取验证码的请求在应答到达前连接中断，无法确定短信是否已经发出。请留意手机短信；倒计时结束后"
               "可以重新获取验证码。";
        QTest::newRow("reset code of unknown outcome")
            << "RetrievePasswordDialog"
            << "The request for a verification code got no whole answer, so it is not known whether the "
               "message was sent. Please wait for it on your phone; you can ask for a new code when the "
               "countdown ends."
            << "获取验证码的请求没有得到完整应答，无法确定短信是否已经发出。请留意手机短信；倒计时结束后可以"
               "重新获取验证码。";
        QTest::newRow("reset countdown") << "RetrievePasswordDialog"
                                         << "Remaining(%1)seconds."
                                         << "剩余(%1)秒.";
        QTest::newRow("unfinished synchronisation")
            << "MainWindow"
            << "The last data synchronization did not finish. Synchronize the data again now?"
            << "上次数据同步未完成，请确认是否立即重新同步数据？";
        QTest::newRow("database without writes")
            << "MainWindow"
            << "The local database cannot be written, so synchronized data and followed funds cannot be "
               "kept. Please check that this directory can be written:%1 (%2)"
            << "本地数据库无法写入，同步的数据和关注的基金都无法保存。请检查此目录是否可写：%1 (%2)";
        QTest::newRow("database without tables")
            << "MainWindow"
            << "The local database lacks its tables and they could not be made from the template:%1 (%2)"
            << "本地数据库缺少数据表，且无法从模板创建：%1 (%2)";
        QTest::newRow("download progress") << "DownloadThread"
                                           << "The file has been downloaded:(%1 Byte/%2 Byte) %3%"
                                           << "文件已下载：(%1 字节/%2 字节) %3%";
    }

    void entries()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, chinese);
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()),
                 chinese);
    }

    void texts_in_use_are_translated()
    {
        TitleBarButton minimise(TitleBarButton::Kind::Minimize);
        QCOMPARE(minimise.toolTip(), QStringLiteral("最小化"));
        // The version line is the same in every language.
        QVERIFY(AboutBasicWidget::information_text().contains(QStringLiteral("\n\nversion: ")));
        QCOMPARE(AboutBasicWidget::website_line(), QStringLiteral("网站：") + SiteLinks::website());
        // The completion is all Chinese: no English piece beside the Chinese one.
        QCOMPARE(FundDataSync::completion_text(12.5), QStringLiteral("同步完成,用时：12.5秒."));
        // So are the endings of a run that did not store every list.
        FundDataSync::RunOutcome outcome;
        QCOMPARE(FundDataSync::outcome_text(outcome, 3.0),
                 QStringLiteral("同步未保存任何数据,用时：3.0秒,详见日志。"));
        outcome.stored_lists = 4;
        QCOMPARE(FundDataSync::outcome_text(outcome, 3.0),
                 QStringLiteral("同步未完成：5 项数据中 4 项已保存,用时：3.0秒,详见日志。"));
        outcome.stored_lists = 5;
        outcome.left_out_rows = 2;
        QCOMPARE(FundDataSync::outcome_text(outcome, 3.0),
                 QStringLiteral("同步完成,用时：3.0秒.略过无法读取的数据 2 行。"));
        outcome.left_out_rows = 0;
        QCOMPARE(FundDataSync::outcome_text(outcome, 3.0), QStringLiteral("同步完成,用时：3.0秒."));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(child_variable))
        return start_as_the_program(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translations.moc"
