#pragma once

#include "services/failure.h"

#include "client_idle.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <optional>

// What one service call answered so far: its Failure, and how many answers came.
struct CallAnswers
{
    std::optional<services::Failure> failure;
    int answers = 0;

    services::FailureHandler failed()
    {
        return [this](const services::Failure &value) {
            failure = value;
            ++answers;
        };
    }
    // Processes events until the call has answered or timeout_ms has passed; true when it answered.
    bool wait(int timeout_ms = 5000)
    {
        return QTest::qWaitFor([this] { return answers > 0; }, timeout_ms);
    }
    // Whether the call answered nothing once it no longer could: the client holds no reply and what
    // their ends queued has run (false also when that did not happen within `timeout_ms`).
    bool answered_nothing(int timeout_ms = 10000) const
    {
        return QTest::qWaitFor([] { return client_idle(); }, timeout_ms) && answers == 0;
    }
};

// What one service call answered: its records, or its Failure, or nothing yet.
//
//   ServiceOutcome<services::FundBasicInfo> outcome;
//   services::fetch_fund_basic_info("000001", &context, outcome.done(), outcome.failed());
//   QVERIFY(outcome.wait());
//   QVERIFY(outcome.records);
template <class T> struct ServiceOutcome : CallAnswers
{
    std::optional<T> records;

    services::Handler<T> done()
    {
        return [this](const T &value) {
            records = value;
            ++answers;
        };
    }
};

// The same for a call that answers with no records (a change that was done).
struct DoneOutcome : CallAnswers
{
    bool finished = false;

    services::DoneHandler done()
    {
        return [this] {
            finished = true;
            ++answers;
        };
    }
};
