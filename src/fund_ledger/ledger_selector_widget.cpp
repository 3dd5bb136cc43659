#include "fund_ledger/ledger_selector_widget.h"

#include "common/token_manager.h"
#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/ledger_change_outcome.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariant>
#include <memory>

LedgerSelectorWidget::LedgerSelectorWidget(QWidget *parent) : QWidget(parent)
{
    init_ui();
}

void LedgerSelectorWidget::init_ui()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    ledger_combo = new QComboBox(this);
    ledger_combo->setMinimumWidth(200);
    connect(ledger_combo, &QComboBox::currentIndexChanged, this, &LedgerSelectorWidget::on_ledger_selected);
    layout->addWidget(ledger_combo);
    // The combo's own load: while it has no entries it says in their place that they are on their
    // way or could not be read, and a click there loads them again (on the ledger in view).
    combo_view_load = ViewLoad::of(ledger_combo);
    combo_view_load->set_one_line(true);
    combo_view_load->set_reload([this] { reload_keeping(current_ledger_id); });

    btn_manage = new QPushButton(this);
    btn_manage->setIcon(QIcon(QStringLiteral(":/assets/images/settings.png")));
    btn_manage->setToolTip(QStringLiteral("管理账本"));
    connect(btn_manage, &QPushButton::clicked, this, &LedgerSelectorWidget::on_manage_ledger);
    layout->addWidget(btn_manage);
    layout->addStretch();

    btn_refresh = new QPushButton(this);
    btn_refresh->setIcon(QIcon(QStringLiteral(":/assets/images/refresh.png")));
    btn_refresh->setToolTip(QStringLiteral("刷新"));
    // "刷新" reads the ledgers again and stays on the ledger in view (its pages load it again).
    connect(btn_refresh, &QPushButton::clicked, this, [this] { reload_keeping(current_ledger_id); });
    layout->addWidget(btn_refresh);
}

bool LedgerSelectorWidget::signed_in()
{
    const QVariant user = TokenManager::instance().user_id();
    const QString text = user.toString().trimmed();
    if (!user.isValid() || text.isEmpty() || text == QStringLiteral("0")) {
        warn(QStringLiteral("请先登录"));
        return false;
    }
    return true;
}

void LedgerSelectorWidget::warn(const QString &text)
{
    MsgBox::show_box(this, QMessageBox::Warning, QStringLiteral("提示"), text);
}

services::OptionalLedgerId LedgerSelectorWidget::ledger_of(const QVariant &data)
{
    if (!data.isValid())
        return std::nullopt;
    return data.value<services::LedgerId>();
}

void LedgerSelectorWidget::request_ledgers(RequestGeneration &generation, QPointer<QNetworkReply> &load,
                                           const QPointer<QNetworkReply> &other,
                                           std::function<void(const QList<services::LedgerEntry> &)> apply,
                                           std::function<void(const QString &)> failed_in_place)
{
    // A load that also serves the other list's current request goes on for that list alone.
    const int stamp = generation.supersede(load, other);
    RequestGeneration *gen = &generation;
    load = services::fetch_ledgers(
        TokenManager::instance().user_id().toString(), this,
        [gen, stamp, apply](const QList<services::LedgerEntry> &rows) {
            if (gen->is_current(stamp))
                apply(rows);
        },
        [gen, stamp, failed_in_place](const services::Failure &failure) {
            if (gen->is_current(stamp))
                failed_in_place(failure.text);
        });
}

void LedgerSelectorWidget::load_ledgers()
{
    reload_keeping(std::nullopt);
}

void LedgerSelectorWidget::reload_keeping(services::OptionalLedgerId keep)
{
    if (!signed_in())
        return;
    // An empty combo says at once that its entries are on their way; one with entries keeps them
    // readable until the reply decides (its sign comes once the wait is noticeable).
    ViewLoad *load = combo_view_load;
    load->set_has_figures(ledger_combo->count() > 0);
    load->start();
    request_ledgers(
        combo_generation_, combo_load_, list_load_,
        [this, keep](const QList<services::LedgerEntry> &rows) {
            combo_view_load->done();
            fill_combo(rows, keep);
        },
        [this](const QString &text) {
            if (ledger_combo->count() == 0) {
                // In place of the entries; the box only where the user looks at the page, else the
                // status line says it.
                LoadTell tell;
                tell.box = ledger_loads::dialog_box();
                tell.box_parent = this;
                combo_view_load->failed(text, tell);
                return;
            }
            // The entries were not read again: the combo says so over them, with the reason and a
            // click that reads them again. The page in view says over its figures that they were
            // not read again either, and brings the box where the user looks at it; without a page
            // to say it, the combo brings it.
            const bool page_tells =
                isSignalConnected(QMetaMethod::fromSignal(&LedgerSelectorWidget::refresh_failed));
            LoadTell tell;
            tell.box = ledger_loads::dialog_box();
            tell.box_parent = this;
            tell.heading = ViewLoad::reload_failed_text();
            tell.told = page_tells;
            combo_view_load->failed(text, tell);
            if (page_tells)
                emit refresh_failed(text);
        });
}

void LedgerSelectorWidget::retry_refresh()
{
    reload_keeping(current_ledger_id);
}

void LedgerSelectorWidget::fill_combo(const QList<services::LedgerEntry> &rows,
                                      services::OptionalLedgerId keep)
{
    int current = 0;
    {
        const QSignalBlocker block(ledger_combo);
        ledger_combo->clear();
        ledger_combo->addItem(QStringLiteral("账户汇总"));
        for (const services::LedgerEntry &row : rows) {
            ledger_combo->addItem(row.name, QVariant::fromValue(row.id));
            if (keep && row.id == *keep && current == 0)
                current = ledger_combo->count() - 1;
        }
        ledger_combo->setCurrentIndex(current);
    }
    on_ledger_selected(current);
}

void LedgerSelectorWidget::reload_lists(const std::shared_ptr<AnnouncedReload> &announced)
{
    if (!signed_in())
        return;
    // One request serves the combo ("账户汇总" when the chosen ledger is gone) and the management
    // list; a newer load of either supersedes its part. It replaces the loads of both, which are
    // aborted (a request that served both included).
    // The combo's own load goes first; the list's, which may serve both, once both have moved on.
    const int combo_stamp = combo_generation_.supersede(combo_load_, list_load_);
    const int list_stamp = list_generation_.supersede(list_load_);
    const services::OptionalLedgerId keep = current_ledger_id;
    QPointer<QListWidget> list = ledger_list;
    // A load that replaces one of a change's reload takes it on (lists_reload_).
    const std::shared_ptr<AnnouncedReload::Load> reload = lists_reload_.next(announced);
    combo_load_ = list_load_ = services::fetch_ledgers(
        TokenManager::instance().user_id().toString(), this,
        [this, combo_stamp, list_stamp, keep, list, reload](const QList<services::LedgerEntry> &rows) {
            if (combo_generation_.is_current(combo_stamp)) {
                // The ledger page's loads that follow are the program's, not the user's.
                const QScopedValueRollback after_change(choosing_after_change_,
                                                        reload->announced() != nullptr);
                combo_view_load->done();
                fill_combo(rows, keep);
            }
            if (list && list_generation_.is_current(list_stamp))
                fill_list(list, rows);
            reload->back();
        },
        [this, combo_stamp, list_stamp, reload](const services::Failure &failure) {
            const bool combo_current = combo_generation_.is_current(combo_stamp);
            if (!combo_current && !list_generation_.is_current(list_stamp))
                return;
            // A reload that follows a change tells its failure with the change, or, after the
            // change's box, in place of the management list while that is open. A plain one tells
            // it in place, with one box where the user looks at it: over the management list while
            // that is open, else over the combo.
            const bool with_change = reload->failed(this, failure.text);
            const bool list_open = list_load != nullptr;
            // A combo load it replaced ends here: an empty combo says it failed in place, one with
            // entries keeps them (but for a plain reload without the list: they were not read again).
            if (combo_current) {
                LoadTell tell;
                tell.box = ledger_loads::dialog_box();
                tell.may_raise_box = !with_change && !list_open;
                tell.box_parent = this;
                tell.told = with_change;
                if (ledger_combo->count() == 0) {
                    combo_view_load->failed(failure.text, tell);
                } else if (!with_change && !list_open) {
                    tell.heading = ViewLoad::reload_failed_text();
                    combo_view_load->failed(failure.text, tell);
                } else {
                    combo_view_load->done();
                }
            }
            if (list_open)
                list_load->failed(failure.text, LoadTell{ledger_loads::dialog_box(),
                                                         !with_change,
                                                         {},
                                                         nullptr,
                                                         ViewLoad::reload_failed_text()});
        });
}

void LedgerSelectorWidget::on_ledger_selected(int index)
{
    if (index < 0) {
        current_ledger_id.reset();
        return;
    }
    current_ledger_id = ledger_of(ledger_combo->itemData(index));
    emit ledger_changed(current_ledger_id);
}

void LedgerSelectorWidget::on_manage_ledger()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("账本管理"));
    dialog.setFixedSize(400, 300);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("账本列表:"), &dialog));
    ledger_list = new QListWidget(&dialog);
    layout->addWidget(ledger_list);
    list_load = ViewLoad::of(ledger_list);
    list_load->set_reload([this] { load_ledgers_to_list(); });
    load_ledgers_to_list();
    connect(ledger_list, &QListWidget::itemClicked, this, &LedgerSelectorWidget::on_ledger_item_clicked);
    // The combo follows the highlighted ledger however it was reached (mouse or keyboard), so
    // "编辑" and "删除" never act on another ledger than the one the list shows.
    connect(ledger_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { on_ledger_item_clicked(item); });

    auto *buttons = new QHBoxLayout;
    btn_new = new QPushButton(QStringLiteral("新建"), &dialog);
    btn_edit = new QPushButton(QStringLiteral("编辑"), &dialog);
    btn_delete = new QPushButton(QStringLiteral("删除"), &dialog);
    connect(btn_new, &QPushButton::clicked, this, &LedgerSelectorWidget::on_new_ledger);
    connect(btn_edit, &QPushButton::clicked, this, &LedgerSelectorWidget::on_edit_ledger);
    connect(btn_delete, &QPushButton::clicked, this, &LedgerSelectorWidget::on_delete_ledger);
    // "编辑" and "删除" read what a change of the highlighted ledger is: offered, or on its way.
    connect(ledger_list, &QListWidget::currentItemChanged, &dialog, [this] { offer_ledger_changes(); });
    connect(&LedgerPending::instance(), &LedgerPending::pending_changed, &dialog,
            [this](LedgerPending::Kind kind) {
                if (kind == LedgerPending::Kind::Ledger || kind == LedgerPending::Kind::NewLedger)
                    offer_ledger_changes();
            });
    buttons->addWidget(btn_new);
    buttons->addWidget(btn_edit);
    buttons->addWidget(btn_delete);
    layout->addLayout(buttons);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    dialog.exec();
    // A list reply still under way finds no list; its request goes, unless it serves the combo too.
    list_generation_.supersede(list_load_, combo_load_);
    list_load_ = nullptr;
}

void LedgerSelectorWidget::load_ledgers_to_list()
{
    if (!signed_in())
        return;
    QPointer<QListWidget> list = ledger_list;
    QPointer<ViewLoad> list_view_load = list_load;
    if (list_view_load)
        list_view_load->start();
    request_ledgers(
        list_generation_, list_load_, combo_load_,
        [this, list](const QList<services::LedgerEntry> &rows) {
            if (list)
                fill_list(list, rows);
        },
        [list_view_load](const QString &text) {
            // In place, and its box where the user looks at the list (the management dialog in
            // front).
            if (list_view_load)
                list_view_load->failed(
                    text,
                    LoadTell{ledger_loads::dialog_box(), true, {}, nullptr, ViewLoad::load_failed_text()});
        });
}

void LedgerSelectorWidget::fill_list(QListWidget *list, const QList<services::LedgerEntry> &rows)
{
    const QSignalBlocker block(list);
    list->clear();
    if (ViewLoad *load = ViewLoad::on(list))
        load->done();
    QListWidgetItem *chosen = nullptr;
    for (const services::LedgerEntry &row : rows) {
        auto *item = new QListWidgetItem(row.name, list);
        item->setData(Qt::UserRole, QVariant::fromValue(row.id));
        if (!chosen && current_ledger_id && row.id == *current_ledger_id)
            chosen = item;
    }
    // The list highlights the ledger the page shows, or nothing for "账户汇总". Set either
    // way: a list without a current row would make its first row current when it takes the
    // focus, and the combo follows the list's current row.
    list->setCurrentItem(chosen);
    // Told with signals blocked: the buttons read the highlighted ledger's changes here.
    offer_ledger_changes();
    if (list_load && list == ledger_list)
        list_load->done();
}

void LedgerSelectorWidget::on_ledger_item_clicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const services::OptionalLedgerId id = ledger_of(item->data(Qt::UserRole));
    for (int i = 0; i < ledger_combo->count(); ++i) {
        if (ledger_of(ledger_combo->itemData(i)) == id) {
            ledger_combo->setCurrentIndex(i);
            return;
        }
    }
}

void LedgerSelectorWidget::on_new_ledger()
{
    // A new ledger on its way is not offered again until its outcome is known.
    if (LedgerPending::is_pending(LedgerPending::Kind::NewLedger, 0))
        return;
    LedgerEditDialog dialog(QStringLiteral("create"), std::nullopt, this);
    dialog.set_pending_change(LedgerPending::Kind::NewLedger, 0, LedgerPending::Change::Add);
    const AnnouncedReload::Reload reload = [this](const std::shared_ptr<AnnouncedReload> &announced) {
        reload_lists(announced);
    };
    dialog.set_reload_after_close(reload);
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void LedgerSelectorWidget::on_edit_ledger()
{
    // The highlighted ledger of the management list (the combo follows it).
    QListWidgetItem *item = ledger_list ? ledger_list->currentItem() : nullptr;
    if (!item) {
        warn(QStringLiteral("请先选择一个账本"));
        return;
    }
    const services::OptionalLedgerId chosen = ledger_of(item->data(Qt::UserRole));
    // A change of the ledger on its way is not offered again until its outcome is known.
    if (chosen && LedgerPending::is_pending(LedgerPending::Kind::Ledger, *chosen))
        return;
    LedgerEditDialog dialog(QStringLiteral("edit"), chosen, this);
    if (chosen)
        dialog.set_pending_change(LedgerPending::Kind::Ledger, *chosen, LedgerPending::Change::Edit);
    const AnnouncedReload::Reload reload = [this](const std::shared_ptr<AnnouncedReload> &announced) {
        reload_lists(announced);
    };
    dialog.set_reload_after_close(reload);
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void LedgerSelectorWidget::offer_ledger_changes()
{
    QListWidgetItem *item = ledger_list ? ledger_list->currentItem() : nullptr;
    const services::OptionalLedgerId chosen = item ? ledger_of(item->data(Qt::UserRole)) : std::nullopt;
    const std::optional<qint64> id = chosen ? std::optional<qint64>(*chosen) : std::nullopt;
    if (btn_new)
        LedgerPending::offer(btn_new, LedgerPending::Kind::NewLedger, 0, LedgerPending::Change::Add,
                             QStringLiteral("新建"));
    if (btn_edit)
        LedgerPending::offer(btn_edit, LedgerPending::Kind::Ledger, id, LedgerPending::Change::Edit,
                             QStringLiteral("编辑"));
    if (btn_delete)
        LedgerPending::offer(btn_delete, LedgerPending::Kind::Ledger, id, LedgerPending::Change::Delete,
                             QStringLiteral("删除"));
}

void LedgerSelectorWidget::on_delete_ledger()
{
    QListWidgetItem *item = ledger_list ? ledger_list->currentItem() : nullptr;
    if (!item) {
        warn(QStringLiteral("请先选择一个账本"));
        return;
    }
    if (!signed_in())
        return;
    const services::OptionalLedgerId chosen = ledger_of(item->data(Qt::UserRole));
    if (!chosen)
        return;
    const services::LedgerId id = *chosen;
    const QString name = item->text();
    if (LedgerPending::is_pending(LedgerPending::Kind::Ledger, id))
        return;
    // The page may be gone by the answer, the user signed out, and the ledger's change may have
    // gone out meanwhile (send_ledger_delete): all asked again there.
    const QPointer<LedgerSelectorWidget> asking(this);
    const QVariant user = TokenManager::instance().user_id();
    MsgBox::ask(this, QMessageBox::Question, QStringLiteral("确认删除"),
                QStringLiteral("确定要删除账本 '") + name +
                    QStringLiteral("' 吗？\n删除后所有相关数据将被清除。"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {},
                [asking, id, user](QMessageBox::StandardButton answer) {
                    // Answered for the user who was asked, still signed in.
                    if (answer == QMessageBox::Yes && asking && TokenManager::instance().user_id() == user)
                        asking->send_ledger_delete(id);
                });
}

void LedgerSelectorWidget::send_ledger_delete(services::LedgerId id)
{
    // Judged as every change of the ledger is: a reply that cannot be read may still mean the
    // ledger is gone, so the lists are reloaded and the user told.
    // The reloads after the deletion tell a failure of theirs with it, once (AnnouncedReload).
    auto announced = std::make_shared<AnnouncedReload>();
    services::ChangeHandlers handlers;
    handlers.done = [this, announced](const services::Changed &) {
        announced->tell_change(this, QStringLiteral("账本删除成功"), [](QWidget *page, const QString &text) {
            MsgBox::show_box(page, QMessageBox::Information, QStringLiteral("成功"), text);
        });
        reload_lists(announced);
    };
    handlers.unknown = [this, announced](const services::Unknown &unknown) {
        announced->tell_change(this, unknown.text, AnnouncedReload::unknown_box());
        reload_lists(announced);
    };
    // A deletion told as timed out may still land: its end, whatever it says, reloads again.
    handlers.late = [this, announced] { reload_lists(announced); };
    // Cut by the transfer's limit: looked at once more later, as the service may act after all.
    handlers.again = [this, announced] { reload_lists(announced); };
    handlers.failed = [this](const services::Failure &failure) {
        MsgBox::show_box(this, QMessageBox::Critical, QStringLiteral("错误"), failure.text);
    };
    // On its way until its outcome is known (a deletion still heard after its time-out until it
    // ends): neither deleted nor edited again meanwhile.
    // Heard on the session until its limit, the ledger page closed or not (told where the user is).
    ledger_change_outcome::Heard heard =
        ledger_change_outcome::heard_beyond(this, std::move(handlers), QStringLiteral("账本删除成功"));
    std::optional<services::ChangeHandlers> held =
        LedgerPending::hold(LedgerPending::Kind::Ledger, id, LedgerPending::Change::Delete, heard.context,
                            std::move(heard.handlers), announced);
    if (!held)
        return;
    services::delete_ledger(id, services::ChangeTexts::one(QStringLiteral("账本删除失败: ")), heard.context,
                            std::move(*held));
}
