#pragma once

#include <QByteArray>
#include <QString>

// Deterministic fictional funds, companies and managers. Everything follows from the fund index,
// so two services with the same fund count answer alike.
class SampleData
{
public:
    explicit SampleData(int fund_count);

    int fund_count() const { return fund_count_; }

private:
    int fund_count_ = 0;
};
