#pragma once

#include "components/basic_widget.h"
#include "components/paging_controller.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "services/ledger_id.h"
#include "services/ledger_trades.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QComboBox;
class QNetworkReply;
class QTreeWidget;
class ViewLoad;

// "交易记录": the transactions of one ledger, loaded page by page as the list scrolls, with a fund
// filter (built from the first page of a reload) and a trade-type filter; "修改" and "删除" on a row.
//
// Paging goes through PagingController: a reload or filter change starts a new load whose
// superseded replies are dropped (and their requests aborted), no second page is asked for before page 1 of a
// load arrived and a failed page leaves the position where it was. Every row of a page is shown; values of
// the wrong kind read "--" and one status line counts the rows that hold them.
class TransactionRecordWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit TransactionRecordWidget(QWidget *parent = nullptr);

    void set_ledger_id(services::OptionalLedgerId ledger_id);
    // Empties the list and the fund filter and asks for page 1 of the stored ledger.
    // The loads belong to the reload of the change of `announced` (null: a plain refresh).
    void refresh(const std::shared_ptr<AnnouncedReload> &announced = {});
    // The ledger list was not read again under "刷新" (`reason`), nor were these records: the list
    // says so in place; a click on it runs `retry`.
    void refresh_failed(const QString &reason, std::function<void()> retry);

    services::OptionalLedgerId ledger_id;
    int page_size = 100;
    // Active filters in insertion order: "fund_code", "trade_type".
    QList<QPair<QString, QString>> filter_dict;
    QComboBox *code_combo = nullptr;
    QComboBox *type_combo = nullptr;
    QTreeWidget *transaction_tree = nullptr;
    // Below the rows, shown while a further page that failed has not been read: its failure with the
    // reason, a click on which asks for that page again (its ViewLoad), then its sign until it comes.
    QWidget *next_page_view = nullptr;
    PagingController paging{20};

    // Appends the rows of a page (public for the benchmarks); entries that are no trade are left out.
    void update_transaction_table(const QList<services::LedgerTransaction> &rows);
    // Fills the fund filter from the rows of a first page.
    void fill_fund_combo(const QList<services::LedgerTransaction> &rows);

    // Row actions on the row under `pos` in the tree's viewport (nothing on empty space).
    void show_context_menu(const QPoint &pos);
    void on_modify(const services::LedgerTransaction &record);
    void on_delete(const services::LedgerTransaction &record);

signals:
    // A change of `ledger_id` was sent from this page (the ledger page relays it to its other pages).
    void ledger_data_changed(services::LedgerId ledger_id);

private:
    // The reload after a change sent from this page, which is then announced.
    void reload_after_change(const std::shared_ptr<AnnouncedReload> &announced);
    void init_ui();
    void load_style();
    void fetch_transactions(const PagingController::Request &request,
                            const std::shared_ptr<AnnouncedReload> &announced = {});
    void start_load(const std::shared_ptr<AnnouncedReload> &announced = {});
    void set_filter(const QString &key, const std::optional<QString> &value);
    void on_fund_selected(int index);
    void on_type_changed(int index);
    void on_table_vscroll_bar_value_changed(int value);

    QPointer<QNetworkReply> page_load_;     // the page in flight
    AnnouncedReload::LoadSlot page_reload_; // the change reloads it belongs to
    // Rows of the current load that hold values of the wrong kind.
    qsizetype unreadable_rows_ = 0;
    // The fund filter holds only "全部" until a page of a refresh fills it.
    bool fund_combo_filled_ = false;
    // The load of the list: its sign, failure and way back (the same filters loaded again).
    ViewLoad *records_view_load_ = nullptr;
    // The load of a further page asked for again after it failed (next_page_view).
    ViewLoad *next_page_view_load_ = nullptr;
    // A further page failed (`text`): said below the rows, with one box where the user looks at the
    // page unless `boxed` is false.
    void next_page_failed(const QString &text, bool boxed);
    // Asks again for the further page that failed.
    void retry_next_page();
    // The mark below the rows goes (its page came, or the list is loaded anew).
    void clear_next_page_mark();
};
