#pragma once

// A fund's primary kind. Members are compared by member only; their values are never stored or shown.
enum class FundPrimaryClassification {
    OpenEndFund = 0,
    MoneyMarketFund = 1,
    ExchangeTradedFund = 2,
    UnknownFund = 99,
};
