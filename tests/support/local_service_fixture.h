#pragma once

#include "local_service.h"

#include <QByteArray>
#include <QString>

// Starts the loopback stand-in service for one test (or one test class) on a free port and points
// TAMREL_FUND_SERVICE_BASE_URL at it; the variable is restored when the fixture goes away.
//
//   LocalServiceFixture service;                 // 100 sample funds unless told otherwise
//   QVERIFY(service.isValid());
//   service->set_reply("/fund/fund_rating_all", 500, R"({"error":"boom"})");
//   ... run the client ...
//   QCOMPARE(service->last_request("/user/login").method, "POST");
class LocalServiceFixture
{
public:
    explicit LocalServiceFixture(int fund_count = 100);
    ~LocalServiceFixture();
    LocalServiceFixture(const LocalServiceFixture &) = delete;
    LocalServiceFixture &operator=(const LocalServiceFixture &) = delete;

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

private:
    LocalService service_;
    quint16 port_ = 0;
    QByteArray old_base_url_;
    bool had_base_url_ = false;
};
