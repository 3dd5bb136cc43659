#pragma once

#include "common/fund_type.h"

#include <QString>

class QWidget;

#include <functional>
#include <optional>

// The one way a fund's detail window is opened: a money-market fund opens the money-market detail
// window, any other fund (no classification included) the general one, with the fund code and
// classification; the window fills itself from the local database and is modal while it is up. It
// opens and returns: nothing waits for it to close. The detail windows live above this library: the
// program installs them with set_handler at start (tests install a recorder); until a handler is
// set, opening does nothing.
class FundDetailOpener
{
public:
    using Handler =
        std::function<void(const QString &fund_code, std::optional<FundPrimaryClassification> type)>;

    FundDetailOpener() = delete;

    // Opens the detail window and returns at once.
    static void open(const QString &fund_code, std::optional<FundPrimaryClassification> type);

    // The handler names the window it has put up; window_open() is true until that window is
    // closed (hidden or gone).
    static void set_open_window(QWidget *window);
    static bool window_open();

    // Replaces the handler (the detail windows, or a test recorder); an empty handler restores the
    // default, which opens nothing.
    static void set_handler(Handler handler);
};
