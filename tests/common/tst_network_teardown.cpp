// The user-interface thread's network manager goes at the start of the application's destructor,
// while the application and its event machinery are still whole, even with a call still open whose
// context outlives the application; that call's handlers never run.
//
// Its own main: the order checked is the application's own teardown, which a test object inside
// a running application cannot see.

#include "common/service_client.h"

#include "local_service_fixture.h"
#include "temp_home.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <cstdio>

namespace {

QPointer<QNetworkAccessManager> manager;
bool manager_alive_in_destructor = true;

void look_at_manager()
{
    manager_alive_in_destructor = !manager.isNull();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TempHome home;
    // Post routines run last-added first: this one runs after any the network layer adds.
    qAddPostRoutine(look_at_manager);
    QObject context; // outlives the application
    bool handler_ran = false;
    {
        QApplication app(argc, argv);
        // The requests here go to a path of this test's own: the stand-in's notes fail nothing.
        LocalServiceFixture::set_notes_checked_by_default(false);
        LocalServiceFixture service;
        if (!service.isValid()) {
            std::fprintf(stderr, "FAIL: the stand-in service did not start\n");
            return 1;
        }
        service->set_no_answer(QStringLiteral("/t/hang"));
        manager = net::ServiceClient::manager();
        net::call(
            net::Endpoint::get(QStringLiteral("/t/hang"), {}, net::ReplyCheck::api(QStringLiteral("P:"))),
            &context, [&](const net::ReplyResult &) { handler_ran = true; },
            [&](const net::ReplyResult &) { handler_ran = true; });
        if (!service.wait_for_requests(1, 5000, QStringLiteral("/t/hang"))) {
            std::fprintf(stderr, "FAIL: the call did not reach the service\n");
            return 1;
        }
    }
    int failures = 0;
    if (manager_alive_in_destructor) {
        std::fprintf(stderr,
                     "FAIL: the network manager outlived the start of the application's destructor\n");
        ++failures;
    }
    if (!manager.isNull()) {
        std::fprintf(stderr, "FAIL: the network manager outlived the application\n");
        ++failures;
    }
    if (handler_ran) {
        std::fprintf(stderr, "FAIL: a call's handler ran while the application went\n");
        ++failures;
    }
    if (failures == 0)
        std::printf("PASS: the network layer went first, with no handler run\n");
    return failures == 0 ? 0 : 1;
}
