#include "login_widget.h"

#include "page_calls.h"
#include "remembered_login.h"
#include "sign_in_target.h"
#include "signup_style.h"

#include "components/masked_field_cursor.h"
#include "components/msg_box.h"
#include "services/account.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

LoginWidget::LoginWidget(QWidget *start_window, SignInTarget *main_window)
    : QWidget(nullptr), start_window(start_window), main_window(main_window)
{
    calls_ = new PageCalls(this, [this]() { end_login_request(); });
    init_ui();
    load_style();
    load_preview_user();
}

void LoginWidget::init_ui()
{
    edit_username = new QLineEdit(this);
    edit_username->setObjectName(QStringLiteral("edit_username"));
    edit_username->setPlaceholderText(tr("Please input mobile number"));
    edit_username->setFixedHeight(30);
    edit_username->setInputMask(QStringLiteral("00000000000"));
    MaskedFieldCursor::install(edit_username);

    edit_password = new QLineEdit(this);
    edit_password->setObjectName(QStringLiteral("edit_password"));
    edit_password->setPlaceholderText(tr("Please input password"));
    edit_password->setEchoMode(QLineEdit::Password);
    edit_password->setFixedHeight(30);

    btn_login = new QPushButton(tr("Login"), this);
    btn_login->setObjectName(QStringLiteral("btn_login"));
    btn_login->setFixedHeight(35);
    connect(btn_login, &QPushButton::clicked, this, &LoginWidget::on_login_button_click);

    checkbox_remember_pwd = new QCheckBox(tr("Remember password"), this);
    checkbox_remember_pwd->setObjectName(QStringLiteral("checkbox_remember_pwd"));

    auto *btn_nav_reg = new QPushButton(tr("Sign up"), this);
    btn_nav_reg->setObjectName(QStringLiteral("btn_nav_reg"));
    btn_nav_reg->setFixedHeight(30);
    connect(btn_nav_reg, &QPushButton::clicked, this, &LoginWidget::on_reg_button_click);

    auto *bottom_layout = new QHBoxLayout();
    bottom_layout->addStretch();
    bottom_layout->addWidget(btn_nav_reg);

    layout = new QVBoxLayout();
    layout->addWidget(edit_username);
    layout->addWidget(edit_password);
    layout->addWidget(btn_login);
    layout->addWidget(checkbox_remember_pwd);
    layout->addLayout(bottom_layout);
    setLayout(layout);
}

void LoginWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The start window opens with the keyboard in the mobile-number field.
    if (!focus_given_) {
        focus_given_ = true;
        edit_username->setFocus(Qt::OtherFocusReason);
    }
}

void LoginWidget::load_style()
{
    signup_style::apply_login_form(edit_username, edit_password, btn_login);
}

void LoginWidget::load_preview_user()
{
    const std::optional<RememberedLogin::Entry> entry = RememberedLogin::load();
    if (!entry)
        return;
    edit_username->setText(entry->username);
    if (entry->remember) {
        edit_password->setText(entry->password);
        checkbox_remember_pwd->setChecked(true);
    } else {
        checkbox_remember_pwd->setChecked(false);
    }
}

void LoginWidget::suggest_username(const QString &username)
{
    if (username.isEmpty() || username == edit_username->text())
        return;
    edit_username->setText(username);
    edit_password->clear();
}

void LoginWidget::save_username()
{
    // A failure to save is not reported: the sign-in goes on.
    RememberedLogin::save(edit_username->text(), edit_password->text(), checkbox_remember_pwd->isChecked());
}

void LoginWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_login_button_click();
}

void LoginWidget::on_login_button_click()
{
    // One sign-in at a time: a further click or Return while a request is out sends nothing.
    if (login_pending_)
        return;
    const QString username = edit_username->text();
    const QString password = edit_password->text();
    btn_login->setEnabled(false);
    btn_login->setText(tr("Logging in..."));
    login_pending_ = true;
    request_login_by_password(username, password);
}

void LoginWidget::on_reg_button_click()
{
    if (auto *stack = qobject_cast<QStackedWidget *>(parentWidget()))
        stack->setCurrentIndex(2);
}

void LoginWidget::request_login_by_password(const QString &username, const QString &password)
{
    services::sign_in(
        username, password, calls_->context(),
        [this](const services::UserInfo &user_info) { handle_login_response(user_info); },
        [this](const services::Failure &failure) { handle_login_failure(failure); });
}

void LoginWidget::end_login_request()
{
    login_pending_ = false;
    btn_login->setEnabled(true);
    btn_login->setText(tr("Login"));
}

void LoginWidget::handle_login_failure(const services::Failure &failure)
{
    end_login_request();
    const QString title = failure.stage == services::Stage::Network ? tr("Error") : tr("Error:");
    MsgBox::simple_message_box(this, title, failure.text, MsgBoxType::Critical);
}

void LoginWidget::handle_login_response(const services::UserInfo &user_info)
{
    end_login_request();
    save_username();
    if (start_window)
        start_window->close();
    if (!main_window)
        return;
    main_window->set_userinfo(user_info);
    main_window->set_data_context(QStringLiteral("remote"));
    // The reply's handler returns first. The home page is built in a later turn of the event loop
    // and the main window comes up in the one after: no turn holds the window for long. (Timers, not
    // queued calls: the timers due meanwhile, the window's own, go between.) The followed funds are
    // asked for once the window is up: a box of theirs comes after the window's start question.
    SignInTarget *target = main_window;
    QTimer::singleShot(1, Qt::PreciseTimer, this, [this, target] {
        target->show_market_index_widget();
        QTimer::singleShot(1, Qt::PreciseTimer, this, [target] {
            target->show_main_window();
            target->update_my_followed_funds();
        });
    });
}
