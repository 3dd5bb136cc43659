/*
 * Drives the password reset in two steps, each a blocking call made under a wait cursor. The first
 * asks for a code and then locks its own button while the timer counts remainder_seconds down. The
 * second checks the fields locally, sends the new password and sorts the outcome: a failure keeps
 * the window open for another try, while success and an unknown outcome close it. Messages shown
 * just before closing are owned by beneath_, since this window deletes itself.
 */
#include "retrieve_password_dialog.h"

#include "components/msg_box.h"
#include "components/standard_title_bar.h"
#include "components/title_bar_button.h"
#include "services/account.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// window() turns any child widget into its top-level window. The active window is looked up before
// this dialog is shown, so it cannot be the dialog itself. beneath_ becomes null if that window is
// destroyed first, and the boxes then have no owner.
RetrievePasswordDialog::RetrievePasswordDialog(QWidget *beneath)
    : beneath_(beneath ? beneath->window() : QApplication::activeWindow())
{
    // Closing deletes the object, so it has to be created with new, and code that runs after
    // close() must not rely on it for long.
    setAttribute(Qt::WA_DeleteOnClose);
    setContentsMargins(0, 28, 0, 0);
    setFixedSize(450, 320);
#ifdef Q_OS_MACOS
    setWindowTitle(tr("Retrieve Password"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
#else
    auto *title_bar = new StandardTitleBar(this);
    title_bar->setTitle(tr("Retrieve Password"));
    title_bar->setIcon(QStringLiteral(":/assets/icons/logo.png"));
    setTitleBar(title_bar);
    titleBar->minBtn->hide();
    titleBar->maxBtn->hide();
    titleBar->raise();
#endif
    init_ui();
}

// Defined here because the header only forward-declares QTimer, and deleting it through the
// unique_ptr needs the full type.
RetrievePasswordDialog::~RetrievePasswordDialog() = default;

void RetrievePasswordDialog::init_ui()
{
    // Has no Qt parent: the unique_ptr is its only owner, so the countdown ends with the dialog.
    timer = std::make_unique<QTimer>();
    connect(timer.get(), &QTimer::timeout, this, &RetrievePasswordDialog::count_next_send_sms_time);
    remainder_seconds = COUNTDOWN_SECONDS;

    edit_username = new QLineEdit(this);
    edit_username->setObjectName(QStringLiteral("edit_username"));
    edit_username->setFixedHeight(30);
    edit_username->setPlaceholderText(tr("Mobile"));

    edit_verify_code = new QLineEdit(this);
    edit_verify_code->setObjectName(QStringLiteral("edit_verify_code"));
    edit_verify_code->setFixedHeight(30);
    edit_verify_code->setPlaceholderText(tr("Verification code"));

    btn_get_verify_code = new QPushButton(tr("Get Verification Code"), this);
    btn_get_verify_code->setObjectName(QStringLiteral("btn_get_verify_code"));
    btn_get_verify_code->setFixedHeight(30);
    connect(btn_get_verify_code, &QPushButton::clicked, this,
            &RetrievePasswordDialog::on_btn_get_verify_code_clicked);

    auto *code_layout = new QHBoxLayout();
    code_layout->addWidget(edit_verify_code, 6);
    code_layout->addWidget(btn_get_verify_code, 4);

    edit_new_password = new QLineEdit(this);
    edit_new_password->setObjectName(QStringLiteral("edit_new_password"));
    edit_new_password->setFixedHeight(30);
    edit_new_password->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    edit_new_password->setPlaceholderText(tr("New Password"));

    edit_new_password_confirm = new QLineEdit(this);
    edit_new_password_confirm->setObjectName(QStringLiteral("edit_new_password_confirm"));
    edit_new_password_confirm->setFixedHeight(30);
    edit_new_password_confirm->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    edit_new_password_confirm->setPlaceholderText(tr("Confirm Password"));

    auto *lbl_banner = new QLabel(this);
    lbl_banner->setObjectName(QStringLiteral("lbl_banner"));
    const QPixmap banner(QStringLiteral(":/assets/images/find_password.png"));
    // The fixed window leaves about 80 pixels above the fields: the picture is fitted into them.
    if (!banner.isNull())
        lbl_banner->setPixmap(banner.scaled(400, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lbl_banner->setAlignment(Qt::AlignCenter);

    auto *btn_modify = new QPushButton(tr("Modify"), this);
    btn_modify->setObjectName(QStringLiteral("btn_modify"));
    btn_modify->setFixedHeight(30);
    connect(btn_modify, &QPushButton::clicked, this, &RetrievePasswordDialog::on_btn_modify_clicked);

    auto *btn_cancel = new QPushButton(tr("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setFixedHeight(30);
    // Closing also discards a running countdown; a newly opened dialog starts with its code button
    // unlocked.
    connect(btn_cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *button_layout = new QHBoxLayout();
    button_layout->addWidget(btn_modify);
    button_layout->addWidget(btn_cancel);

    auto *main_layout = new QVBoxLayout();
    main_layout->addWidget(lbl_banner);
    main_layout->addWidget(edit_username);
    main_layout->addLayout(code_layout);
    main_layout->addWidget(edit_new_password);
    main_layout->addWidget(edit_new_password_confirm);
    main_layout->addLayout(button_layout);
    main_layout->addStretch();
    setLayout(main_layout);
}

void RetrievePasswordDialog::on_btn_get_verify_code_clicked()
{
    // Override cursors are stacked, so each one set needs exactly one restore. It is undone right
    // after the call, ahead of the boxes and early returns below.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const services::ResetCodeOutcome outcome =
        services::request_reset_code(edit_username->text(), request_timeout_ms());
    QGuiApplication::restoreOverrideCursor();

    // A failure leaves the countdown unstarted and the button enabled, so the user may ask again
    // at once.
    if (outcome.kind == services::ResetCodeOutcome::Kind::Failed) {
        // The service's text (or, without a connection, why there was none) follows the fixed text.
        MsgBox::simple_message_box(
            this, tr("Error"),
            tr("Send sms failed, please try again after a while.%1").arg(outcome.failure.detail),
            MsgBoxType::Critical);
        return;
    }
    // Sent, or perhaps sent: the button is locked for the countdown either way, so that one click
    // never gets two messages sent at once.
    remainder_seconds = COUNTDOWN_SECONDS;
    // The first tick comes a second later, so the button is locked at once but keeps its caption
    // until then.
    timer->start(1000);
    btn_get_verify_code->setEnabled(false);
    if (outcome.kind == services::ResetCodeOutcome::Kind::Unknown) {
        MsgBox::simple_message_box(
            this, tr("Warning"),
            tr("The request for a verification code got no whole answer, so it is not known whether the "
               "message was sent. Please wait for it on your phone; you can ask for a new code when the "
               "countdown ends."),
            MsgBoxType::Warning);
    }
}

// Runs once a second while the timer is active. The first tick shows 59 and the sixtieth reaches
// 0, so the button stays locked for about 60 seconds. The text with 0 is replaced within the same
// call and is not painted.
void RetrievePasswordDialog::count_next_send_sms_time()
{
    remainder_seconds -= 1;
    btn_get_verify_code->setText(tr("Remaining(%1)seconds.").arg(remainder_seconds));
    if (remainder_seconds <= 0) {
        timer->stop();
        // Back to the full value, so remainder_seconds_left() reports 60 while no countdown runs.
        remainder_seconds = COUNTDOWN_SECONDS;
        btn_get_verify_code->setText(tr("Get verification code"));
        btn_get_verify_code->setEnabled(true);
    }
}

void RetrievePasswordDialog::on_btn_modify_clicked()
{
    const QString new_password = edit_new_password->text();
    const QString new_password_confirm = edit_new_password_confirm->text();
    // Compared with their blanks, so "abc" and "abc " do not match. Two empty fields do match and
    // are caught by the last check. All three checks come before the request, so a slip in the
    // form does not use up the code.
    if (new_password != new_password_confirm) {
        MsgBox::simple_message_box(this, tr("Warning"), tr("The new passwords entered twice do not match"),
                                   MsgBoxType::Warning);
        return;
    }
    const QString sms_code = edit_verify_code->text().trimmed();
    if (sms_code.isEmpty()) {
        MsgBox::simple_message_box(this, tr("Error"), tr("The SMS verification code cannot be empty！"),
                                   MsgBoxType::Warning);
        return;
    }
    if (new_password.trimmed().isEmpty() || new_password_confirm.trimmed().isEmpty()) {
        MsgBox::simple_message_box(this, tr("Error"), tr("The new password cannot be empty!"),
                                   MsgBoxType::Warning);
        return;
    }

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The number and the code are sent trimmed, the new password exactly as typed. The call
    // returns only with an outcome or at the time limit, so the wait cursor covers its whole
    // duration.
    const services::ResetOutcome outcome = services::reset_password(edit_username->text().trimmed(), sms_code,
                                                                    new_password, request_timeout_ms());
    QGuiApplication::restoreOverrideCursor();

    if (outcome.kind == services::ResetOutcome::Kind::Unknown) {
        // The service may have changed the password and used up the code: nothing invites a second
        // try with it; the user signs in with the new password first.
        // Told as the window closes: the window beneath owns the box.
        MsgBox::simple_message_box(
            beneath_, tr("Warning"),
            tr("The outcome of the password change is unknown: the service may have changed the password. "
               "Sign in with the new password first; change it again only if that fails."),
            MsgBoxType::Warning);
        // Closing takes the entered code away with the window, and returning at once keeps the
        // failure and success branches from running.
        close();
        return;
    }
    // The window stays open with its fields filled in, so the user can correct the code or the
    // password and press the button again.
    if (outcome.kind == services::ResetOutcome::Kind::Failed) {
        const services::Failure *failure = &outcome.failure;
        // Without a reply, why there was none; a refusal shows the service's `msg`, or else its status.
        QString text;
        // Without a reply there is no status to show, so the network case comes first. A reply
        // that fits neither named stage shows its number: status 500 reads "Password change failed
        // (HTTP 500)".
        if (failure->stage == services::Stage::Network)
            text = tr("Password change failed:%1").arg(failure->detail);
        else if (failure->stage == services::Stage::Envelope)
            text = failure->text;
        else
            text = tr("Password change failed (HTTP %1)").arg(failure->http_status);
        MsgBox::simple_message_box(this, tr("Error"), text, MsgBoxType::Warning);
        return;
    }
    // Reached only when the outcome is neither unknown nor failed. With beneath_ as its owner, the
    // box does not depend on this window, which closes next.
    MsgBox::simple_message_box(beneath_, tr("Success"), tr("Password successfully changed"),
                               MsgBoxType::Information);
    close();
}
