#include "local_service_fixture.h"
#include "temp_home.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "options/followed_set.h"
#include "services/account.h"
#include "services/change_sender.h"
#include "services/followed_funds.h"
#include "services/ledger_changes.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

// The one sender of changes: every kind of change is told "outcome unknown" at the one limit, the
// same for all, whatever the transfer's own limits; it goes out once, and its late answer is heard
// and told after the notice.
class TestChangeSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(service_.isValid());
        user_ = service_.add_signed_in_user();
        TokenManager::instance().set_token(user_.token);
        TokenManager::instance().set_user_id(user_.id);
    }
    void init() { service_->clear_faults(); }
    void cleanup() { services::ChangeSender::set_unknown_after_ms(-1); }

    void one_limit_restores();
    void told_at_the_one_limit_data();
    void told_at_the_one_limit();
    void pending_set();
    void follows_pending_in_the_one_set();

private:
    TempHome home_;
    LocalServiceFixture service_;
    LocalServiceFixture::User user_;
};

void TestChangeSender::one_limit_restores()
{
    QCOMPARE(services::ChangeSender::unknown_after_ms(), services::ChangeSender::UNKNOWN_AFTER_MS);
    services::ChangeSender::set_unknown_after_ms(250);
    QCOMPARE(services::ChangeSender::unknown_after_ms(), 250);
    services::ChangeSender::set_unknown_after_ms(0);
    QCOMPARE(services::ChangeSender::unknown_after_ms(), services::ChangeSender::UNKNOWN_AFTER_MS);
}

void TestChangeSender::told_at_the_one_limit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("ledger") << QStringLiteral("ledger") << QStringLiteral("/fund_ledger/ledger");
    QTest::newRow("follow") << QStringLiteral("follow") << QStringLiteral("/user/follow_fund");
    QTest::newRow("unfollow") << QStringLiteral("unfollow") << QStringLiteral("/user/follow_fund/000008");
    QTest::newRow("feedback") << QStringLiteral("feedback") << QStringLiteral("/common/feedback");
    QTest::newRow("registration") << QStringLiteral("registration") << QStringLiteral("/user/register");
    QTest::newRow("SMS code") << QStringLiteral("sms") << QStringLiteral("/sms_code/");
}

// The transfer keeps the client's own limits (30 s idle, 60 s in all); the one limit, shortened
// here, tells every kind of change before its answer, which comes later and is heard as the
// change's late end. A follow was told only at its total limit, a registration and an SMS code
// never: their answers came as plain answers.
void TestChangeSender::told_at_the_one_limit()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    services::ChangeSender::set_unknown_after_ms(300);
    service_->clear_requests();
    service_->set_delay(path, 3000);

    QObject context;
    QStringList events;
    const auto told = [&events] { events.append(QStringLiteral("told")); };
    const auto answer = [&events] { events.append(QStringLiteral("answer")); };
    const auto failed = [&events](const services::Failure &) { events.append(QStringLiteral("failed")); };
    const auto unknown = [&events](services::UnknownCause cause) {
        events.append(cause == services::UnknownCause::TimedOut ? QStringLiteral("told")
                                                                : QStringLiteral("cut"));
    };
    QPointer<QNetworkReply> reply;
    if (kind == QLatin1String("ledger")) {
        services::LedgerFields fields;
        fields.user_id = user_.id;
        fields.ledger_name = QStringLiteral("账本");
        fields.created_date = QStringLiteral("2025-01-02 03:04:05");
        fields.updated_date = fields.created_date;
        services::ChangeHandlers handlers;
        handlers.done = [answer](const services::Changed &) { answer(); };
        handlers.unknown = [told, &events](const services::Unknown &unknown) {
            if (unknown.still_open)
                told();
            else
                events.append(QStringLiteral("cut"));
        };
        handlers.failed = failed;
        handlers.late = answer;
        reply = services::create_ledger(fields, services::ChangeTexts::one(QStringLiteral("失败: ")),
                                        &context, handlers);
    } else if (kind == QLatin1String("follow")) {
        reply = services::follow_fund(
            QStringLiteral("000008"), &context,
            [told, answer](const services::FollowOutcome &outcome) {
                if (outcome.kind == services::FollowOutcome::Kind::TimedOut && outcome.still_open)
                    told();
                else
                    answer();
            },
            failed, answer);
    } else if (kind == QLatin1String("unfollow")) {
        services::UnfollowTexts texts;
        texts.network = QStringLiteral("取消关注失败: ");
        reply = services::unfollow_fund(
            QStringLiteral("000008"), texts, &context,
            [told, answer](const services::UnfollowOutcome &outcome) {
                if (outcome.kind == services::UnfollowOutcome::Kind::TimedOut && outcome.still_open)
                    told();
                else
                    answer();
            },
            failed, answer);
    } else if (kind == QLatin1String("feedback")) {
        reply = services::send_feedback(user_.id, QStringLiteral("138"), QStringLiteral("Linux"),
                                        QStringLiteral("1.0.0"), QStringLiteral("zoduru-roze"),
                                        QStringLiteral("好"), QStringLiteral("提交失败:"), &context, answer,
                                        unknown, failed);
    } else if (kind == QLatin1String("registration")) {
        reply = services::register_user(QStringLiteral("13900000077"), QStringLiteral("pw-7"),
                                        {QStringLiteral("注册失败:"), QStringLiteral("注册失败")}, &context,
                                        answer, unknown, failed);
    } else {
        reply = services::send_sms_code(QStringLiteral("13900000078"), &context, answer, unknown, failed);
    }
    QVERIFY(reply);
    // The request's own end, the answer three seconds on.
    QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
    QCOMPARE(events, (QStringList{QStringLiteral("told"), QStringLiteral("answer")}));
    QCOMPARE(service_->request_count(path), 1);
}

// The one set: a key is held once, released once, and every change of it is told.
void TestChangeSender::pending_set()
{
    QStringList changed;
    QObject listener;
    connect(&PendingChanges::instance(), &PendingChanges::pending_changed, &listener,
            [&changed](const QString &key) { changed.append(key); });
    const QString key = PendingChanges::pending_key(QStringLiteral("7"), QStringLiteral("feedback"));
    QCOMPARE(key, QStringLiteral("7/feedback"));
    QVERIFY(!PendingChanges::is_pending(key));
    QVERIFY(PendingChanges::hold(key, 3));
    QVERIFY(!PendingChanges::hold(key));
    QCOMPARE(PendingChanges::value(key), 3);
    PendingChanges::release(key);
    PendingChanges::release(key);
    QVERIFY(!PendingChanges::is_pending(key));
    QCOMPARE(changed, (QStringList{key, key}));
}

// A follow or unfollow on its way is held in the same set as every other change, with its direction;
// a log out ends the leaving user's follows there and nothing else.
void TestChangeSender::follows_pending_in_the_one_set()
{
    QStringList funds;
    QObject listener;
    connect(&FollowedSet::instance(), &FollowedSet::pending_changed, &listener,
            [&funds](const QString &fund_code) { funds.append(fund_code); });
    const QVariant me = user_.id;
    const QString my_id = TokenManager::instance().user_id().toString();
    const QString feedback = PendingChanges::pending_key(my_id, QStringLiteral("feedback"));
    QVERIFY(!FollowedSet::any_pending());
    QVERIFY(PendingChanges::hold(feedback));
    QVERIFY(!FollowedSet::any_pending()); // another kind of change is not a follow

    QVERIFY(FollowedSet::begin_change(me, QStringLiteral("000001"), true));
    QVERIFY(FollowedSet::begin_change(me, QStringLiteral("000002"), false));
    QVERIFY(FollowedSet::begin_change(QStringLiteral("other"), QStringLiteral("000003"), true));
    QVERIFY(!FollowedSet::begin_change(me, QStringLiteral("000001"), false)); // one at a time
    QVERIFY(PendingChanges::is_pending(FollowedSet::pending_key(me, QStringLiteral("000001"))));
    QVERIFY(FollowedSet::any_pending());
    QCOMPARE(FollowedSet::pending_change(QStringLiteral("000001")), std::optional<bool>(true));
    QCOMPARE(FollowedSet::pending_change(QStringLiteral("000002")), std::optional<bool>(false));
    QCOMPARE(FollowedSet::pending_change(QStringLiteral("000003")), std::nullopt); // another user's
    QCOMPARE(funds, (QStringList{"000001", "000002", "000003"}));

    funds.clear();
    FollowedSet::end_changes(me);
    QCOMPARE(funds.size(), 2);
    QCOMPARE(QSet<QString>(funds.cbegin(), funds.cend()), (QSet<QString>{"000001", "000002"}));
    QCOMPARE(FollowedSet::pending_change(QStringLiteral("000001")), std::nullopt);
    QVERIFY(PendingChanges::is_pending(feedback));
    QVERIFY(FollowedSet::any_pending()); // the other user's follow
    FollowedSet::end_change(QStringLiteral("other"), QStringLiteral("000003"));
    QVERIFY(!FollowedSet::any_pending());
    PendingChanges::release(feedback);
    QCOMPARE(funds.size(), 3);
}

QTEST_MAIN(TestChangeSender)
#include "tst_change_sender.moc"
