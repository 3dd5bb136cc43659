#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger.h"
#include "services/ledger_changes.h"
#include "services/ledger_id.h"
#include "services/ledger_trades.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FundArchiveLookup;
class LedgerChangeDialog;
class QComboBox;
class QNetworkReply;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SummaryItemWidget;
class ViewLoad;

// "持仓明细页面": the holdings of one ledger in a list, group or category view, the ledger's totals,
// the transactions of one fund and the actions on a holding or a transaction.
//
// The ledger page sets the ledger (set_ledger_id) and calls refresh() while this page is shown.
// Each view request carries a generation and the ledger it was made for: a reply that a newer
// request superseded, or that belongs to another ledger, is dropped, and its request aborted, so a
// hung one holds no connection. The holdings, group and transaction loads are replaced each by its
// own kind only; a change sent from the page is never aborted by a load.
//
// A change sent from this page (its dialogs, their late reloads) reloads the page and is announced
// with ledger_data_changed, which the ledger page relays to its other pages; a change made on
// another page reaches this one through ledger_changed_elsewhere(). The cache holding_list is then
// stale until a holdings reply refills it: the category view and the "添加基金" check never read a
// stale cache (the category view loads the holdings again, showing no other view's rows meanwhile).
// Every reload keeps the selected holding while the ledger still holds it. A reload that follows a
// change hands the change's AnnouncedReload to each load it sends: from the change's answer the
// tiles read "--" and the tree is marked "载入中…" until the reload is read; a load that fails is
// told with the change, or after the change's box on the page (the status line and "重新载入失败,
// 请刷新" in place of the tree), and the page then shows no figure of its own as current.
//
// The tree's sign and its failure are those of the load that brings the rows of the view chosen
// ("载入中…" at once over rows of another view). A holdings load still under way when the group
// view is chosen only fills the cache: its end, read or failed (told on the status line, or with
// its change), leaves the group load's sign standing until that load ends.
class HoldingDetailWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit HoldingDetailWidget(QWidget *parent = nullptr);
    ~HoldingDetailWidget() override;

    // Chooses the ledger. Another ledger empties the views and totals of the previous one.
    void set_ledger_id(services::OptionalLedgerId ledger_id);
    // Reloads the holdings tree of the ledger in the current display mode; the loads belong to the
    // reload of the change of `announced` (null: a plain refresh).
    void refresh(const std::shared_ptr<AnnouncedReload> &announced = {});
    // `ledger_id` was changed on another page: the holdings cache is stale and the page's figures are
    // outdated (the tiles "--", the tree covered by "载入中…") until its next load is read (the
    // ledger page reloads the page in view).
    void ledger_changed_elsewhere(services::LedgerId ledger_id);
    // The ledger list was not read again under "刷新" (`reason`): the page's figures were not either,
    // so the tree says so in place; a click on it runs `retry` (the "刷新" again).
    void refresh_failed(const QString &reason, std::function<void()> retry);

    services::OptionalLedgerId ledger_id;
    // The last holdings reply of the ledger, every entry in its order.
    QList<services::LedgerHolding> holding_list;

    SummaryItemWidget *total_asset_widget = nullptr;
    SummaryItemWidget *total_profit_widget = nullptr;
    SummaryItemWidget *total_profit_rate_widget = nullptr;
    SummaryItemWidget *daily_profit_widget = nullptr;
    QComboBox *mode_combo = nullptr;
    QPushButton *btn_add = nullptr;
    QPushButton *btn_increase = nullptr;
    QPushButton *btn_redeem = nullptr;
    QPushButton *btn_convert = nullptr;
    QPushButton *btn_dividend = nullptr;
    QPushButton *btn_delete = nullptr;
    QPushButton *btn_manage_group = nullptr;
    QTreeWidget *holding_tree = nullptr;
    QTreeWidget *transaction_tree = nullptr;

    // Row views (the page's replies fill them; public for the benchmarks).
    void display_holdings(const QList<services::LedgerHolding> &holdings);
    void display_holdings_by_type();
    void display_groups(const QList<services::LedgerGroupView> &groups);
    void display_fund_transactions(const QList<services::LedgerTransaction> &transactions);

    // The actions on the tree's current holding row (buttons and context menu).
    void on_add();
    void on_increase();
    void on_redeem();
    void on_convert();
    void on_dividend();
    void on_delete();
    void on_detail();
    void on_manage_group();
    void on_view();
    // The actions on the selected transaction.
    void on_modify_transaction();
    void on_delete_transaction();

    // Opens the detail dialog of a holding (the holding with its ledger id). Replaceable, so the
    // "详情" buttons can be checked without running the dialog.
    std::function<void(const services::LedgerHolding &holding)> detail_opener;

    // The text of the deletion question for a transaction.
    static QString delete_question(const services::LedgerTransaction &transaction);

    // A load of the view failed: the tiles show no old figure as current, the records panel
    // closes; the tree's rows stay below the failure told over them (its ViewLoad), not readable,
    // so a click that loads again keeps the chosen holding.
    void show_reload_failed();
    // Whether the tree held figures of its own before a load (rows, a cache, rows outdated by a
    // change): its failure then says that it failed to load again.
    bool holdings_had_figures() const;

signals:
    // A change of `ledger_id` was sent from this page (stored, or of unknown outcome, or heard late).
    void ledger_data_changed(services::LedgerId ledger_id);
    // What the page showed of `ledger_id` is older than a change of it, made here or elsewhere (the
    // "资产详情" dialog open over the page follows it).
    void ledger_outdated(services::LedgerId ledger_id);

private:
    void init_ui();
    void load_style();
    void set_table_group_style();
    void on_mode_changed(int index);
    bool has_ledger() const;

    void fetch_holdings(const std::shared_ptr<AnnouncedReload> &announced = {});
    void fetch_groups(const std::shared_ptr<AnnouncedReload> &announced = {});
    void on_holding_item_clicked(QTreeWidgetItem *item, int column);
    void fetch_fund_transactions(const QString &fund_code,
                                 const std::shared_ptr<AnnouncedReload> &announced = {});
    void show_context_menu(const QPoint &position);
    void on_context_menu(const QPoint &pos);
    void on_btn_holding_detail_clicked(const services::LedgerHolding &holding);
    void open_detail(const services::LedgerHolding &holding);
    // The holding of the tree's current row; nothing for no row or a heading row. The deletion needs
    // only its id; every other action also needs a usable fund code (current_holding).
    std::optional<services::LedgerHolding> selected_holding() const;
    std::optional<services::LedgerHolding> current_holding() const;
    // The record of the selected transaction row.
    std::optional<services::LedgerTransaction> current_transaction() const;
    void clear_views();
    // The holdings a view shows, in its order.
    using ShownHoldings = QList<std::reference_wrapper<const services::LedgerHolding>>;
    // The four figures of the summary bar, from the holdings the tree shows.
    void show_totals(const ShownHoldings &shown);
    // The summary bar while no totals are known: before a read of the ledger, after a failed one.
    void show_no_totals();

    void show_fund_detail_dialog(const QString &fund_code);

    // The reload after a change of `ledger` sent from this page: the cache is stale, the view is
    // reloaded (keeping the selected holding and, when they were open, its transactions) and the
    // change announced.
    void reload_after_change(services::LedgerId ledger, const std::shared_ptr<AnnouncedReload> &announced);
    // The reload after a change of this page's ledger (the dialogs' set_reload_after_close, the
    // owners of the group dialogs' changes): every one tells the other pages too.
    AnnouncedReload::Reload change_reload();
    // Reloads the view in the current display mode; `keep_records`: the records panel stays open
    // (covered until the chosen holding's records are read again) instead of closing.
    void reload_views(const std::shared_ptr<AnnouncedReload> &announced, bool keep_records);
    // Closes the records panel.
    void hide_records();
    // From a change's answer until its reload is read: the tiles read "--" and the tree is covered
    // by its "载入中" sign (its rows stay below it, so the selected holding is kept).
    void mark_outdated();
    void mark_holdings_stale();
    // The category view's headings without rows (while its holdings load).
    void show_empty_categories();
    // The fund codes the ledger holds, from the freshest copy the page has.
    QStringList held_fund_codes() const;

    // The holding row that is current, by its identity (its id, else its fund code).
    struct RowKey
    {
        std::optional<qint64> id;
        QString fund_code;
    };
    std::optional<RowKey> current_row_key() const;
    // After a view was rebuilt: makes the row of `key` current again while the view still shows it,
    // scrolled back to `scroll` (the scroll bar's value before the rebuild) as long as the row stays
    // in view, and opens its transactions when a change's reload asked for it or they were open
    // before the rebuild (`records_open`: the holding was chosen while the view loaded). Without the
    // row the records panel closes.
    void reselect(const std::optional<RowKey> &key, int scroll, bool records_open = false);

    // The holdings load feeds the list and the category views (and the cache holding_list) and lives
    // through a switch between them; the group load feeds the group view only.
    RequestGeneration holdings_generation_;
    QPointer<QNetworkReply> holdings_load_; // its load in flight
    // The change's reloads each view's load in flight belongs to (one replacing it takes them on).
    AnnouncedReload::LoadSlot holdings_reload_;
    AnnouncedReload::LoadSlot groups_reload_;
    AnnouncedReload::LoadSlot transaction_reload_;
    // holding_list is older than a change of the ledger, or was never filled for it.
    bool holdings_stale_ = true;
    // A holdings load of the current generation is under way.
    bool holdings_loading_ = false;
    // The display mode whose rows the tree holds (-1: none): rows of another view are not the
    // figures of the view chosen now, so its load says at once that they are on their way.
    int rows_view_ = -1;
    // A change's reload opens the transactions again once the view is rebuilt, those of the holding
    // selected then (this holds the fund whose transactions were open at the change).
    std::optional<QString> reopen_records_for_;
    // The transactions opened again take the keyboard (an edit of one of them was closed).
    bool focus_records_ = false;
    std::shared_ptr<AnnouncedReload> reopen_announced_; // the change whose reload reopens them
    RequestGeneration groups_generation_;
    QPointer<QNetworkReply> groups_load_;
    RequestGeneration transaction_generation_;
    QPointer<QNetworkReply> transaction_load_;
    FundArchiveLookup *archive_lookup_ = nullptr;
    // The loads of the holdings tree and of the records panel: their signs, failures and way back.
    ViewLoad *holdings_view_load_ = nullptr;
    ViewLoad *records_view_load_ = nullptr;

    // The delete button follows the deletions on their way (LedgerPending) and the current row; the
    // buttons that open an add (添加基金, 加仓, 赎回, 转换, 分红) follow the adds to the ledger on
    // their way.
    void watch_pending();
    void offer_delete();
    void offer_adds();
    // Whether an add of `kind` to the page's ledger is on its way (then it is not offered).
    bool add_pending(LedgerPending::Kind kind) const;
    // Sets `dialog`'s add of `kind` to the page's ledger as the change it sends (LedgerPending).
    void hold_add(LedgerChangeDialog &dialog, LedgerPending::Kind kind) const;
};
