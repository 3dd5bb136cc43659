/*
 * Runs two independent requests from one form, one for a verification code and one for the
 * sign-in, each guarded by its own pending flag. The code button depends on two things at once,
 * the one-second countdown and code_pending_, and whichever ends last gives the button back.
 * Replies return through callbacks tied to the context of calls_, and each outcome clears its flag
 * before anything is shown. A successful sign-in stores the number, closes the start window and
 * then fills and shows the main window.
 */
#include "login_by_sms_widget.h"

#include "page_calls.h"
#include "sign_in_target.h"
#include "signup_style.h"

#include "common/utils.h"
#include "components/msg_box.h"
#include "services/account.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString SETTINGS_GROUP = QStringLiteral("user_info");
const QString PREVIEW_USER_KEY = QStringLiteral("preview_user");

} // namespace

LoginBySmsWidget::LoginBySmsWidget(QWidget *start_window, SignInTarget *main_window)
    : QWidget(nullptr), start_window(start_window), main_window(main_window)
{
    // The callback uses btn_login, which init_ui() creates, so it must not run before the
    // constructor has finished.
    calls_ = new PageCalls(this, [this]() { end_login_request(); });
    init_ui();
}

LoginBySmsWidget::~LoginBySmsWidget() = default;

void LoginBySmsWidget::init_ui()
{
    // The timer has no Qt parent; the unique_ptr alone owns it. It repeats until
    // count_next_send_sms_time() stops it.
    timer = std::make_unique<QTimer>();
    connect(timer.get(), &QTimer::timeout, this, &LoginBySmsWidget::count_next_send_sms_time);
    remainder_seconds = COUNTDOWN_SECONDS;

    edit_username = new QLineEdit(this);
    edit_username->setObjectName(QStringLiteral("edit_username"));
    edit_username->setPlaceholderText(tr("Please input mobile number"));
    // Refuses non-digits as they are entered, but sets no limit on the length.
    edit_username->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]+$")), this));
    edit_username->setFixedHeight(30);
    // Writes into edit_username, so the field has to exist by now.
    load_preview_user();

    edit_password = new QLineEdit(this);
    edit_password->setObjectName(QStringLiteral("edit_password"));
    edit_password->setPlaceholderText(tr("Please input verification code"));
    edit_password->setEchoMode(QLineEdit::Password);
    edit_password->setFixedHeight(30);

    btn_login = new QPushButton(tr("Login"), this);
    btn_login->setObjectName(QStringLiteral("btn_login"));
    btn_login->setFixedHeight(35);
    connect(btn_login, &QPushButton::clicked, this, &LoginBySmsWidget::on_login_button_click);

    btn_get_code = new QPushButton(tr("Get verification code"), this);
    btn_get_code->setObjectName(QStringLiteral("btn_get_code"));
    btn_get_code->setFixedHeight(30);
    connect(btn_get_code, &QPushButton::clicked, this, &LoginBySmsWidget::on_get_code_button_click);

    auto *code_layout = new QHBoxLayout();
    // The stretch factors share the row at 3 to 2: of 300 free pixels the field gets about 180 and
    // the button 120.
    code_layout->addWidget(edit_password, 3);
    code_layout->addWidget(btn_get_code, 2);

    auto *btn_login_by_password = new QPushButton(tr("Login by password"), this);
    btn_login_by_password->setObjectName(QStringLiteral("btn_login_by_password"));
    btn_login_by_password->setFixedHeight(30);
    connect(btn_login_by_password, &QPushButton::clicked, this,
            &LoginBySmsWidget::on_login_by_password_button_click);
    auto *btn_nav_reg = new QPushButton(tr("Sign up"), this);
    btn_nav_reg->setObjectName(QStringLiteral("btn_nav_reg"));
    btn_nav_reg->setFixedHeight(30);
    connect(btn_nav_reg, &QPushButton::clicked, this, &LoginBySmsWidget::on_reg_button_click);
    auto *nav_layout = new QHBoxLayout();
    nav_layout->addWidget(btn_login_by_password);
    nav_layout->addWidget(btn_nav_reg);

    layout = new QVBoxLayout();
    layout->addWidget(edit_username);
    layout->addLayout(code_layout);
    layout->addWidget(btn_login);
    layout->addStretch();
    layout->addLayout(nav_layout);

    load_style();
    setLayout(layout);
}

void LoginBySmsWidget::load_style()
{
    signup_style::apply_login_form(edit_username, edit_password, btn_login);
}

void LoginBySmsWidget::load_preview_user()
{
    QSettings settings(Utils::user_folder_path(QStringLiteral("config")) + QStringLiteral("config.ini"),
                       QSettings::IniFormat);
    settings.beginGroup(SETTINGS_GROUP);
    const QVariant value = settings.value(PREVIEW_USER_KEY);
    settings.endGroup();
    // Without a stored entry the value is invalid, and the field stays empty with its placeholder
    // showing.
    if (value.isValid())
        edit_username->setText(value.toString());
}

void LoginBySmsWidget::save_username()
{
    // Shows "本地创建目录失败，..." with the folder itself when the folder cannot be made.
    const QString folder = Utils::ensure_user_folder(QStringLiteral("config"));
    if (folder.isNull())
        return;
    QSettings settings(folder + QStringLiteral("config.ini"), QSettings::IniFormat);
    // Group and key must match those in load_preview_user(), or the number is not found at the
    // next start.
    settings.beginGroup(SETTINGS_GROUP);
    settings.setValue(PREVIEW_USER_KEY, edit_username->text());
    settings.endGroup();
    settings.sync();
}

void LoginBySmsWidget::keyPressEvent(QKeyEvent *event)
{
    // Calls the handler directly, so a disabled button does not stop this path; login_pending_
    // does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_login_button_click();
}

void LoginBySmsWidget::switch_page(int index)
{
    // The parent is looked up at each call because the page is constructed without one. Outside a
    // QStackedWidget the call does nothing.
    if (auto *stack = qobject_cast<QStackedWidget *>(parentWidget()))
        stack->setCurrentIndex(index);
}

void LoginBySmsWidget::on_login_by_password_button_click()
{
    switch_page(0);
}

void LoginBySmsWidget::on_reg_button_click()
{
    switch_page(2);
}

void LoginBySmsWidget::on_get_code_button_click()
{
    // One code request at a time: until its answer (or its limit) nothing more is asked for.
    if (code_pending_)
        return;
    const QString mobile = edit_username->text();
    // The countdown runs from the click, not from the answer. An answer after 2 seconds leaves the
    // button locked until the 60th tick; one after 75 seconds finds the countdown over and unlocks
    // it at once. remainder_seconds is already 60 here, since each way to an enabled button resets
    // it first, and the label changes at the first tick, to 59.
    timer->start(1000);
    btn_get_code->setEnabled(false);
    // Set before the request goes out, so that an answer clearing the flag cannot be overwritten
    // afterwards.
    code_pending_ = true;
    request_get_sms_code(mobile);
}

void LoginBySmsWidget::request_get_sms_code(const QString &mobile_num)
{
    // Only the status counts: a 200 sent the code whatever its body.
    services::send_sms_code(
        mobile_num, calls_->context(), [this]() { end_code_request(); },
        [this](services::UnknownCause cause) { handle_send_sms_unknown(cause); },
        [this](const services::Failure &failure) { handle_send_sms_response(failure); });
}

void LoginBySmsWidget::end_code_request()
{
    code_pending_ = false;
    // A countdown that ended while the request was on its way gives the button back now.
    if (!timer->isActive())
        btn_get_code->setEnabled(true);
}

void LoginBySmsWidget::handle_send_sms_response(const services::Failure &failure)
{
    // Comes before both branches, so a failure of either kind cannot hold the button beyond the
    // countdown.
    end_code_request();
    // A status other than 200 is shown; a request that cannot have reached the service goes to the
    // log only, and the countdown runs on.
    if (failure.http_status == 0) {
        qWarning().noquote() << QStringLiteral("Send sms failed: %1").arg(failure.detail);
        return;
    }
    MsgBox::error_box(this, tr("Send sms failed, please try again after a while."));
}

void LoginBySmsWidget::handle_send_sms_unknown(services::UnknownCause cause)
{
    // The service may have sent the message: the user is told so, and the button stays locked for a
    // whole countdown from now, so that one click never gets two codes sent at once.
    code_pending_ = false;
    remainder_seconds = COUNTDOWN_SECONDS;
    btn_get_code->setEnabled(false);
    btn_get_code->setText(tr("Remaining(%1)seconds.").arg(remainder_seconds));
    // Starting a running timer restarts its interval, so the first new second is a full one. If
    // the outcome becomes unknown 45 seconds after the click, the count returns from 15 to 60 and
    // the button is locked for about 105 seconds in total.
    timer->start(1000);
    const QString text =
        cause == services::UnknownCause::TimedOut
            ? tr("The request for a verification code got no answer in time, so it is not known whether "
                 "the message was sent. Please wait for it on your phone; you can ask for a new code "
                 "when the countdown ends.")
            : tr("The connection broke off before the answer to the request for a verification code "
                 "came, so it is not known whether the message was sent. Please wait for it on your "
                 "phone; you can ask for a new code when the countdown ends.");
    MsgBox::warning_box(this, text);
}

void LoginBySmsWidget::count_next_send_sms_time()
{
    // Starting from 60, the first tick shows 59 and the 60th reaches 0, where the label is
    // replaced at once and the counter is reset for the next request.
    remainder_seconds -= 1;
    btn_get_code->setText(tr("Remaining(%1)seconds.").arg(remainder_seconds));
    if (remainder_seconds <= 0) {
        timer->stop();
        remainder_seconds = COUNTDOWN_SECONDS;
        btn_get_code->setText(tr("Get verification code"));
        // Not while the last request is still on its way: its answer gives the button back.
        btn_get_code->setEnabled(!code_pending_);
    }
}

void LoginBySmsWidget::on_login_button_click()
{
    // One sign-in at a time: a further click or Return while a request is out sends nothing.
    if (login_pending_)
        return;
    const QString mobile = edit_username->text();
    const QString sms_code = edit_password->text();
    btn_login->setEnabled(false);
    btn_login->setText(tr("Logging in..."));
    // Covers the keyboard as well as the button, and is set before the request so that its
    // callbacks find a consistent state.
    login_pending_ = true;
    request_login_by_sms(mobile, sms_code);
}

void LoginBySmsWidget::request_login_by_sms(const QString &mobile, const QString &sms_code)
{
    services::sign_in_by_sms(
        mobile, sms_code, tr("Remote request Failed,please check network"), calls_->context(),
        [this](const services::UserInfo &user_info) { handle_login_response(user_info); },
        [this](const services::Failure &failure) { handle_login_failure(failure); });
}

// Shared by success, failure and the callback given to PageCalls. It only sets fixed values, so
// running it twice does no harm, and it leaves the code request and its countdown alone.
void LoginBySmsWidget::end_login_request()
{
    login_pending_ = false;
    btn_login->setEnabled(true);
    btn_login->setText(tr("Login"));
}

void LoginBySmsWidget::handle_login_failure(const services::Failure &failure)
{
    end_login_request();
    MsgBox::error_box(this, failure.text);
}

void LoginBySmsWidget::handle_login_response(const services::UserInfo &user_info)
{
    // The form is reset and the number saved before the start window closes, because closing it
    // drops calls_ and its pending requests.
    end_login_request();
    save_username();
    if (start_window)
        start_window->close();
    // Without a main window the sign-in ends here, with the number already stored.
    if (!main_window)
        return;
    // The user and the data context are set before refresh(), and the window is shown last, so it
    // does not appear ahead of the new user's state.
    main_window->set_userinfo(user_info);
    main_window->set_data_context(QStringLiteral("remote"));
    main_window->refresh();
    main_window->show_main_window();
}
