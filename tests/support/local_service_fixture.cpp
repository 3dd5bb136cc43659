/*
 * Runs a local service for a test, points the program's base URL variable at it and turns the
 * notes the service makes about odd requests into test failures. Notes travel by queued calls to
 * note_receiver_; on_note() then fails the running test, keeps the note for take_notes(), or keeps
 * it for the destructor. deliver_notes() forces the queued ones through wherever their order
 * against another step matters.
 */
#include "local_service_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
const char base_url_variable[] = "TAMREL_FUND_SERVICE_BASE_URL";
bool notes_checked_by_default = true;
} // namespace

LocalServiceFixture::LocalServiceFixture(int fund_count)
    : service_(fund_count), note_receiver_(std::make_unique<QObject>()),
      notes_checked_(notes_checked_by_default)
{
    // Queued, so that a note reaches on_note() as an event of note_receiver_, which is what
    // deliver_notes() can flush.
    QObject::connect(
        &service_, &LocalService::note_recorded, note_receiver_.get(),
        [this](const QString &note) { on_note(note); }, Qt::QueuedConnection);
    service_.set_today(today());
    // An unset variable and an empty one must be told apart, as qgetenv() gives an empty array for
    // both.
    had_base_url_ = qEnvironmentVariableIsSet(base_url_variable);
    old_base_url_ = qgetenv(base_url_variable);
    port_ = service_.start(0);
    if (port_ != 0)
        qputenv(base_url_variable, service_.base_url().toUtf8());
}

LocalServiceFixture::~LocalServiceFixture()
{
    // Stopped first, so that no request can add a note after the flush.
    service_.stop();
    deliver_notes();
    if (!unreported_notes_.isEmpty()) {
        if (QTest::currentTestFunction()) {
            for (const QString &note : std::exchange(unreported_notes_, {}))
                on_note(note);
        } else {
            // No test function is left to fail: the executable fails, naming the requests.
            for (const QString &note : std::as_const(unreported_notes_))
                std::fprintf(stderr, "FAIL!  : request differs from what its path expects: %s\n",
                             note.toLocal8Bit().constData());
            // _Exit() runs no destructors and no exit handlers, so buffered output would be lost
            // without these flushes.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
    if (had_base_url_)
        qputenv(base_url_variable, old_base_url_);
    else
        qunsetenv(base_url_variable);
}

QDate LocalServiceFixture::today()
{
    return QDate(2026, 5, 26);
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

void LocalServiceFixture::set_notes_checked(bool checked)
{
    // Notes already queued are judged by the old setting.
    deliver_notes();
    notes_checked_ = checked;
}

void LocalServiceFixture::set_notes_checked_by_default(bool checked)
{
    notes_checked_by_default = checked;
}

QStringList LocalServiceFixture::take_notes()
{
    // With the check off, on_note() files the queued notes into unchecked_notes_ instead of
    // failing the test.
    const bool checked = notes_checked_;
    notes_checked_ = false;
    deliver_notes();
    notes_checked_ = checked;
    return std::exchange(unchecked_notes_, {});
}

void LocalServiceFixture::on_note(const QString &note)
{
    if (!notes_checked_) {
        unchecked_notes_.append(note);
        return;
    }
    if (!QTest::currentTestFunction()) {
        unreported_notes_.append(note);
        return;
    }
    QTest::qFail(qPrintable(QStringLiteral("request differs from what its path expects: ") + note), __FILE__,
                 __LINE__);
}

void LocalServiceFixture::deliver_notes()
{
    QCoreApplication::sendPostedEvents(note_receiver_.get(), QEvent::MetaCall);
}
