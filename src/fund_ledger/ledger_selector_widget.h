#pragma once

#include "common/request_generation.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "services/ledger.h"
#include "services/ledger_id.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QNetworkReply;
class QPushButton;
class ViewLoad;

// The ledger choice above the ledger page: "账户汇总" (no ledger) followed by the signed-in user's
// ledgers, a button that opens the ledger management dialog and a reload button.
//
// ledger_changed(id) is emitted whenever the current entry changes (an empty id for "账户汇总").
// A reload checks the whole list before it touches the combo: a bad reply keeps the old entries
// and emits nothing; a successful one ends on "账户汇总" and announces it exactly once ("刷新" ends on
// the ledger in view while the reply still lists it, so its pages load it again). A list
// reply that a newer load superseded is dropped and its request aborted (the combo's and the
// management list's loads each replace only their own kind; one request serving both goes on while
// either still waits for it).
//
// The ledger management dialog opens on the chosen ledger: its list highlights that ledger and
// nothing changes the choice but the user. The reloads after a ledger was created, edited or
// deleted there keep the chosen ledger while it still exists.
//
// While the combo has no entries it says why in their place (its ViewLoad): "载入中…" while its
// first load runs, the failure of that load after it, a click on which (or "刷新") loads again; the
// box only where the user looks at the page, else the status line. A "刷新" that fails with entries
// in the combo says so over its entries as well ("重新载入失败", the reason in its tool tip, a click
// that runs "刷新" again), and through refresh_failed(), for the page in view to tell over its
// figures (and in its box); with no page to tell it, the combo's failure brings the box. The
// management list says "载入中…" over itself while it loads and, after a failure, that it failed, a
// click on the notice loading again; the box comes over the list.
class LedgerSelectorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerSelectorWidget(QWidget *parent = nullptr);

    // Reloads the combo from the service.
    void load_ledgers();

    // The ledger in view; empty on "账户汇总" and before the first load.
    services::OptionalLedgerId current_ledger_id;
    QComboBox *ledger_combo = nullptr;
    QPushButton *btn_manage = nullptr;
    QPushButton *btn_refresh = nullptr;
    ViewLoad *combo_view_load = nullptr; // of ledger_combo
    // The list and buttons of the management dialog while it is open (null otherwise).
    QPointer<QListWidget> ledger_list;
    QPointer<ViewLoad> list_load; // of ledger_list
    QPointer<QPushButton> btn_new;
    QPointer<QPushButton> btn_edit;
    QPointer<QPushButton> btn_delete;

    // The management dialog's actions (public so tests can drive them while the dialog runs).
    void on_new_ledger();
    void on_edit_ledger();
    void on_delete_ledger();

    // ledger_changed() is being emitted by a reload that follows a change of the ledgers (its
    // ledger kept, or "账户汇总" when it is gone), not by the user's choice.
    bool choosing_after_change() const { return choosing_after_change_; }

signals:
    void ledger_changed(services::OptionalLedgerId ledger_id);
    // "刷新" could not read the ledger list (`reason`): the combo keeps its entries, and the pages of
    // the ledger in view were not read again either. The page in view tells it over its figures, its
    // first view with the one box (ledger_loads::failed_with_retry). retry_refresh() runs it again.
    void refresh_failed(const QString &reason);

public:
    // "刷新" again, on the ledger in view.
    void retry_refresh();

private:
    void init_ui();
    void on_ledger_selected(int index);
    void on_manage_ledger();
    void load_ledgers_to_list();
    // load_ledgers() that ends on the ledger `keep` when the reply still lists it.
    void reload_keeping(services::OptionalLedgerId keep);
    // The combo (keeping the chosen ledger while it exists) and the management list, after the
    // change of `announced`.
    void reload_lists(const std::shared_ptr<AnnouncedReload> &announced);
    bool choosing_after_change_ = false;
    void on_ledger_item_clicked(QListWidgetItem *item);
    // The combo's entries from a reply (ending on `keep` while listed), and the management list's.
    void fill_combo(const QList<services::LedgerEntry> &rows, services::OptionalLedgerId keep);
    void fill_list(QListWidget *list, const QList<services::LedgerEntry> &rows);
    // Sends the list request of `generation`, replacing `load`, which is aborted unless it is
    // `other` (the other list's current load, which one request may serve as well); `apply`
    // receives the checked rows, `failed_in_place` the text of a failure, which it tells through the
    // load of the list it concerns (in place, and the box as ViewLoad places it).
    void request_ledgers(RequestGeneration &generation, QPointer<QNetworkReply> &load,
                         const QPointer<QNetworkReply> &other,
                         std::function<void(const QList<services::LedgerEntry> &)> apply,
                         std::function<void(const QString &)> failed_in_place);
    // The ledger of a combo or list entry (empty for "账户汇总").
    static services::OptionalLedgerId ledger_of(const QVariant &data);
    bool signed_in();
    void warn(const QString &text);

    RequestGeneration combo_generation_;
    QPointer<QNetworkReply> combo_load_; // its load in flight
    RequestGeneration list_generation_;
    QPointer<QNetworkReply> list_load_;      // its load in flight
    AnnouncedReload::LoadSlot lists_reload_; // the change reloads the lists' load belongs to

    // "新建" of the management dialog, and "编辑" and "删除" for the highlighted ledger (LedgerPending).
    void offer_ledger_changes();
    // Sends the deletion of `id`, the user having agreed.
    void send_ledger_delete(services::LedgerId id);
};
