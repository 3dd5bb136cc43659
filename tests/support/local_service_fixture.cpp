#include "local_service_fixture.h"

#include <QTest>

namespace {
const char base_url_variable[] = "TAMREL_FUND_SERVICE_BASE_URL";
}

LocalServiceFixture::LocalServiceFixture(int fund_count) : service_(fund_count)
{
    had_base_url_ = qEnvironmentVariableIsSet(base_url_variable);
    old_base_url_ = qgetenv(base_url_variable);
    port_ = service_.start(0);
    if (port_ != 0)
        qputenv(base_url_variable, service_.base_url().toUtf8());
}

LocalServiceFixture::~LocalServiceFixture()
{
    service_.stop();
    if (had_base_url_)
        qputenv(base_url_variable, old_base_url_);
    else
        qunsetenv(base_url_variable);
}

LocalServiceFixture::User LocalServiceFixture::add_signed_in_user(const QString &username,
                                                                  const QString &password)
{
    User user;
    user.username = username;
    user.password = password;
    user.id = service_.add_user(username, password);
    user.token = service_.token_for(user.id);
    return user;
}

bool LocalServiceFixture::wait_for_requests(int count, int timeout_ms, const QString &path)
{
    return QTest::qWaitFor(
        [&] { return (path.isEmpty() ? service_.request_count() : service_.request_count(path)) >= count; },
        timeout_ms);
}
