#include "feedback.h"

#include "common/settings.h"
#include "common/token_manager.h"
#include "components/box_place.h"
#include "components/change_offer.h"
#include "components/failure_box.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "services/account.h"
#include "services/change_sender.h"
#include "updater/platform_info.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <cmath>
#include <memory>

namespace {

QString thanks_text()
{
    return FeedbackDialog::tr("Thank you for your feedback. We will take your comments seriously and "
                              "respond accordingly. Thanks again!");
}

// The pending set's key of the signed-in user's note: one note of a user is on its way at a time.
QString pending_key()
{
    return PendingChanges::pending_key(TokenManager::instance().user_id().toString(),
                                       QStringLiteral("feedback"));
}

// The holds of notes whose outcome stays unknown (cut, or heard to their total limit without a whole
// answer): the service may hold such a note and nothing can read it back, so it is held, and no
// dialog offers Submit, for as long as the sign-in that sent it lasts. A hold goes with its session
// (a log out), or when a dialog finds that another sign-in has come since.
QList<QPointer<QObject>> &unknown_notes()
{
    static QList<QPointer<QObject>> holds;
    return holds;
}

void hold_unknown_note(const QString &key)
{
    auto *hold = new QObject(UserSession::context());
    hold->setObjectName(QStringLiteral("feedback_unknown_hold"));
    hold->setProperty("token", TokenManager::instance().token());
    hold->setProperty("key", key);
    QObject::connect(hold, &QObject::destroyed,
                     [key]() { PendingChanges::release(key, Qt::QueuedConnection); });
    unknown_notes().append(hold);
}

void drop_holds_of_ended_sign_ins()
{
    const QString token = TokenManager::instance().token();
    QList<QPointer<QObject>> &holds = unknown_notes();
    for (qsizetype i = holds.size() - 1; i >= 0; --i) {
        QObject *hold = holds.at(i).data();
        if (!hold) {
            holds.removeAt(i);
        } else if (hold->property("token").toString() != token) {
            holds.removeAt(i);
            // Released at once, so the dialog being built offers Submit.
            const QString key = hold->property("key").toString();
            QObject::disconnect(hold, &QObject::destroyed, nullptr, nullptr);
            delete hold;
            PendingChanges::release(key);
        }
    }
}

QString unknown_text(services::UnknownCause cause)
{
    return cause == services::UnknownCause::TimedOut
               ? FeedbackDialog::tr("The request timed out and its outcome is unknown: the service may "
                                    "have received your feedback. Please do not send it again.")
               : FeedbackDialog::tr("No whole reply came and the outcome is unknown: the service may "
                                    "have received your feedback. Please do not send it again.");
}

void show_feedback_failure(QWidget *parent, const services::Failure &failure)
{
    if (failure.stage == services::Stage::Status && failure.detail.isEmpty()) {
        MsgBox::error_box(
            parent,
            FeedbackDialog::tr("Failed to submit feedback:%1")
                .arg(FeedbackDialog::tr("the service answered with status %1").arg(failure.http_status)));
        return;
    }
    show_failure_box(parent, failure);
}

// What became of a note, told about `window` (`closing` as it closes on it) where the program's
// boxes go: a dialog closing leaves it to the window beneath it.
void tell_outcome(QWidget *window, const QString &text, bool closing = false)
{
    BoxPlace::show(
        window, BoxPlace::Kind::Outcome, [text](QWidget *owner) { MsgBox::information_box(owner, text); },
        closing);
}

} // namespace

FeedbackDialog::FeedbackDialog(QWidget *parent) : QDialog(parent)
{
    // Not modal: a note under way holds nothing else of the program.
    setWindowModality(Qt::NonModal);
    setWindowTitle(tr("User Feedback"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
    setFixedSize(640, 480);

    edit_mobile = new QLineEdit();
    edit_mobile->setObjectName(QStringLiteral("edit_mobile"));
    edit_content = new QTextEdit();
    edit_content->setObjectName(QStringLiteral("edit_content"));

    auto *hbox_mobile = new QHBoxLayout();
    hbox_mobile->addWidget(new QLabel(tr("Phone number:")), 1);
    hbox_mobile->addWidget(edit_mobile, 9);

    auto *hbox_content = new QHBoxLayout();
    hbox_content->addWidget(new QLabel(tr("Feedback content:")), 1, Qt::AlignTop);
    hbox_content->addWidget(edit_content, 9);

    btn_ok = new QPushButton(tr("Submit"));
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setFixedWidth(80);
    connect(btn_ok, &QPushButton::clicked, this, &FeedbackDialog::on_btn_ok_clicked);
    btn_cancel = new QPushButton(tr("Cancel"));
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setFixedWidth(80);
    connect(btn_cancel, &QPushButton::clicked, this, &FeedbackDialog::on_btn_cancel_clicked);

    label_sending = new QLabel(tr("Sending…"));
    label_sending->setObjectName(QStringLiteral("label_sending"));
    label_sending->setVisible(false);

    auto *hbox = new QHBoxLayout();
    hbox->addWidget(label_sending, 0, Qt::AlignCenter);
    hbox->addWidget(btn_ok, 0, Qt::AlignCenter);
    hbox->addWidget(btn_cancel, 0, Qt::AlignCenter);

    auto *vbox = new QVBoxLayout();
    vbox->addLayout(hbox_mobile, 1);
    vbox->addLayout(hbox_content, 18);
    vbox->addLayout(hbox, 1);
    setLayout(vbox);

    // A note on its way, or of unknown outcome, from this dialog or an earlier one, is not offered
    // again until its outcome is known.
    drop_holds_of_ended_sign_ins();
    change_offer::follow(
        btn_ok, pending_key, [this]() { return !sending_; },
        tr("Your last feedback is on its way or its outcome is unknown: another can be sent once its "
           "outcome is known, or after you sign in again."));
}

std::optional<qlonglong> FeedbackDialog::user_id_number(const QVariant &user_id)
{
    if (!user_id.isValid() || user_id.isNull())
        return std::nullopt;
    switch (user_id.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return user_id.toLongLong();
    case QMetaType::Double: {
        // A sign-in reply may carry the id as 12.0: a whole value inside the range is the number.
        const double value = user_id.toDouble();
        if (!(value >= -9.2e18 && value <= 9.2e18) || value != std::trunc(value))
            return std::nullopt;
        return static_cast<qlonglong>(value);
    }
    case QMetaType::QString: {
        // Digits only, as int() reads a user id kept as text.
        const QString text = user_id.toString().trimmed();
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return value;
    }
    default:
        return std::nullopt;
    }
}

QByteArray FeedbackDialog::feedback_body(qlonglong user_id, const QString &mobile,
                                         const QString &app_platform, const QString &version,
                                         const QString &app_name, const QString &content)
{
    return services::feedback_body(user_id, mobile, app_platform, version, app_name, content);
}

void FeedbackDialog::on_btn_ok_clicked()
{
    const QString mobile = edit_mobile->text();
    const QString content = edit_content->toPlainText();
    const QString app_platform = PlatformInfo::system_name();
    const QVersionNumber app_version(Settings::MAJOR_VERSION, Settings::MINOR_VERSION,
                                     Settings::REVISION_NUMBER);
    request_add_feedback(TokenManager::instance().user_id(), mobile, app_platform, app_version.toString(),
                         QStringLiteral("zoduru-roze"), content);
}

void FeedbackDialog::on_btn_cancel_clicked()
{
    close();
}

void FeedbackDialog::reject()
{
    if (sending_ && !closed_while_sending_) {
        // The request goes on; its outcome is told over the parent when it comes.
        closed_while_sending_ = true;
        BoxPlace::show(
            this, BoxPlace::Kind::Outcome,
            [text = tr("Your feedback has been sent; closing the window does not withdraw "
                       "it. Its outcome will be shown when it comes.")](QWidget *owner) {
                MsgBox::information_box(owner, text);
            },
            true);
    }
    QDialog::reject();
}

void FeedbackDialog::set_sending(bool sending)
{
    sending_ = sending;
    btn_ok->setEnabled(!sending && !PendingChanges::is_pending(pending_key()));
    label_sending->setVisible(sending);
}

QWidget *FeedbackDialog::box_parent()
{
    return BoxPlace::of(this, BoxPlace::Kind::Outcome).owner;
}

void FeedbackDialog::request_add_feedback(const QVariant &user_id, const QString &mobile,
                                          const QString &app_platform, const QString &version,
                                          const QString &app_name, const QString &content)
{
    const std::optional<qlonglong> id = user_id_number(user_id);
    if (!id || TokenManager::instance().token().isEmpty()) {
        MsgBox::error_box(
            this, tr("Failed to submit feedback:%1").arg(tr("please sign in before sending feedback")));
        return;
    }
    const QString key = pending_key();
    if (!PendingChanges::hold(key))
        return; // a note of the user is on its way already: its button is not offered
    const QString prefix = tr("Failed to submit feedback:");
    // Judged by the status: 201 is accepted whatever the body; any other status shows the body's
    // `error`. Only a reply without any status is a transfer failure.
    set_sending(true);
    closed_while_sending_ = false;
    // Heard on the sign-in's own context, so that closing the dialog (which deletes it) does not end
    // the request, and a log out does; the watch goes when the request ends.
    auto *watch = new QObject(UserSession::context());
    watch->setObjectName(QStringLiteral("feedback_watch"));
    // Pending until its outcome is known (its answer), or the session ends (a log out); a note that
    // ends without a whole answer stays held for its sign-in (hold_unknown_note).
    auto unknown_end = std::make_shared<bool>(false);
    connect(watch, &QObject::destroyed, [key, unknown_end]() {
        if (!*unknown_end)
            PendingChanges::release(key, Qt::QueuedConnection);
    });
    QPointer<FeedbackDialog> self(this);
    QPointer<QWidget> host(parentWidget());
    // A dialog that is gone tells over its parent; one that is closed but kept (not deleted) too.
    // The answer that comes after the note was told unknown at the time-out finds the dialog gone,
    // and is told over the parent as it comes.
    auto tell = [self, host](auto &&handle, auto &&on_host) {
        if (self)
            handle(self.data());
        else
            on_host(host.data());
    };
    auto known = std::make_shared<bool>(false);
    QNetworkReply *reply = services::send_feedback(
        *id, mobile, app_platform, version, app_name, content, prefix, watch,
        [tell, known]() {
            *known = true;
            tell([](FeedbackDialog *dialog) { dialog->handle_add_feedback_response(std::nullopt); },
                 [](QWidget *parent) { tell_outcome(parent, thanks_text()); });
        },
        [tell](services::UnknownCause cause) {
            tell([cause](FeedbackDialog *dialog) { dialog->handle_add_feedback_unknown(cause); },
                 [cause](QWidget *parent) { tell_outcome(parent, unknown_text(cause)); });
        },
        [tell, known](const services::Failure &failure) {
            *known = true;
            tell([failure](FeedbackDialog *dialog) { dialog->handle_add_feedback_response(failure); },
                 [failure](QWidget *parent) {
                     BoxPlace::show(parent, BoxPlace::Kind::Outcome,
                                    [failure](QWidget *owner) { show_feedback_failure(owner, failure); });
                 });
        },
        [key, known, unknown_end]() {
            if (*known) {
                PendingChanges::release(key);
                return;
            }
            *unknown_end = true;
            hold_unknown_note(key);
        });
    // The watch (the request's context) stays until the request itself ends, also after its outcome
    // was told unknown at the time-out: it is heard until its total limit.
    if (reply)
        connect(reply, &QNetworkReply::finished, watch, &QObject::deleteLater);
    else
        watch->deleteLater();
}

void FeedbackDialog::handle_add_feedback_unknown(services::UnknownCause cause)
{
    // The service may have stored the note: sending it again could store it twice. Told as the
    // dialog closes (and is deleted), so over the window beneath it.
    set_sending(false);
    tell_outcome(this, unknown_text(cause), true);
    close();
}

void FeedbackDialog::handle_add_feedback_response(const std::optional<services::Failure> &failure)
{
    set_sending(false);
    if (!failure) {
        // Told as the dialog closes (and is deleted), so over the window beneath it.
        tell_outcome(this, thanks_text(), true);
        close();
        return;
    }
    show_feedback_failure(box_parent(), *failure);
}
