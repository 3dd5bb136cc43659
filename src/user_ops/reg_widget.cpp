/*
 * Runs the sign-up form: it checks the three fields, sends the registration and turns its outcome
 * into a message box and, where the account exists or may exist, a move to the sign-in page. A
 * click locks the button and hands the service four handlers, tied to the context that calls_
 * provides. told_unknown_ links those handlers: it tells handle_registry_response() whether an
 * answer is the first news or follows an outcome already told as unknown. registration_ended()
 * closes the pending state, both for the service and when the calls are dropped.
 */
#include "reg_widget.h"

#include "page_calls.h"

#include "signup_style.h"

#include "components/change_offer.h"
#include "components/msg_box.h"
#include "services/account.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

RegWidget::RegWidget() : QWidget(nullptr)
{
    // Made before init_ui(), although the callback uses btn_reg: drop() runs it only if a context
    // exists, and request_registry() is the first to ask for one. Destroying the page deletes this
    // child without calling drop(), so the callback does not run on a page being torn down.
    calls_ = new PageCalls(this, [this]() { registration_ended(); });
    init_ui();
}

void RegWidget::init_ui()
{
    edit_username = new QLineEdit(this);
    edit_username->setObjectName(QStringLiteral("edit_username"));
    edit_username->setPlaceholderText(tr("Please input mobile number"));
    edit_username->setFixedHeight(30);
    // Typing anything but digits is refused, but an empty field still counts as an unfinished
    // entry, so on_reg_button_click() has to test for it. The number of digits is not limited
    // here.
    edit_username->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]+$")), this));

    edit_password = new QLineEdit(this);
    edit_password->setObjectName(QStringLiteral("edit_password"));
    edit_password->setPlaceholderText(tr("Please input password"));
    edit_password->setFixedHeight(30);
    // Characters are readable while the field is being edited and masked once it loses focus.
    edit_password->setEchoMode(QLineEdit::PasswordEchoOnEdit);

    edit_password_another = new QLineEdit(this);
    edit_password_another->setObjectName(QStringLiteral("edit_password_another"));
    edit_password_another->setPlaceholderText(tr("Please input password again"));
    edit_password_another->setFixedHeight(30);
    edit_password_another->setEchoMode(QLineEdit::PasswordEchoOnEdit);

    btn_reg = new QPushButton(tr("Sign up"), this);
    btn_reg->setObjectName(QStringLiteral("btn_reg"));
    btn_reg->setFixedHeight(35);
    connect(btn_reg, &QPushButton::clicked, this, &RegWidget::on_reg_button_click);

    auto *btn_login = new QPushButton(tr("Login by password"), this);
    btn_login->setObjectName(QStringLiteral("btn_login_by_password"));
    btn_login->setFixedHeight(30);
    connect(btn_login, &QPushButton::clicked, this, &RegWidget::on_login_button_click);
    auto *bottom_layout = new QHBoxLayout();
    bottom_layout->addWidget(btn_login);

    layout = new QVBoxLayout();
    layout->addWidget(edit_username);
    layout->addWidget(edit_password);
    layout->addWidget(edit_password_another);
    layout->addWidget(btn_reg);
    // Takes the spare height, which keeps the fields at the top and the sign-in button at the
    // bottom.
    layout->addStretch();
    layout->addLayout(bottom_layout);
    setLayout(layout);

    load_style();
}

void RegWidget::load_style()
{
    if (!signup_style::use_light_style())
        return;
    const QString color = QStringLiteral("rgb(20,20,20)");
    edit_username->setStyleSheet(
        signup_style::line_edit_sheet(color, QStringLiteral(":/assets/images/login_user.png")));
    const QString pass_sheet =
        signup_style::line_edit_sheet(color, QStringLiteral(":/assets/images/login_pass.png"));
    edit_password->setStyleSheet(pass_sheet);
    edit_password_another->setStyleSheet(pass_sheet);
    btn_reg->setStyleSheet(signup_style::action_button_sheet());
}

void RegWidget::switch_page(int index)
{
    // A QStackedWidget becomes the parent of the pages added to it, so the page finds its stack
    // here. Outside a stack the cast gives null and the call does nothing.
    if (auto *stack = qobject_cast<QStackedWidget *>(parentWidget()))
        stack->setCurrentIndex(index);
}

void RegWidget::on_login_button_click()
{
    // Leaving the page does not drop a registration under way: its handlers stay connected and
    // still report the outcome.
    switch_page(0);
}

void RegWidget::on_reg_button_click()
{
    const QString username = edit_username->text();
    const QString password = edit_password->text();
    const QString password_another = edit_password_another->text();
    // Trimming serves this test only. Three blanks are refused as empty, while a password such as
    // " ab " is compared and sent with its blanks.
    if (username.trimmed().isEmpty() || password.trimmed().isEmpty() ||
        password_another.trimmed().isEmpty()) {
        MsgBox::simple_message_box(this, tr("Warning"), tr("Username or password cannot be empty."),
                                   MsgBoxType::Warning);
        return;
    }
    if (password != password_another) {
        MsgBox::simple_message_box(this, tr("Warning"), tr("The passwords entered do not match."),
                                   MsgBoxType::Warning);
        return;
    }
    // Locked before the request goes out, so a second click cannot send the same registration
    // again.
    btn_reg->setEnabled(false);
    btn_reg->setText(QStringLiteral("注册中"));
    // Kept apart from the field, which stays editable while the request runs: lead_to_sign_in()
    // must name the number that was sent.
    registering_ = username;
    // A flag left over from an earlier registration would make this one's first answer look late:
    // the button would not be restored there and the page would not move on.
    told_unknown_ = false;
    request_registry(username, password);
}

void RegWidget::request_registry(const QString &username, const QString &password)
{
    // 201 means the account exists, whatever the body says; another status shows the body's `error`.
    const services::RegistrationTexts texts{tr("Data request failed. If you are registered, please log in:"),
                                            tr("Registration failed")};
    // After an unknown outcome the done or failure handler may still be called, so both lead to
    // the method that checks told_unknown_. A late answer must arrive there before
    // registration_ended() clears that flag, or it would be handled as a first answer. The context
    // is fetched for each request because drop() deletes the previous one.
    services::register_user(
        username, password, texts, calls_->context(), [this] { handle_registry_response(std::nullopt); },
        [this](services::UnknownCause cause) { handle_registry_unknown(cause); },
        [this](const services::Failure &failure) { handle_registry_response(failure); },
        [this] { registration_ended(); });
}

// After a drop none of the other handlers runs, so this is what unlocks the button then. It also
// unlocks it after an unknown outcome, since the late branch of handle_registry_response() leaves
// the button alone.
void RegWidget::registration_ended()
{
    told_unknown_ = false;
    restore_reg_button();
}

// Has to undo either lock: the plain disabling done by the click, and the withdrawn offer set by
// handle_registry_unknown().
void RegWidget::restore_reg_button()
{
    change_offer::offer(btn_reg, true);
    btn_reg->setText(tr("Sign up"));
}

void RegWidget::handle_registry_unknown(services::UnknownCause cause)
{
    // The service may have created the account: a second registration is no way to find out, a
    // sign-in is. Not offered again until its outcome is known (its late answer or its limit).
    told_unknown_ = true;
    btn_reg->setText(tr("Sign up"));
    // The caption is back to normal but the button stays locked, now with the reason given.
    // registration_ended() makes the offer again.
    change_offer::offer(btn_reg, false,
                        tr("The registration sent is on its way and its outcome is unknown: you can "
                           "register again once its outcome is known."));
    // Told as the page gives way to the sign-in page: the window beneath owns the box.
    MsgBox::simple_message_box(
        window(), tr("Information"),
        cause == services::UnknownCause::TimedOut
            ? tr("The registration request timed out and its outcome is unknown: the "
                 "account may have been created. Please try to log in with this mobile "
                 "number before registering again.")
            : tr("No whole reply to the registration came and its outcome is unknown: "
                 "the account may have been created. Please try to log in with this "
                 "mobile number before registering again."),
        MsgBoxType::Information);
    lead_to_sign_in();
}

// The signal goes out before the page changes, so a directly connected slot has taken the number
// by the time the sign-in page shows.
void RegWidget::lead_to_sign_in()
{
    // The sign-in page shows the number just registered, not the one it remembered.
    emit sign_in_suggested(registering_);
    switch_page(0);
}

void RegWidget::handle_registry_response(const std::optional<services::Failure> &failure)
{
    // Checked first because a late answer must neither unlock the button here nor switch pages:
    // the user may be elsewhere by now. For example, after a time-out a late success shows one box
    // and returns.
    if (told_unknown_) {
        // The late answer of a registration told unknown: told where the user is now (the window),
        // once; the page has led to the sign-in already.
        if (failure)
            MsgBox::simple_message_box(window(), tr("Error"), failure->text, MsgBoxType::Critical);
        else
            MsgBox::simple_message_box(window(), tr("Information"),
                                       tr("The registration whose outcome was unknown has been answered: "
                                          "your account was created. Please sign in with this mobile "
                                          "number."),
                                       MsgBoxType::Information);
        return;
    }
    restore_reg_button();

    // A refusal keeps the page and its fields as they are, so the user can correct the entry and
    // send it again with the button just restored.
    if (failure) {
        MsgBox::simple_message_box(this, tr("Error"), failure->text, MsgBoxType::Critical);
        return;
    }
    // Told as the page gives way to the sign-in page: the window beneath owns the box.
    MsgBox::simple_message_box(window(), tr("Information"),
                               tr("Congratulations!your account has been successfully registered and will be "
                                  "redirected to the login page to sign in"),
                               MsgBoxType::Information);
    lead_to_sign_in();
}
