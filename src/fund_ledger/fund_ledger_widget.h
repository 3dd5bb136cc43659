#pragma once

#include "components/basic_widget.h"
#include "services/ledger_id.h"

class AccountSummaryWidget;
class LedgerChangeFollower;
class HoldingDetailWidget;
class LedgerSelectorWidget;
class PageHost;
class ProfitStatisticsWidget;
class QButtonGroup;
class QStackedWidget;
class TransactionRecordWidget;

// "基金账本": the ledger selector above either the account summary over all ledgers or one ledger
// shown through a navigation bar ("持仓明细", "收益分析", "交易记录").
//
// A ledger choice is handed to all three ledger pages; only the page in view reloads, the others
// reload when navigated to. The hosted pages' status signals go out through this page's own.
//
// A change of a ledger sent from one page (the holdings page or the transactions page announce
// theirs with ledger_data_changed, their late reloads included) reaches every other page that
// shows a copy of that ledger's data, and the account summary, which sums every ledger: each marks
// its copies stale, and reloads at once while it is in view, else as soon as it is shown again.
class FundLedgerWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundLedgerWidget(PageHost *host, QWidget *parent = nullptr);

    // Reloads the ledger list (which ends on the account summary).
    void refresh();

    // The ledger in view; empty for the account summary.
    services::OptionalLedgerId current_ledger_id;
    LedgerSelectorWidget *ledger_selector = nullptr;
    QStackedWidget *main_stack = nullptr;
    AccountSummaryWidget *account_summary_widget = nullptr;
    QButtonGroup *nav_button_group = nullptr;
    QStackedWidget *content_stack = nullptr;
    HoldingDetailWidget *holding_widget = nullptr;
    ProfitStatisticsWidget *profit_widget = nullptr;
    TransactionRecordWidget *transaction_widget = nullptr;

    void on_nav_button_group_id_clicked(int idx);
    void on_ledger_changed(services::OptionalLedgerId ledger_id);
    // `ledger_id` was changed from `source` (one of the hosted pages).
    void on_ledger_data_changed(QWidget *source, services::LedgerId ledger_id);
    // "刷新" failed to read the ledger list (`reason`): the page in view says in place that its
    // figures were not read again, and a click there runs "刷新" again.
    void on_refresh_failed(const QString &reason);

private:
    void init_ui();
    // Reloads the ledger page in view.
    // The page in view loads again: as the user asked (a navigation click), or, `unasked`, on the
    // program's own account, telling a failure on the page only.
    void refresh_current_page(bool unasked = false);

    // The reloads of the account summary and of the ledger pages 0 to 2, which follow the changes
    // made on the other pages.
    LedgerChangeFollower *summary_follower_ = nullptr;
    LedgerChangeFollower *page_followers_[3] = {};
};
