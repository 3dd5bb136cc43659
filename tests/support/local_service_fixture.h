#pragma once

#include "local_service.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Starts the loopback stand-in service for one test (or one test class) on a free port and points
// TAMREL_FUND_SERVICE_BASE_URL at it; the variable is restored when the fixture goes away.
//
//   LocalServiceFixture service;                 // 100 sample funds unless told otherwise
//   QVERIFY(service.isValid());
//   service->set_reply("/fund/fund_rating_all", 500, R"({"error":"boom"})");
//   ... run the client ...
//   QCOMPARE(service->last_request("/user/login").method, "POST");
//
// The service's "today" is fixed at LocalServiceFixture::today() (the day after the sample data's newest
// net-value date), so no answer moves with the date the test runs; a test that wants another day sets
// it (service->set_today(...)), and fixes the program's clock (Clock::set_fixed) to match where the two
// are compared.
//
// Every request the service notes as differing from what its path expects (method, query items,
// Content-Type, Authorization; LocalService::notes()) fails the test function that is running when
// the note arrives, with the note as its text; a note that arrives outside any test function fails
// the test executable when the fixture goes away. A test that sends such requests on purpose turns
// the check off (set_notes_checked(false)) or takes the notes it expects (take_notes()).
class LocalServiceFixture
{
public:
    explicit LocalServiceFixture(int fund_count = 100);
    ~LocalServiceFixture();
    LocalServiceFixture(const LocalServiceFixture &) = delete;
    LocalServiceFixture &operator=(const LocalServiceFixture &) = delete;

    // The date every fixture's service takes as today: 2026-05-26, a Tuesday.
    static QDate today();

    bool isValid() const { return port_ != 0; }
    LocalService &service() { return service_; }
    LocalService *operator->() { return &service_; }
    QString base_url() const { return service_.base_url(); }
    // base_url() + path, e.g. url("/common/version").
    QString url(const QString &path) const { return service_.base_url() + path; }

    // A registered user with a fresh token, as after a password sign-in.
    struct User
    {
        int id = 0;
        QString username;
        QString password;
        QString token;
    };
    User add_signed_in_user(const QString &username = QStringLiteral("13800000001"),
                            const QString &password = QStringLiteral("secret-1"));

    // Processes events until the service has recorded at least count requests (to path, when
    // given) or timeout_ms has passed; true when they arrived.
    bool wait_for_requests(int count, int timeout_ms = 5000, const QString &path = QString());

    // Whether a noted request fails the test (on unless turned off for the whole executable).
    void set_notes_checked(bool checked);
    // For executables whose tests send requests by hand (tests of the stand-in or of the network
    // layer): fixtures made afterwards start with the check off.
    static void set_notes_checked_by_default(bool checked);
    // The notes that arrived while the check was off (or are still on their way), since the last
    // call; they fail no test.
    QStringList take_notes();

private:
    void on_note(const QString &note);
    void deliver_notes();

    LocalService service_;
    quint16 port_ = 0;
    QByteArray old_base_url_;
    bool had_base_url_ = false;
    std::unique_ptr<QObject> note_receiver_; // lives on the fixture's thread
    bool notes_checked_;
    QStringList unchecked_notes_;  // noted while the check was off, for take_notes()
    QStringList unreported_notes_; // noted outside any test function
};
