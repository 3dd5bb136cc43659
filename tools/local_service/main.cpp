// The stand-in fund service for the local run:
//   local_service [--port N] [--port-file F] [--funds N] [--demo-user NAME:PASSWORD] [--today yyyy-MM-dd]
//                 [--fault PATH=MODE ...]
// --port 0 (the default) picks a free port; --port-file gets the chosen port once listening;
// --demo-user holds a ready account from the start, printed with the address.
// --today fixes the date the routes count from (the daily profits, the trade dates); the system's date
// by default.
// --fault imposes a fault on PATH ("/prefix/*" for a prefix) for the local run: "drop-stored" (the
// route runs, then the connection closes before the status line), "half-body" (the route runs, then
// half of its answer is sent), "store-late:MS" (the route runs MS ms late, also where the client
// gave up meanwhile, and answers when the client still listens), "hang" (the connection stays open and
// is never answered), "pace:BYTES" (the answer's body goes at BYTES bytes a second, as a slow link),
// "stream:BYTES" (a 200 answer with a JSON body of BYTES bytes, made as it is sent), "no-length" (a
// paced or streamed body goes without a Content-Length). Modes join with commas
// ("/user/login=stream:400000000,no-length").

#include "local_service.h"
#include "service_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSaveFile>

#include <climits>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("local_service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the fund service"));
    parser.addHelpOption();
    QCommandLineOption port_option(QStringLiteral("port"),
                                   QStringLiteral("Port to listen on (0 = free port)."), QStringLiteral("N"),
                                   QStringLiteral("0"));
    QCommandLineOption port_file_option(QStringLiteral("port-file"),
                                        QStringLiteral("Write the chosen port to this file."),
                                        QStringLiteral("F"));
    QCommandLineOption funds_option(QStringLiteral("funds"), QStringLiteral("Number of sample funds."),
                                    QStringLiteral("N"), QStringLiteral("3000"));
    QCommandLineOption fault_option(QStringLiteral("fault"),
                                    QStringLiteral("A fault on a path: PATH=drop-stored, PATH=half-body, "
                                                   "PATH=store-late:MS, PATH=hang, PATH=pace:BYTES_PER_S, "
                                                   "PATH=stream:BYTES, with ,no-length after pace or stream, "
                                                   "PATH=status:CODE (that status, body {}) "
                                                   "(may be repeated)."),
                                    QStringLiteral("PATH=MODE"));
    QCommandLineOption demo_user_option(QStringLiteral("demo-user"),
                                        QStringLiteral("A ready account (user name, a colon, password)."),
                                        QStringLiteral("NAME:PASSWORD"));
    QCommandLineOption newer_version_option(
        QStringLiteral("newer-version"),
        QStringLiteral("Announce a version newer than the client's (the update prompt at sign-in)."));
    QCommandLineOption today_option(QStringLiteral("today"),
                                    QStringLiteral("The date the service takes as today (default: the "
                                                   "system's date)."),
                                    QStringLiteral("yyyy-MM-dd"));
    parser.addOptions({port_option, port_file_option, funds_option, fault_option, demo_user_option,
                       newer_version_option, today_option});
    parser.process(app);

    bool port_ok = false;
    const uint port = parser.value(port_option).toUInt(&port_ok);
    bool funds_ok = false;
    const int funds = parser.value(funds_option).toInt(&funds_ok);
    if (!port_ok || port > 65535 || !funds_ok || funds < 0) {
        std::fprintf(stderr, "local_service: --port takes 0..65535 and --funds a count of 0 or more\n");
        return 2;
    }
    QString demo_name;
    QString demo_password;
    if (parser.isSet(demo_user_option)) {
        const QString value = parser.value(demo_user_option);
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        demo_name = value.left(colon);
        demo_password = colon < 0 ? QString() : value.mid(colon + 1);
        if (demo_name.isEmpty() || demo_password.isEmpty()) {
            std::fprintf(stderr, "local_service: --demo-user takes NAME:PASSWORD, both not empty\n");
            return 2;
        }
    }

    QDate today;
    if (parser.isSet(today_option)) {
        today = QDate::fromString(parser.value(today_option), Qt::ISODate);
        if (!today.isValid()) {
            std::fprintf(stderr, "local_service: --today takes a date as yyyy-MM-dd\n");
            return 2;
        }
    }

    LocalService service(funds);
    service.set_today(today);
    if (!demo_name.isEmpty())
        service.add_user(demo_name, demo_password);
    service.set_print_sms_codes(true);
    if (parser.isSet(newer_version_option)) {
        service.with_state([](ServiceState &state) {
            state.version_internal_num += 1;
            state.version_text = QStringLiteral("0.99.0");
        });
    }
    for (const QString &given : parser.values(fault_option)) {
        const QString path = given.section(QLatin1Char('='), 0, 0);
        const QString mode = given.section(QLatin1Char('='), 1);
        ServiceFault fault;
        bool known = !mode.isEmpty();
        for (const QString &part : mode.split(QLatin1Char(','))) {
            const QString name = part.section(QLatin1Char(':'), 0, 0);
            // A mode with a number: "name:N".
            bool number_ok = false;
            const qint64 number = part.section(QLatin1Char(':'), 1).toLongLong(&number_ok);
            if (part == QLatin1String("drop-stored")) {
                fault.drop_after_route = true;
            } else if (part == QLatin1String("half-body")) {
                fault.cut_after_half_body = true;
            } else if (part == QLatin1String("hang")) {
                fault.no_answer = true;
            } else if (part == QLatin1String("no-length")) {
                fault.no_length = true;
            } else if (name == QLatin1String("store-late") && number_ok) {
                fault.delay_ms = int(number);
                fault.route_after_delay = true;
                fault.route_when_gone = true;
            } else if (name == QLatin1String("pace") && number_ok && number > 0 && number <= INT_MAX) {
                fault.pace_bytes_per_second = int(number);
            } else if (name == QLatin1String("stream") && number_ok && number > 0) {
                fault.stream_bytes = number;
            } else if (name == QLatin1String("status") && number_ok && number >= 100 && number <= 599) {
                fault.status = int(number);
                fault.body = "{}";
            } else {
                known = false;
            }
        }
        if (!known) {
            std::fprintf(stderr, "local_service: unknown fault %s\n", given.toUtf8().constData());
            return 2;
        }
        service.set_fault(path, fault);
    }
    service.warm_up();
    // A request that differs from what its path expects is told on stderr as it arrives.
    QObject::connect(
        &service, &LocalService::note_recorded, &service,
        [](const QString &note) {
            std::fprintf(stderr, "local_service: %s\n", note.toUtf8().constData());
            std::fflush(stderr);
        },
        Qt::DirectConnection);
    const quint16 chosen = service.start(quint16(port));
    if (chosen == 0) {
        std::fprintf(stderr, "local_service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("local_service listening on %s with %d funds\n", service.base_url().toUtf8().constData(),
                funds);
    if (!demo_name.isEmpty()) {
        std::printf("local_service: sign in with the user name %s and the password %s\n",
                    demo_name.toUtf8().constData(), demo_password.toUtf8().constData());
    }
    std::fflush(stdout);

    if (parser.isSet(port_file_option)) {
        // Written whole or not at all, so a reader polling for a non-empty file never sees half of it.
        QSaveFile file(parser.value(port_file_option));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(chosen) + '\n') < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "local_service: cannot write the port file\n");
            return 1;
        }
    }
    return app.exec();
}
