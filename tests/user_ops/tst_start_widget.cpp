// The start window: its frame, the page stack's switches and the "Check update" command
// against the loopback stand-in service.

#include "fake_sign_in_target.h"
#include "local_service_fixture.h"
#include "service_fault.h"
#include "service_state.h"
#include "temp_home.h"

#include "common/service_client.h"
#include "common/settings.h"
#include "components/msg_box.h"
#include "components/site_links.h"
#include "components/standard_title_bar.h"
#include "components/title_bar_button.h"
#include "user_ops/signup_widget.h"
#include "user_ops/start_widget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

#include <memory>

// Registered with QDesktopServices for the web schemes, so an address the window opens lands in
// `urls` instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // setUrlHandler() finds this slot by its name and its single QUrl argument at run time, so a
    // rename still compiles but no address arrives any more.
    void open(const QUrl &url) { urls << url; }
};

// Marks the prompt's button labels, so a test can tell they went through the window's own texts.
class ButtonLabelTranslator : public QTranslator
{
public:
    // A null string means "not translated here", so Qt falls back to the source text and only the
    // two labels of the StartWidget context come out marked, "OK" as "<OK>".
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "StartWidget") == 0 &&
            (qstrcmp(source, "OK") == 0 || qstrcmp(source, "Cancel") == 0))
            return QStringLiteral("<") + QLatin1String(source) + QStringLiteral(">");
        return QString();
    }
    // The base class counts as empty while it has loaded no file, and installTranslator() reports
    // failure for an empty translator.
    bool isEmpty() const override { return false; }
};

// Qt Test runs init() and cleanup() around each test function and around each data row, so no row
// sees the window, recorded boxes or service of another. The slots ending in _data fill the table
// that the slot of the same name reads with QFETCH.
class TestStartWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frame_and_content();
    void centred_position_data();
    void centred_position();
    void page_switches_keep_texts();
    void mobile_field_has_focus_and_keeps_every_digit();
    void version_current_data();
    void version_current();
    void version_newer_offers_download();
    void version_check_failures_data();
    void version_check_failures();
    void closing_drops_what_it_waits_for_data();
    void closing_drops_what_it_waits_for();

private:
    // Triggers the menu action directly, without opening the menu. The request goes out
    // asynchronously, so callers wait for its box or for the service to have seen it.
    void check_update()
    {
        auto *action = start->findChild<QAction *>(QStringLiteral("act_check_update"));
        QVERIFY(action);
        action->trigger();
    }
    // Sets what the service's own version route answers from, in contrast to set_reply(), which
    // replaces the route's answer.
    void set_version(qint64 internal_num, const QString &package_url = QString())
    {
        // The change is made under the service's lock, because requests are answered on another
        // thread.
        service->service().with_state([&](ServiceState &state) {
            state.version_internal_num = internal_num;
            state.version_text = QStringLiteral("0.13.0");
            // The notes mix an ASCII and a full-width semicolon on purpose: the prompt is expected
            // to break the text into three lines at both.
            state.version_release_note = QStringLiteral("修复问题;新增功能；优化");
            state.version_package_url = package_url;
        });
    }

    // Held by pointer so that init() can build them and cleanup() can release them in a chosen
    // order for every run.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<FakeSignInTarget> target;
    // Built on a raw pointer to `target`, which therefore has to outlive it.
    std::unique_ptr<StartWidget> start;
    std::unique_ptr<UrlCatcher> catcher;
};

// Builds the surroundings before the window: when the window is constructed, the service, the box
// recorder and the address handlers are already in place, so nothing it does can reach the real
// desktop.
void TestStartWidget::init()
{
    home = std::make_unique<TempHome>();
    service = std::make_unique<LocalServiceFixture>(10);
    // QVERIFY leaves init() at once on failure, so the pointers below stay null; cleanup() copes
    // with that because reset() on an empty pointer does nothing.
    QVERIFY(service->isValid());
    boxes = std::make_unique<MsgBox::Recorder>();
    catcher = std::make_unique<UrlCatcher>();
    // Handlers are registered per scheme, hence one call each for http and https.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), catcher.get(), "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), catcher.get(), "open");
    target = std::make_unique<FakeSignInTarget>();
    start = std::make_unique<StartWidget>(target.get());
}

// Releases in the order of dependence: the window goes before the target it points to, and the
// recorder and service are still there while it is destroyed. The handlers are unset before the
// object they name is deleted.
void TestStartWidget::cleanup()
{
    start.reset();
    target.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    catcher.reset();
    boxes.reset();
    service.reset();
    home.reset();
}

void TestStartWidget::frame_and_content()
{
    QVERIFY(start->isVisible());
    QVERIFY(!start->parentWidget());
    QCOMPARE(start->size(), QSize(400, 450));
    // Equal minimum and maximum sizes are what make the window fixed; the size alone would not
    // show that it cannot be dragged larger.
    QCOMPARE(start->minimumSize(), QSize(400, 450));
    QCOMPARE(start->maximumSize(), QSize(400, 450));
    QVERIFY(start->titleBar);
    QCOMPARE(start->titleBar->title(), QStringLiteral("塔梅基金"));
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents, so
    // it fits the two buttons taken away as well as the one that stays.
    QVERIFY(start->titleBar->minBtn->isHidden());
    QVERIFY(start->titleBar->maxBtn->isHidden());
    QVERIFY(!start->titleBar->closeBtn->isHidden());

    auto *menu = start->findChild<QMenu *>(QStringLiteral("menu_setup"));
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Check update"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("About"));
    // The same menu object must hang on the button; an equal-looking second menu would not do.
    QCOMPARE(start->findChild<QPushButton *>(QStringLiteral("btn_setup"))->menu(), menu);
    const QPixmap banner = start->findChild<QLabel *>(QStringLiteral("lbl_icon"))->pixmap();
    QVERIFY(!banner.isNull());
    QCOMPARE(banner.height(), 140);

    auto *stack = start->findChild<SignupWidget *>();
    QVERIFY(stack);
    QCOMPARE(stack->count(), 3);
    // The enum value is cast because QCOMPARE wants the same type on both sides.
    QCOMPARE(stack->currentIndex(), int(SignupWidget::PasswordLoginPage));
    // Constructing or showing the window asks the service nothing.
    QCOMPARE(service->service().request_count(), 0);

    // Closing hides the window; it is not deleted.
    QPointer<StartWidget> guard(start.get());
    start->close();
    QCoreApplication::processEvents();
    // The QPointer turns null when its object is destroyed, so this is checked before `start` is
    // used again.
    QVERIFY(guard);
    QVERIFY(!start->isVisible());
}

// The expected point is half of what the screen leaves over on each axis: for 1920x1080, (1920 -
// 400) / 2 = 760 and (1080 - 450) / 2 = 315.
void TestStartWidget::centred_position_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(760, 315);
    QTest::newRow("1366x768") << QSize(1366, 768) << QPoint(483, 159);
    // 1365 - 400 = 965 leaves half a pixel, which is cut: 482, not 483.
    QTest::newRow("odd width") << QSize(1365, 768) << QPoint(482, 159);
    // Nothing is clamped to the screen: (400 - 450) / 2 = -25, so the window sticks out equally at
    // the top and bottom.
    QTest::newRow("smaller than the window") << QSize(400, 400) << QPoint(0, -25);
}

void TestStartWidget::centred_position()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, expected);
    // Computed from plain sizes by a static function, so the result does not depend on the screen
    // of the machine running the test.
    QCOMPARE(StartWidget::centred_position(screen, QSize(400, 450)), expected);
}

// Walks from sign-in to registration and back twice, with a different number typed on each page,
// so a page that is rebuilt, cleared or fed from the other one would be noticed.
void TestStartWidget::page_switches_keep_texts()
{
    auto *stack = start->findChild<SignupWidget *>();
    // Fields and buttons are looked up from their page and not from the window, because the pages
    // use the same object names, such as edit_username and btn_nav_reg.
    QWidget *login = stack->widget(SignupWidget::PasswordLoginPage);
    QWidget *reg = stack->widget(SignupWidget::RegistrationPage);
    login->findChild<QLineEdit *>(QStringLiteral("edit_username"))->setText(QStringLiteral("13800000001"));

    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btn_nav_reg")), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), int(SignupWidget::RegistrationPage));
    reg->findChild<QLineEdit *>(QStringLiteral("edit_username"))->setText(QStringLiteral("13700000001"));
    QTest::mouseClick(reg->findChild<QPushButton *>(QStringLiteral("btn_login_by_password")), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), int(SignupWidget::PasswordLoginPage));
    QCOMPARE(login->findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(),
             QStringLiteral("13800000001"));
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btn_nav_reg")), Qt::LeftButton);
    QCOMPARE(reg->findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(),
             QStringLiteral("13700000001"));

    // The SMS page leads to both other pages.
    QWidget *sms = stack->widget(SignupWidget::SmsLoginPage);
    // The SMS page is selected directly, since this test is about the ways out of it.
    stack->setCurrentIndex(SignupWidget::SmsLoginPage);
    QTest::mouseClick(sms->findChild<QPushButton *>(QStringLiteral("btn_nav_reg")), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), int(SignupWidget::RegistrationPage));
    stack->setCurrentIndex(SignupWidget::SmsLoginPage);
    QTest::mouseClick(sms->findChild<QPushButton *>(QStringLiteral("btn_login_by_password")), Qt::LeftButton);
    QCOMPARE(stack->currentIndex(), int(SignupWidget::PasswordLoginPage));
}

// Checks where the keyboard focus starts and that a click far from the first position does not
// cost any typed digits.
void TestStartWidget::mobile_field_has_focus_and_keeps_every_digit()
{
    start->activateWindow();
    // Qt gives a widget the focus only inside the active window, so the focus checks below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(start.get()));
    auto *login = start->findChild<SignupWidget *>()->widget(SignupWidget::PasswordLoginPage);
    auto *mobile = login->findChild<QLineEdit *>(QStringLiteral("edit_username"));
    // The focus arrives with window events, hence the retry; the cast makes both sides QWidget
    // pointers, as the comparison needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(mobile));
    QCOMPARE(mobile->cursorPosition(), 0);

    // A click at the right of the empty masked field, then eleven digits: all of them arrive.
    QTest::mouseClick(login->findChild<QLineEdit *>(QStringLiteral("edit_password")), Qt::LeftButton);
    // The password field was clicked first to take the focus away, so it is this click that brings
    // it back. Eight pixels from the right edge is well behind the first digit's place.
    QTest::mouseClick(mobile, Qt::LeftButton, {}, QPoint(mobile->width() - 8, mobile->height() / 2));
    QTRY_VERIFY(mobile->hasFocus());
    QTest::keyClicks(mobile, QStringLiteral("13800000001"));
    QCOMPARE(mobile->text(), QStringLiteral("13800000001"));
}

// Each reply here has to end in the "latest version" box: a build number that is not above the
// program's own, or none at all.
void TestStartWidget::version_current_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("same build") << QByteArray(R"({"internal_num":202605261,"version":"0.12.0"})");
    QTest::newRow("older build") << QByteArray(R"({"internal_num":202505261})");
    // Only the build number is compared; a high version text without one does not count as an
    // update.
    QTest::newRow("no build number") << QByteArray(R"({"version":"9.9.9"})");
    // 202605261.9 has to be read as 202605261, the number of the first row; rounding would make it
    // 202605262, one build higher.
    QTest::newRow("fraction truncated") << QByteArray(R"({"internal_num":202605261.9})");
}

void TestStartWidget::version_current()
{
    QFETCH(QByteArray, body);
    // Replaces the route's answer, so the exact bytes of the row reach the client.
    service->service().set_reply(QStringLiteral("/common/version"), 200, body);
    check_update();
    // The reply crosses the loopback connection from another thread, so the box is waited for, at
    // most five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("提示:"));
    QCOMPARE(boxes->shown().first().text, QStringLiteral("恭喜您！您使用的是最新版本!"));
    QVERIFY(catcher->urls.isEmpty());
}

// Runs three checks in one window: the download accepted, the prompt cancelled, and a reply with
// an oversized number and an unusable address. The recorder is cleared between them so that
// first() is the prompt of the current check.
void TestStartWidget::version_newer_offers_download()
{
    // One above the program's own number is the smallest that counts as newer, and it stays newer
    // when the constant is raised.
    const qint64 newer = Settings::INTERNAL_VERSION + 1;
    set_version(newer, QStringLiteral("https://downloads.tamrel.example/setup.deb"));
    ButtonLabelTranslator labels;
    // Installed before the check starts, because the labels are translated while the prompt is
    // being built.
    QCoreApplication::installTranslator(&labels);
    check_update();
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    // Taken out once the box is recorded: `labels` is a local, and the later checks do not look at
    // the labels.
    QCoreApplication::removeTranslator(&labels);

    const ServiceRequest request = service->service().last_request(QStringLiteral("/common/version"));
    QCOMPARE(request.query_value(QStringLiteral("app_name")), QStringLiteral("zodururoze"));
    // The value depends on the system the test runs on, so any of the three is accepted.
    QVERIFY(QStringList({"deb", "rpm", "unknown"}).contains(request.query_value(QStringLiteral("platform"))));
    // The version check goes out without a sign-in, so it must not carry a token.
    QVERIFY(request.header("Authorization").isEmpty());

    const MsgBox::Shown prompt = boxes->shown().first();
    QCOMPARE(prompt.title, QStringLiteral("ZoduruRoze - Friendly Reminder:"));
    QCOMPARE(prompt.icon, QMessageBox::Information);
    // The prompt stands on its own, with no window as its parent.
    QVERIFY(!prompt.parent);
    // Compared line by line, so a difference names the line. The three note lines come from the
    // single text given in set_version().
    QCOMPARE(prompt.text.split(QLatin1Char('\n')),
             QStringList(
                 {"The current software version is not the latest version!",
                  QStringLiteral("The latest version is V0.13.0(Internal version number:%1)，").arg(newer),
                  "Update Details:", "修复问题", "新增功能", "优化", "Click to confirm and download......"}));
    QStringList buttons = prompt.button_texts;
    // The order of buttons can differ with the platform's style, so they are compared sorted.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"<Cancel>", "<OK>"}));
    // The recorder answers OK (the default button): the download address opens in the browser, from
    // the prompt's answer.
    QTRY_COMPARE(catcher->urls,
                 QList<QUrl>({QUrl(QStringLiteral("https://downloads.tamrel.example/setup.deb"))}));

    // Cancel opens nothing; a text build number counts as a number.
    boxes->clear();
    // Emptied so that the address opened by the first check cannot be taken for one opened after
    // Cancel.
    catcher->urls.clear();
    service->service().set_reply(
        QStringLiteral("/common/version"), 200,
        QByteArray(R"({"internal_num":"999999999999","version":"1.0","release_note":"x"})"));
    // Set before the check, since the recorder answers the prompt without anyone clicking.
    boxes->answer(QMessageBox::Cancel);
    check_update();
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QVERIFY(boxes->shown().first().text.contains(QStringLiteral("(Internal version number:999999999999)")));
    // Without this wait the list could be found empty merely because the prompt had not been
    // answered yet.
    QTRY_VERIFY(!MsgBox::waiting()); // answered
    QVERIFY(catcher->urls.isEmpty());

    // A build number beyond the signed range is newer still; a package address that is no web
    // address gives way to the web site.
    boxes->clear();
    // The number is 2^64 - 1, while a qint64 ends at 2^63 - 1, so a plain conversion could not
    // hold it. The address has the file scheme, which must not be opened.
    service->service().set_reply(
        QStringLiteral("/common/version"), 200,
        QByteArray(
            R"({"internal_num":18446744073709551615,"version":"9","release_note":"x","package_url":"file:///etc/passwd"})"));
    check_update();
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("ZoduruRoze - Friendly Reminder:"));
    QTRY_COMPARE(catcher->urls, QList<QUrl>({QUrl(SiteLinks::website())}));
}

void TestStartWidget::version_check_failures_data()
{
    // A negative status is not sent; it marks the row in which the connection is dropped instead.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A failed transfer or a failure status shows the box; a reply that came but cannot be read
    // shows nothing and writes the line to the log.
    QTest::addColumn<QString>("box");
    // At most one of `box` and `logged` is filled in a row, and the empty one means that nothing
    // is expected there.
    QTest::addColumn<QString>("logged");

    const QString failed = QStringLiteral("Check Version,Remote request Failed:");
    // 204 is a success in HTTP, but it carries no body to read a version from, so it is treated as
    // a failure.
    QTest::newRow("status 204") << 204 << QByteArray() << failed + "服务返回了意外的状态（HTTP 204）"
                                << QString();
    QTest::newRow("status 404 html") << 404 << QByteArray("<html>") << failed + "请求的内容不存在（HTTP 404）"
                                     << QString();
    QTest::newRow("dropped") << -1 << QByteArray() << failed + "连接在应答前被关闭" << QString();
    QTest::newRow("not json") << 200 << QByteArray("<html>") << QString()
                              << failed + "返回内容不是有效的 JSON";
    // Valid JSON, but an array where an object is expected.
    QTest::newRow("list") << 200 << QByteArray("[1]") << QString()
                          << failed + "the version information cannot be read";
    // A text is accepted as a build number only when all of it is a number; "999999999999" passes
    // in the download test, "12a" does not.
    QTest::newRow("build number not whole") << 200 << QByteArray(R"({"internal_num":"12a"})") << QString()
                                            << failed + "the version information cannot be read";
    // The number is newer, so a prompt would be due, but there is no release_note to show in it.
    QTest::newRow("newer without notes") << 200 << QByteArray(R"({"internal_num":999999999999})") << QString()
                                         << failed + "the version reply has no release notes";
}

void TestStartWidget::version_check_failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(QString, logged);
    if (status < 0)
        service->service().set_drop(QStringLiteral("/common/version"));
    else
        service->service().set_reply(QStringLiteral("/common/version"), status, body);
    // Has to be announced before the check runs. Qt Test also fails the row when the announced
    // warning does not come, so this is the check that the line was logged.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
    check_update();
    // Makes sure the request has gone out; otherwise the empty list of replies below could be seen
    // before anything was sent.
    QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/common/version")));
    // The reply handled and released.
    QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
    // By now the reply has been released, so its handler has run and a box count of zero is a
    // result, not just too early a look.
    if (box.isEmpty()) {
        QCOMPARE(boxes->count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
        QCOMPARE(boxes->shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(boxes->shown().first().text, box);
    }
    QVERIFY(catcher->urls.isEmpty());
}

// The start window closed while a request of one of its pages hangs: the request is dropped at once,
// and neither its failure nor its time-out shows anything later; the page's button is given back.
void TestStartWidget::closing_drops_what_it_waits_for_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    // The version check has no button on a page, so its row leaves both button columns empty and
    // the test skips the button checks.
    QTest::addColumn<QString>("button"); // the page's button that sends it; empty: "Check update"
    QTest::addColumn<QString>("button_text");
    QTest::newRow("password sign-in") << int(SignupWidget::PasswordLoginPage) << "/user/login"
                                      << "btn_login"
                                      << "Login";
    QTest::newRow("SMS sign-in") << int(SignupWidget::SmsLoginPage) << "/mobile_login/"
                                 << "btn_login"
                                 << "Login";
    QTest::newRow("registration") << int(SignupWidget::RegistrationPage) << "/user/register"
                                  << "btn_reg"
                                  << "Sign up";
    QTest::newRow("version check") << int(SignupWidget::PasswordLoginPage) << "/common/version" << QString()
                                   << QString();
}

// Starts a request that the service leaves hanging, closes the window through its title bar and
// then looks for traces: open replies, boxes, calls on the target and a button left disabled.
void TestStartWidget::closing_drops_what_it_waits_for()
{
    QFETCH(int, page);
    QFETCH(QString, path);
    QFETCH(QString, button);
    QFETCH(QString, button_text);
    // Read before it is changed, so that the guard can put it back. The guard also runs when a
    // failed QVERIFY leaves the function early, which keeps the short time-out out of other tests.
    const int timeout = net::ServiceClient::default_timeout();
    net::ServiceClient::set_default_timeout(300);
    const auto restore = qScopeGuard([timeout] { net::ServiceClient::set_default_timeout(timeout); });
    ServiceFault hang;
    // The service records the request but writes nothing, and the connection stays open.
    hang.no_answer = true;
    service->service().set_fault(path, hang);

    auto *stack = start->findChild<SignupWidget *>();
    stack->setCurrentIndex(page);
    QWidget *form = stack->currentWidget();
    QPushButton *send = nullptr;
    if (button.isEmpty()) {
        check_update();
    } else {
        // Not every page has all three fields, so missing ones are skipped. The same text goes
        // into each, which makes the password and its repetition agree.
        for (const char *field : {"edit_username", "edit_password", "edit_password_another"})
            if (auto *edit = form->findChild<QLineEdit *>(QLatin1String(field)))
                edit->setText(QStringLiteral("13800000001"));
        send = form->findChild<QPushButton *>(button);
        QVERIFY(send);
        QTest::mouseClick(send, Qt::LeftButton);
        // The button is disabled while its request is on the way; this is the state that closing
        // has to undo.
        QVERIFY(!send->isEnabled());
    }
    // The window is closed only after the request has reached the service, so it really is a
    // pending request that gets dropped.
    QVERIFY(service->wait_for_requests(1, 5000, path));
    QTest::mouseClick(start->titleBar->closeBtn, Qt::LeftButton);
    QVERIFY(!start->isVisible());
    // Dropped at the close, not cut by its time-out later.
    QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(boxes->texts(), QStringList());
    // No sign-in may be handed on for a window that has been closed.
    QVERIFY(target->calls.isEmpty());
    if (send) {
        QVERIFY(send->isEnabled());
        QCOMPARE(send->text(), button_text);
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestStartWidget)
#include "tst_start_widget.moc"
