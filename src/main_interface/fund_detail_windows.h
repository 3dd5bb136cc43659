#pragma once

// The detail windows behind FundDetailOpener: a money-market fund opens MoneyFundDetailWidget, any
// other fund (no classification included) FundDetailWidget, each filled from the local database and
// run modally. Detail windows not part of this build open nothing.
class FundDetailWindows
{
public:
    FundDetailWindows() = delete;

    // Makes these windows the opener's handler (done once at start).
    static void install();
};
