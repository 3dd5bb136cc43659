// The changes outside the ledger, sent as the user sends them (from the menu, a row's menu, the
// sign-up and sign-in pages, the password reset window), against the four answers of the change
// sweep (tst_ledger_changes_sweep: its table names each route and where it is walked): stored,
// refused with the service's own refusal for that route, stored and then cut, hung past the limit.
// The service holds the change at most once (once when it said so), one box tells the outcome, and
// the change is not offered again (disabled, looking so, with a tip where it has one) while it is on
// its way or its outcome is unknown.

#include "../main_interface/main_window_harness.h"
#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_state.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/change_offer.h"
#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "main_interface/feedback.h"
#include "options/option_config.h"
#include "services/change_sender.h"
#include "services/failure.h"
#include "temp_home.h"
#include "typed_keys.h"
#include "user_ops/retrieve_password_dialog.h"
#include "user_ops/signup_widget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

enum class Answer { Stored, Refused, Cut, Hung };

const QString REFUSED_TEXT = QStringLiteral("测试拒绝");

// The refusals as the service words them on each route: an ErrorResponse whose `error` is the
// detail for registration and feedback, an ErrorResponse with a word in `error` and the text in
// `message` for the follow calls, an AccountResponse for the password change.
const QByteArray ERROR_RESPONSE = QByteArrayLiteral(R"({"error":"测试拒绝"})");
const QByteArray FOLLOW_REFUSAL = QByteArrayLiteral(R"({"error":"refused","message":"测试拒绝"})");
const QByteArray ACCOUNT_REFUSAL = QByteArrayLiteral(R"({"code":"1","msg":"测试拒绝","result":null})");

// The one limit, the transfer's limits and the look again after a change cut by them, shortened for
// one test.
struct ShortLimits
{
    ShortLimits()
    {
        services::ChangeSender::set_unknown_after_ms(600);
        net::ServiceClient::set_default_timeout(1200);
        services::set_recheck_after_cut_ms(600);
    }
    ~ShortLimits()
    {
        services::set_recheck_after_cut_ms(-1);
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    }
};

void answer_with(LocalService &service, const QString &path, Answer answer, const QByteArray &refusal)
{
    switch (answer) {
    case Answer::Stored:
        break;
    case Answer::Refused:
        service.set_reply(path, 400, refusal);
        break;
    case Answer::Cut:
        service.set_drop_after_route(path);
        break;
    case Answer::Hung:
        service.set_no_answer(path);
        break;
    }
}

bool said_stored(Answer answer)
{
    return answer == Answer::Stored || answer == Answer::Cut;
}

bool unknown(Answer answer)
{
    return answer == Answer::Cut || answer == Answer::Hung;
}

// Whether a disabled control paints (`paint`) otherwise than it would offered (`offer` toggles it): a
// disabled control that looks like an offered one invites the click it refuses.
bool paints_disabled(const std::function<void(bool)> &offer, const std::function<QImage()> &paint)
{
    const QImage disabled = paint();
    offer(true);
    const QImage offered = paint();
    offer(false);
    return !disabled.isNull() && disabled != offered;
}

// What the user meets of a change's button or menu entry.
struct Offer
{
    bool enabled = true;
    bool looks_disabled = false;
    QString tip;

    bool refused_with_tip() const { return !enabled && looks_disabled && !tip.isEmpty(); }
    QString describe() const
    {
        return QStringLiteral("enabled %1, looks disabled %2, tip \"%3\"")
            .arg(enabled ? QStringLiteral("yes") : QStringLiteral("no"),
                 looks_disabled ? QStringLiteral("yes") : QStringLiteral("no"), tip);
    }
};

Offer offer_of(QAbstractButton *button)
{
    Offer offer;
    offer.enabled = button->isEnabled();
    offer.tip = button->toolTip();
    if (!offer.enabled)
        offer.looks_disabled = paints_disabled([button](bool on) { button->setEnabled(on); },
                                               [button] { return button->grab().toImage(); });
    return offer;
}

// The entry as its menu shows it (a tip only where the menu shows tips).
Offer offer_of(QMenu *menu, QAction *entry)
{
    Offer offer;
    offer.enabled = entry->isEnabled();
    if (menu->toolTipsVisible() && entry->toolTip() != entry->text())
        offer.tip = entry->toolTip();
    if (!offer.enabled) {
        menu->ensurePolished();
        menu->adjustSize();
        offer.looks_disabled =
            paints_disabled([entry](bool on) { entry->setEnabled(on); },
                            [menu, entry] { return menu->grab(menu->actionGeometry(entry)).toImage(); });
    }
    return offer;
}

// The 意见反馈 dialog that the Help menu's entry shows (or brings to the front).
FeedbackDialog *open_feedback(MainWindow &window)
{
    window.act_feedback->trigger();
    for (FeedbackDialog *dialog : window.findChildren<FeedbackDialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestSessionChangesSweep : public QObject
{
    Q_OBJECT

private slots:
    void feedback_data();
    void feedback();
    void follow_data();
    void follow();
    void registration_data();
    void registration();
    void sms_code_data();
    void sms_code();
    void reset_code_data();
    void reset_code();
    void password_reset_data();
    void password_reset();
};

// The four answers of one route, a row each.
static void four_answers(const QString &route)
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow(qPrintable(route + QStringLiteral(": stored"))) << Answer::Stored;
    QTest::newRow(qPrintable(route + QStringLiteral(": refused"))) << Answer::Refused;
    QTest::newRow(qPrintable(route + QStringLiteral(": cut after storing"))) << Answer::Cut;
    QTest::newRow(qPrintable(route + QStringLiteral(": hung past the limit"))) << Answer::Hung;
}

// "意见反馈" from the Help menu: a note typed and sent.
void TestSessionChangesSweep::feedback_data()
{
    four_answers(QStringLiteral("POST /common/feedback"));
}

void TestSessionChangesSweep::feedback()
{
    QFETCH(Answer, answer);
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    const QString path = QStringLiteral("/common/feedback");
    const ShortLimits limits;
    answer_with(service.service(), path, answer, ERROR_RESPONSE);
    MainWindowHarness h;
    const auto user = service.add_signed_in_user();
    h.sign_in(user);

    QPointer<FeedbackDialog> dialog = open_feedback(*h.window);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->edit_content->viewport(), Qt::LeftButton);
    QTest::keyClicks(dialog->edit_content, QStringLiteral("The chart is slow"));
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    // Not offered again while it is on its way.
    QVERIFY(!dialog || !dialog->btn_ok->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() > 0, 10000);
    // A second box would come with the request's end (its late answer, or its total limit).
    QTRY_VERIFY_WITH_TIMEOUT(service->request_count(path) == 1 && client_idle() && !MsgBox::waiting(), 10000);

    int stored = 0;
    service->with_state([&](ServiceState &state) { stored = state.feedback.size(); });
    QCOMPARE(stored, said_stored(answer) ? 1 : 0);
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = h.boxes.texts();
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
    switch (answer) {
    case Answer::Stored:
        QCOMPARE(h.boxes.shown().first().icon, QMessageBox::Information);
        break;
    case Answer::Refused:
        // The refusal's `error`, behind the fixed text.
        QCOMPARE(texts.first(), QStringLiteral("Failed to submit feedback:") + REFUSED_TEXT);
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.first().contains(QStringLiteral("outcome is unknown")), qPrintable(texts.first()));
        break;
    }

    // The next note is offered only where the outcome of this one is known: a dialog opened now
    // (the refused one is still open, and comes to the front).
    QPointer<FeedbackDialog> next = open_feedback(*h.window);
    QVERIFY(next);
    QTest::mouseClick(next->edit_content->viewport(), Qt::LeftButton);
    QTest::keyClicks(next->edit_content, QStringLiteral("The chart is slow"));
    const Offer offer = offer_of(next->btn_ok);
    if (unknown(answer))
        QVERIFY2(offer.refused_with_tip(), qPrintable(offer.describe()));
    else
        QVERIFY2(offer.enabled && offer.tip.isEmpty(), qPrintable(offer.describe()));
    QTest::mouseClick(next->btn_ok, Qt::LeftButton);
    if (unknown(answer)) {
        QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
        QCOMPARE(service->request_count(path), 1);
    } else {
        // A known outcome leaves the user free to send another.
        QTRY_VERIFY_WITH_TIMEOUT(service->request_count(path) == 2 && client_idle() && !MsgBox::waiting(),
                                 10000);
    }
}

// The follow and the unfollow of a fund from the menu of its row on the open-end ranking.
void TestSessionChangesSweep::follow_data()
{
    QTest::addColumn<bool>("follow"); // else unfollow
    QTest::addColumn<Answer>("answer");
    for (const bool follow : {true, false}) {
        const QString route = follow ? QStringLiteral("POST /user/follow_fund")
                                     : QStringLiteral("DELETE /user/follow_fund/{code}");
        QTest::newRow(qPrintable(route + QStringLiteral(": stored"))) << follow << Answer::Stored;
        QTest::newRow(qPrintable(route + QStringLiteral(": refused"))) << follow << Answer::Refused;
        QTest::newRow(qPrintable(route + QStringLiteral(": cut after storing"))) << follow << Answer::Cut;
        QTest::newRow(qPrintable(route + QStringLiteral(": hung past the limit"))) << follow << Answer::Hung;
    }
}

void TestSessionChangesSweep::follow()
{
    QFETCH(bool, follow);
    QFETCH(Answer, answer);
    LocalServiceFixture service;
    QVERIFY(service.isValid());
    const ShortLimits limits;
    MainWindowHarness h;
    const auto user = service.add_signed_in_user();
    h.sign_in(user);
    const auto settled = [] { return client_idle() && !MsgBox::waiting(); };
    h.window->act_open_end_fund_rank->trigger();
    const auto table = [&h] { return h.window->tabs_view->currentWidget()->findChild<DelegatedTable *>(); };
    QTRY_VERIFY_WITH_TIMEOUT(table() && table()->topLevelItemCount() > 0 && settled(), 10000);
    const QString code = DelegatedTable::row_fund_code(table()->topLevelItem(0));
    const auto row = [&] {
        for (int i = 0; i < table()->topLevelItemCount(); ++i)
            if (DelegatedTable::row_fund_code(table()->topLevelItem(i)) == code)
                return table()->topLevelItem(i);
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    // The row's menu, as a right click on the row opens it: its follow entry comes first.
    const auto menu_of_row = [&] {
        QTreeWidgetItem *item = row();
        item->treeWidget()->setCurrentItem(item);
        return std::unique_ptr<QMenu>(table()->build_context_menu(item));
    };
    const auto entry_offer = [&] {
        const std::unique_ptr<QMenu> menu = menu_of_row();
        return offer_of(menu.get(), menu->actions().first());
    };
    const auto choose_entry = [&] {
        const std::unique_ptr<QMenu> menu = menu_of_row();
        if (menu && !menu->actions().isEmpty())
            menu->actions().first()->trigger();
    };
    if (!follow) {
        choose_entry(); // followed first, answered normally
        QTRY_VERIFY_WITH_TIMEOUT(service->followed_codes(user.id).contains(code) && settled() && row() &&
                                     DelegatedTable::row_followed(row()),
                                 10000);
        h.boxes.clear();
        service->clear_requests();
    }
    const QString path =
        follow ? QStringLiteral("/user/follow_fund") : QStringLiteral("/user/follow_fund/") + code;
    answer_with(service.service(), path, answer, FOLLOW_REFUSAL);
    choose_entry();
    // Not offered again while it is on its way.
    const Offer sent = entry_offer();
    QVERIFY2(sent.refused_with_tip(), qPrintable(sent.describe()));
    QVERIFY(service.wait_for_requests(1, 10000, path));
    if (answer != Answer::Stored)
        QTRY_VERIFY_WITH_TIMEOUT(h.boxes.count() > 0, 10000);
    // A second box would come with the request's end (its late answer, or its total limit) and the
    // reload of the followed funds that settles it. Until then, whenever the list shows the row
    // (it reloads when the outcome is told unknown), its menu does not offer the fund's change.
    QString offered_while_pending;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (DelegatedTable::is_pending(code) && row()) {
                const Offer offer = entry_offer();
                if (!offer.refused_with_tip())
                    offered_while_pending = offer.describe();
            }
            return !DelegatedTable::is_pending(code) && settled();
        },
        10000));
    QVERIFY2(offered_while_pending.isEmpty(), qPrintable(offered_while_pending));

    const bool followed = service->followed_codes(user.id).contains(code);
    QCOMPARE(followed, follow == said_stored(answer));
    QCOMPARE(service->request_count(path), 1);
    // The row shows what the service holds.
    QTRY_VERIFY_WITH_TIMEOUT(row() && DelegatedTable::row_followed(row()) == followed, 10000);
    const QStringList texts = h.boxes.texts();
    switch (answer) {
    case Answer::Stored:
        // The row's star tells it; no box.
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        break;
    case Answer::Refused:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        if (follow)
            QCOMPARE(texts.first(), QStringLiteral("添加关注基金失败."));
        else
            QVERIFY2(texts.first().contains(REFUSED_TEXT), qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.first().contains(QStringLiteral("结果未知")), qPrintable(texts.first()));
        break;
    }
    // Its outcome known, the fund's change is offered again, without the tip.
    const Offer after = entry_offer();
    QVERIFY2(after.enabled && after.tip.isEmpty(), qPrintable(after.describe()));
}

// A registration from the sign-up window's registration page: number and password typed twice.
void TestSessionChangesSweep::registration_data()
{
    four_answers(QStringLiteral("POST /user/register"));
}

void TestSessionChangesSweep::registration()
{
    QFETCH(Answer, answer);
    TempHome home;
    const QString folder = home.path() + QStringLiteral("/zodururoze/config");
    QVERIFY(QDir().mkpath(folder));
    OptionConfig config;
    QVERIFY(OptionConfig::init_db(folder + QStringLiteral("/config.db")));
    LocalServiceFixture service(10);
    QVERIFY(service.isValid());
    const ShortLimits limits;
    const QString path = QStringLiteral("/user/register");
    answer_with(service.service(), path, answer, ERROR_RESPONSE);
    MsgBox::Recorder boxes;
    SignupWidget stack(nullptr, nullptr);
    stack.show();
    // The password sign-in page's "Sign up" leads here.
    QWidget *sign_in_page = stack.currentWidget();
    QTest::mouseClick(sign_in_page->findChild<QPushButton *>(QStringLiteral("btn_nav_reg")), Qt::LeftButton);
    QCOMPARE(stack.currentIndex(), int(SignupWidget::RegistrationPage));
    QWidget *page = stack.currentWidget();
    const auto field = [page](const char *name) { return page->findChild<QLineEdit *>(QLatin1String(name)); };
    QVERIFY(type_into(field("edit_username"), QStringLiteral("13700000001")));
    QVERIFY(type_into(field("edit_password"), QStringLiteral("secret-7")));
    QVERIFY(type_into(field("edit_password_another"), QStringLiteral("secret-7")));
    auto *send = page->findChild<QPushButton *>(QStringLiteral("btn_reg"));
    std::optional<Offer> at_box;
    boxes.on_box([&](QMessageBox &) {
        if (!at_box)
            at_box = offer_of(send);
    });
    QTest::mouseClick(send, Qt::LeftButton);
    // Not offered again while it is on its way.
    QVERIFY(!send->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(boxes.count() > 0, 10000);
    // A second box would come with the request's end (its late answer, or its total limit).
    QTRY_VERIFY_WITH_TIMEOUT(service->request_count(path) == 1 && client_idle() && !MsgBox::waiting(), 10000);

    bool registered = false;
    service->with_state([&](ServiceState &state) {
        registered = state.user_by_name(QStringLiteral("13700000001")) != nullptr;
    });
    QCOMPARE(registered, said_stored(answer));
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = boxes.texts();
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
    switch (answer) {
    case Answer::Stored:
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        break;
    case Answer::Refused:
        // The failed request's text, with the service's words.
        QVERIFY2(texts.first().startsWith(QStringLiteral("Data request failed. If you are registered, please "
                                                         "log in:")) &&
                     texts.first().contains(REFUSED_TEXT),
                 qPrintable(texts.first()));
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.first().contains(QStringLiteral("unknown")), qPrintable(texts.first()));
        // Told while not offered.
        QVERIFY(at_box);
        QVERIFY2(at_box->refused_with_tip(), qPrintable(at_box->describe()));
        break;
    }
}

// The sign-in code from the SMS sign-in page (page 1 of the sign-up stack). No control of the
// program leads to that page (the password page and the registration page offer none), so the
// stack is switched to it as its own pages switch it.
void TestSessionChangesSweep::sms_code_data()
{
    four_answers(QStringLiteral("POST /sms_code/ (SMS sign-in)"));
}

void TestSessionChangesSweep::sms_code()
{
    QFETCH(Answer, answer);
    TempHome home;
    LocalServiceFixture service(10);
    QVERIFY(service.isValid());
    const ShortLimits limits;
    const QString path = QStringLiteral("/sms_code/");
    const QString mobile = QStringLiteral("13700000002");
    answer_with(service.service(), path, answer, ERROR_RESPONSE);
    MsgBox::Recorder boxes;
    SignupWidget stack(nullptr, nullptr);
    stack.show();
    stack.setCurrentIndex(SignupWidget::SmsLoginPage);
    QWidget *page = stack.currentWidget();
    QVERIFY(type_into(page->findChild<QLineEdit *>(QStringLiteral("edit_username")), mobile));
    auto *send = page->findChild<QPushButton *>(QStringLiteral("btn_get_code"));
    std::optional<Offer> at_box;
    boxes.on_box([&](QMessageBox &) {
        if (!at_box)
            at_box = offer_of(send);
    });
    QTest::mouseClick(send, Qt::LeftButton);
    // Not offered again while it is on its way.
    const Offer sent = offer_of(send);
    QVERIFY2(!sent.enabled && sent.looks_disabled, qPrintable(sent.describe()));
    QVERIFY(service.wait_for_requests(1, 10000, path));
    if (answer != Answer::Stored)
        QTRY_VERIFY_WITH_TIMEOUT(boxes.count() > 0, 10000);
    // A second box would come with the request's end (its late answer, or its total limit).
    QTRY_VERIFY_WITH_TIMEOUT(client_idle() && !MsgBox::waiting(), 10000);

    QCOMPARE(!service->last_sms_code(mobile).isEmpty(), said_stored(answer));
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = boxes.texts();
    switch (answer) {
    case Answer::Stored:
        // The countdown of the code button tells it; no box.
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        break;
    case Answer::Refused:
        QCOMPARE(texts, QStringList{QStringLiteral("Send sms failed, please try again after a while.")});
        break;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.first().contains(QStringLiteral("not known whether the message was sent")),
                 qPrintable(texts.first()));
        QVERIFY(at_box);
        QVERIFY2(!at_box->enabled && at_box->looks_disabled, qPrintable(at_box->describe()));
        break;
    }
    // A code asked for is not asked again before its countdown has run: the button says how long.
    const Offer after = offer_of(send);
    QVERIFY2(!after.enabled && after.looks_disabled, qPrintable(after.describe()));
    if (unknown(answer))
        QVERIFY2(send->text().startsWith(QStringLiteral("Remaining(")), qPrintable(send->text()));
}

// The password reset window, opened as its opener would open it: no control of the program opens
// it (the sign-in pages as shipped offer none), so it is made and shown over a window of its own.
struct ResetWindow
{
    QWidget beneath;
    QPointer<RetrievePasswordDialog> dialog;

    ResetWindow()
    {
        beneath.resize(600, 400);
        beneath.show();
        dialog = new RetrievePasswordDialog(&beneath);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    ~ResetWindow() { delete dialog.data(); }
    template <typename T> T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
};

// What a walk of the password reset window starts from: a user of its own, short limits, the window
// up and its boxes recorded.
struct ResetCase
{
    TempHome home;
    LocalServiceFixture service{10};
    const ShortLimits limits;
    const QString mobile = QStringLiteral("13600000001");
    MsgBox::Recorder boxes;
    ResetWindow window;

    ResetCase()
    {
        if (service.isValid())
            service->add_user(mobile, QStringLiteral("old"));
    }
};

// The reset code from the password reset window: a blocking call, answered or given up at the one
// limit before the click returns.
void TestSessionChangesSweep::reset_code_data()
{
    four_answers(QStringLiteral("POST /sms_code/ (password reset)"));
}

void TestSessionChangesSweep::reset_code()
{
    QFETCH(Answer, answer);
    ResetCase reset;
    QVERIFY(reset.service.isValid());
    LocalServiceFixture &service = reset.service;
    const QString &mobile = reset.mobile;
    const QString path = QStringLiteral("/sms_code/");
    answer_with(service.service(), path, answer, ERROR_RESPONSE);
    MsgBox::Recorder &boxes = reset.boxes;
    ResetWindow &window = reset.window;
    QVERIFY(type_into(window.child<QLineEdit>("edit_username"), mobile));
    auto *send = window.child<QPushButton>("btn_get_verify_code");
    QTest::mouseClick(send, Qt::LeftButton);
    // The call has ended with the click: its box is the only one.
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 10000);

    QCOMPARE(!service->last_sms_code(mobile).isEmpty(), said_stored(answer));
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = boxes.texts();
    switch (answer) {
    case Answer::Stored:
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        break;
    case Answer::Refused:
        // The refusal's body follows the fixed text; asking again is offered.
        QCOMPARE(texts, QStringList{QStringLiteral("Send sms failed, please try again after a while.") +
                                    QString::fromUtf8(ERROR_RESPONSE)});
        QVERIFY(send->isEnabled());
        return;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.first().contains(QStringLiteral("not known whether the message was sent")),
                 qPrintable(texts.first()));
        break;
    }
    // A code asked for is not asked again before its countdown has run.
    const Offer after = offer_of(send);
    QVERIFY2(!after.enabled && after.looks_disabled, qPrintable(after.describe()));
}

// The password change from the reset window, with the code the service sent to the phone.
void TestSessionChangesSweep::password_reset_data()
{
    four_answers(QStringLiteral("PUT /mobile_update_pwd/"));
}

void TestSessionChangesSweep::password_reset()
{
    QFETCH(Answer, answer);
    ResetCase reset;
    QVERIFY(reset.service.isValid());
    LocalServiceFixture &service = reset.service;
    const QString &mobile = reset.mobile;
    const QString path = QStringLiteral("/mobile_update_pwd/");
    const auto password = [&] {
        QString stored;
        service->with_state([&](ServiceState &state) {
            if (const ServiceState::User *user = state.user_by_name(mobile))
                stored = user->password;
        });
        return stored;
    };
    MsgBox::Recorder &boxes = reset.boxes;
    ResetWindow &window = reset.window;
    QVERIFY(type_into(window.child<QLineEdit>("edit_username"), mobile));
    QTest::mouseClick(window.child<QPushButton>("btn_get_verify_code"), Qt::LeftButton);
    const QString code = service->last_sms_code(mobile);
    QVERIFY(!code.isEmpty());
    QVERIFY(type_into(window.child<QLineEdit>("edit_verify_code"), code));
    QVERIFY(type_into(window.child<QLineEdit>("edit_new_password"), QStringLiteral("new-pw-8")));
    QVERIFY(type_into(window.child<QLineEdit>("edit_new_password_confirm"), QStringLiteral("new-pw-8")));
    answer_with(service.service(), path, answer, ACCOUNT_REFUSAL);
    QTest::mouseClick(window.child<QPushButton>("btn_modify"), Qt::LeftButton);
    // The call has ended with the click: its box is the only one.
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBox::waiting(), 10000);

    QCOMPARE(password() == QStringLiteral("new-pw-8"), said_stored(answer));
    QCOMPARE(service->request_count(path), 1);
    const QStringList texts = boxes.texts();
    QVERIFY2(texts.size() == 1, qPrintable(texts.join(u'|')));
    switch (answer) {
    case Answer::Stored:
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        QCOMPARE(texts.first(), QStringLiteral("Password successfully changed"));
        break;
    case Answer::Refused:
        // The refusal's `msg`; the window stays with what was typed, and the change is offered.
        QCOMPARE(texts.first(), REFUSED_TEXT);
        QVERIFY(window.dialog && window.dialog->isVisible());
        QVERIFY(window.child<QPushButton>("btn_modify")->isEnabled());
        return;
    case Answer::Cut:
    case Answer::Hung:
        QVERIFY2(texts.first().contains(QStringLiteral("outcome of the password change is unknown")),
                 qPrintable(texts.first()));
        break;
    }
    // Told over the window beneath, as the reset window closes: nothing offers the change again.
    QCOMPARE(boxes.shown().first().parent, &window.beneath);
    QTRY_VERIFY_WITH_TIMEOUT(window.dialog.isNull(), 10000);
}

QTEST_MAIN(TestSessionChangesSweep)
#include "tst_session_changes_sweep.moc"
