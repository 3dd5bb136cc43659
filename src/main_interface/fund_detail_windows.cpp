#include "fund_detail_windows.h"

#include "components/fund_detail_opener.h"
#include "components/local_data_rebuilt.h"
#include "fund_detail/fund_detail_widget.h"
#include "money_fund_detail/money_fund_detail_widget.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace {

// The window opens and returns: it is modal to the whole program while it is up and goes when it
// is closed. It is opened from the event loop (after the look-up's reply has been released), so
// nothing of a reply or a timer waits under it.
void show_window(QDialog *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    FundDetailOpener::set_open_window(window);
    window->show();
}

// A local database made again while the window is up (LocalDataRebuilt) no longer holds what the
// window read from it: its figures and the page in view are loaded again.
template <class Window> void reload_after_repairs(Window *window)
{
    QObject::connect(&LocalDataRebuilt::instance(), &LocalDataRebuilt::rebuilt, window, [window] {
        window->query_data();
        window->reload_page_in_view();
    });
}

void open_detail_window(const QString &fund_code, std::optional<FundPrimaryClassification> type)
{
    if (type == FundPrimaryClassification::MoneyMarketFund) {
        auto *window = new MoneyFundDetailWidget(fund_code);
        window->query_data();
        reload_after_repairs(window);
        show_window(window);
        return;
    }
    auto *window = new FundDetailWidget(fund_code, type.value_or(FundPrimaryClassification::UnknownFund));
    window->query_data();
    reload_after_repairs(window);
    show_window(window);
}

} // namespace

void FundDetailWindows::install()
{
    FundDetailOpener::set_handler(open_detail_window);
}
