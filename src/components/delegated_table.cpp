#include "components/delegated_table.h"

#include "components/basic_widget.h"
#include "components/change_offer.h"
#include "components/custom_tree_widget_item.h"
#include "components/failure_box.h"
#include "components/follow_pending_rows.h"
#include "components/followed_funds_settle.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/fund_list_cells.h"
#include "components/msg_box.h"
#include "options/followed_set.h"
#include "services/followed_funds.h"

#include <QHeaderView>
#include <QMenu>
#include <QMetaProperty>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString followed_text = QStringLiteral("followed");
const QString unfollowed_text = QStringLiteral("unfollowed");

// A fund code as a row may use it: a six-digit text. Anything else (null, a number that lost its
// leading zeros, another text) gives an empty code, so the row is neither followed nor opened.
QString readable_code(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString code = value.toString();
    const bool digits =
        std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return code.size() == 6 && digits ? code : QString();
}

} // namespace

DelegatedTable::DelegatedTable(QWidget *parent_widget, std::function<void()> refresh,
                               FundPrimaryClassification fund_primary_type)
    : FittedListTable(nullptr), parent_widget(parent_widget), refresh_(std::move(refresh)),
      fund_primary_type_(fund_primary_type), lookup_(new FundArchiveLookup(this)),
      known_followed_(fund_list::followed_codes())
{
    _setup_ui();
    _load_style();
    // Queued: a change told in the middle of a page's own follow handling is shown after it.
    connect(&FollowedSet::instance(), &FollowedSet::changed, this, &DelegatedTable::follow_followed_set,
            Qt::QueuedConnection);
    // Queued: a change may end while its page is being torn down.
    connect(&FollowedSet::instance(), &FollowedSet::pending_changed, this, &DelegatedTable::follow_pending,
            Qt::QueuedConnection);
}

bool DelegatedTable::is_pending(const QString &fund_code)
{
    return FollowedSet::is_pending(fund_code);
}

void DelegatedTable::follow_pending(const QString &fund_code)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (row_fund_code(item) == fund_code)
            fund_list::show_follow_mark(item, row_followed(item), fund_code);
    }
    // A change sent from this table has ended: the status line says what the fund is now.
    const auto sent = sent_changes_.constFind(fund_code);
    if (sent == sent_changes_.constEnd() || FollowedSet::is_pending(fund_code))
        return;
    const bool follow = *sent;
    sent_changes_.erase(sent);
    const bool followed = fund_list::followed_codes().contains(fund_code);
    const QString text =
        follow ? (followed ? QStringLiteral("已添加关注 %1.") : QStringLiteral("未能添加关注 %1."))
               : (followed ? QStringLiteral("未能取消关注 %1.") : QStringLiteral("已取消关注 %1."));
    say(text.arg(fund_code));
}

void DelegatedTable::change_sent(const QString &fund_code, bool follow)
{
    sent_changes_.insert(fund_code, follow);
    say((follow ? QStringLiteral("正在添加关注 %1…") : QStringLiteral("正在取消关注 %1…")).arg(fund_code));
}

void DelegatedTable::say(const QString &text)
{
    if (auto *page = qobject_cast<BasicWidget *>(parent_widget))
        emit page->status_bar_text_changed(text);
}

void DelegatedTable::_setup_ui()
{
    setSortingEnabled(true);
    // Every row has the height the style sheet gives; the view need not measure each one.
    setUniformRowHeights(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::customContextMenuRequested, this,
            &DelegatedTable::_on_fund_list_table_right_click);
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    // A row whose fund has a follow or unfollow on its way shows it (its star column marked).
    FollowPendingRows::install(this, [this](const QModelIndex &index) {
        return row_fund_code(itemFromIndex(index.siblingAtColumn(0)));
    });
}

void DelegatedTable::_load_style()
{
    setStyleSheet(QStringLiteral(
        "QTreeWidget { font-size: 12px; font-family: \"微软雅黑\"; color: #ffffff; border-style: outset;"
        " border-radius: 5px; padding: 1px 2px; border-bottom: 1px solid #404040; }"
        "QTreeView { background-color: #000000; gridline-color: #404040; font-size: 12px; }"
        "QTreeView::item { height: 25px; padding: 2px; border-bottom: 1px solid #404040;"
        " border-top: 1px solid transparent; border-left: 1px solid transparent;"
        " border-right: 1px solid transparent; }"
        "QTreeView::branch { border-bottom: 1px solid #404040; border-top: 1px solid transparent;"
        " border-left: 1px solid transparent; border-right: 1px solid transparent; }"
        "QTreeView::item:hover { height: 25px; padding: 2px; background-color: #001C21; }"
        "QTreeView::item:selected { height: 25px; padding: 2px; background-color: #001C21; color: #ffffff; }"
        "QHeaderView::section { background-color: #001C21; color: #cccccc; padding: 6px 4px;"
        " border: 1px solid #022E2F; font-size: 12px; font-family: \"微软雅黑\"; text-align: center; }"
        "QHeaderView::section:first { border-left: 1px solid #022E2F; }"));
}

int DelegatedTable::insert_in_order(const QList<QTreeWidgetItem *> &rows, bool *at_end)
{
    *at_end = true;
    const int column = sortColumn();
    const int existing = topLevelItemCount();
    if (column < 0 || column >= columnCount())
        return 0;
    const Qt::SortOrder order = header()->sortIndicatorOrder();
    if (existing == 0) {
        // A first fill most often comes in the table's order already (the service sorts as the
        // header does): then one pass over neighbours replaces the sort.
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const auto *before = dynamic_cast<const CustomTreeWidgetItem *>(rows.at(r - 1));
            const auto *row = dynamic_cast<const CustomTreeWidgetItem *>(rows.at(r));
            if (!before || !row)
                return 0;
            const bool out_of_order = order == Qt::AscendingOrder
                                          ? CustomTreeWidgetItem::less_than(*row, *before, column, order)
                                          : CustomTreeWidgetItem::less_than(*before, *row, column, order);
            if (out_of_order)
                return 0;
        }
        if (rows.size() == 1 && !dynamic_cast<const CustomTreeWidgetItem *>(rows.first()))
            return 0;
        addTopLevelItems(rows);
        return int(rows.size());
    }

    // The table is sorted: each new row goes after the rows it does not precede, as the stable
    // sort would place it, so the table stays sorted without sorting it again. The place is found
    // by halving among `count` rows, the i-th given by `row_at`; -1 when a row met does not
    // compare as a list row.
    const auto place = [&](const CustomTreeWidgetItem &row, int count, const auto &row_at) {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const auto *other = dynamic_cast<const CustomTreeWidgetItem *>(row_at(middle));
            if (!other)
                return -1;
            const bool precedes = order == Qt::AscendingOrder
                                      ? CustomTreeWidgetItem::less_than(row, *other, column, order)
                                      : CustomTreeWidgetItem::less_than(*other, row, column, order);
            if (precedes)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };

    // Most often every new row goes after all rows before it (a page of a list the service sorts
    // as the table is): then they are added in one call.
    const auto table_then_rows = [&](int i) {
        return i < existing ? topLevelItem(i) : rows.at(i - existing);
    };
    bool all_at_end = true;
    for (int r = 0; r < rows.size() && all_at_end; ++r) {
        const auto *row = dynamic_cast<const CustomTreeWidgetItem *>(rows.at(r));
        all_at_end = row && place(*row, existing + r, table_then_rows) == existing + r;
    }
    if (all_at_end) {
        addTopLevelItems(rows);
        return int(rows.size());
    }
    // Rows placed one by one cost more than one sort once they are many beside the table.
    if (rows.size() * 8 > existing)
        return 0;

    const auto table_row = [this](int i) { return topLevelItem(i); };
    for (int r = 0; r < rows.size(); ++r) {
        const auto *row = dynamic_cast<const CustomTreeWidgetItem *>(rows.at(r));
        const int low = row ? place(*row, topLevelItemCount(), table_row) : -1;
        if (low < 0)
            return r;
        if (low < topLevelItemCount())
            *at_end = false;
        insertTopLevelItem(low, rows.at(r));
    }
    return int(rows.size());
}

int DelegatedTable::last_row_top()
{
    if (!isVisible() || !viewport()->updatesEnabled() || topLevelItemCount() == 0)
        return -1;
    // The view's rows must be current before they are measured.
    executeDelayedItemsLayout();
    const QRect last = visualItemRect(topLevelItem(topLevelItemCount() - 1));
    return last.isValid() ? std::max(last.top(), 0) : -1;
}

DelegatedTable::ViewPlace DelegatedTable::view_place() const
{
    return {verticalScrollBar()->value(), horizontalScrollBar()->value(), viewport()->geometry(),
            indexAt(QPoint(0, 0))};
}

void DelegatedTable::lay_out_appended_rows(int last_row_top, const ViewPlace &before)
{
    // The view lays its rows out afresh and repaints all it shows; rows added after the last one
    // leave everything above that row as it was, so only the rest of the view is repainted (none
    // of it when the last row was below the view). The scroll bar follows the new length.
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    executeDelayedItemsLayout();
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    // That holds only while the view shows the same rows where it showed them: a view that has
    // moved meanwhile (scrolled, resized, moved under its header), whose scrolling was not painted
    // while its painting was held off, is painted whole, so the rows in view are the rows shown.
    const ViewPlace after = view_place();
    if (after.vertical != before.vertical || after.horizontal != before.horizontal ||
        after.viewport != before.viewport || after.first_row != before.first_row) {
        viewport()->update();
        return;
    }
    const QRect changed = viewport()->rect().adjusted(0, last_row_top, 0, 0);
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void DelegatedTable::append_rows(const QList<QTreeWidgetItem *> &rows)
{
    if (rows.isEmpty())
        return;
    const bool sorting = isSortingEnabled();
    const int column = sortColumn();
    const Qt::SortOrder order = header()->sortIndicatorOrder();
    // Where the last row stands in view, when the view is shown with rows in it. Otherwise the
    // table is filled with its updates off.
    const int end_top = last_row_top();
    const ViewPlace before = end_top < 0 ? ViewPlace{} : view_place();
    if (end_top < 0)
        setUpdatesEnabled(false);
    setSortingEnabled(false);
    bool at_end = true;
    const int placed = sorting ? insert_in_order(rows, &at_end) : 0;
    if (placed > 0 && placed == rows.size()) {
        // Every row already stands in its place. Turning sorting back on would sort the whole
        // table once more; it is turned on against no column (which sorts nothing) and the
        // header's indicator put back quietly, so it shows and clicks as before.
        const QSignalBlocker quiet(header());
        header()->setSortIndicator(-1, order);
        setSortingEnabled(true);
        header()->setSortIndicator(column, order);
    } else {
        addTopLevelItems(rows.mid(placed));
        // Turning sorting back on sorts once by the header's current column and order.
        setSortingEnabled(sorting);
        at_end = !sorting;
    }
    if (end_top < 0)
        setUpdatesEnabled(true);
    else if (at_end)
        lay_out_appended_rows(end_top, before);
    // Rows placed among the others are laid out and painted as any change of the rows is.
}

QString DelegatedTable::row_fund_code(const QTreeWidgetItem *item, bool archive)
{
    if (!item)
        return {};
    const QVariant record = item->data(0, Qt::UserRole);
    // The fund code alone, as the paged fund lists keep it.
    if (record.typeId() == QMetaType::QString)
        return readable_code(record);
    if (record.typeId() == QMetaType::QVariantMap || record.typeId() == QMetaType::QVariantHash) {
        const QVariantMap map = record.toMap();
        if (map.contains(QStringLiteral("fund_code")) || !archive)
            return readable_code(map.value(QStringLiteral("fund_code")));
        return readable_code(map.value(QStringLiteral("基金代码")));
    }
    // A typed record: its `fund_code` property (Q_GADGET records).
    if (const QMetaObject *meta = record.metaType().metaObject()) {
        const int index = meta->indexOfProperty("fund_code");
        if (index >= 0)
            return readable_code(meta->property(index).readOnGadget(record.constData()));
    }
    return {};
}

bool DelegatedTable::row_followed(const QTreeWidgetItem *item)
{
    const QVariant state = item ? item->data(0, Qt::UserRole + 1) : QVariant();
    return state.isValid() && state.toString() != unfollowed_text;
}

QMenu *DelegatedTable::build_context_menu(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    auto *menu = new QMenu(this);
    const bool followed = row_followed(item);
    // One follow or unfollow per fund at a time in the whole program: while one is on its way, from
    // this page or another, the entry says so and is disabled. A row without a readable code has
    // nothing to follow.
    const QString fund_code = row_fund_code(item);
    const std::optional<bool> pending =
        fund_code.isEmpty() ? std::nullopt : FollowedSet::pending_change(fund_code);
    QAction *follow = menu->addAction(QIcon(followed ? QStringLiteral(":/assets/images/star_empty.png")
                                                     : QStringLiteral(":/assets/images/star.png")),
                                      pending    ? fund_list::pending_change_text(*pending)
                                      : followed ? QStringLiteral("取消关注")
                                                 : QStringLiteral("添加关注"));
    change_offer::offer(follow, !fund_code.isEmpty() && !pending,
                        pending ? change_offer::pending_tip() : QString());
    connect(follow, &QAction::triggered, this, &DelegatedTable::_on_action_add_followed);
    menu->addSeparator();
    QAction *archive = menu->addAction(QIcon(QStringLiteral(":/assets/images/fund_archive.png")),
                                       QStringLiteral("查看基金档案"));
    archive->setEnabled(!row_fund_code(item, true).isEmpty());
    connect(archive, &QAction::triggered, this, &DelegatedTable::on_action_view_archive);
    return menu;
}

void DelegatedTable::_on_fund_list_table_right_click(const QPoint &position)
{
    QMenu *menu = build_context_menu(itemAt(position));
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(viewport()->mapToGlobal(position));
}

void DelegatedTable::_on_action_add_followed()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const QString fund_code = row_fund_code(item);
    if (fund_code.isEmpty() || is_pending(fund_code))
        return; // a change of the fund is on its way, from this page or another
    if (row_followed(item))
        _unfollow_fund(fund_code);
    else
        _follow_fund(fund_code);
}

void DelegatedTable::_follow_fund(const QString &fund_code)
{
    // One change of a fund at a time in the whole program: nothing is sent while one is pending.
    auto change = follow_change(fund_code, true);
    if (!change->claim())
        return;
    change_sent(fund_code, true);
    // The reply belongs to the sign-in that sends the follow, and is heard on its session's context
    // to the request's own limit, whether or not the page is still open by then.
    const QPointer<DelegatedTable> page(this);
    auto [done, failed, late, again] = bound_to_sign_in<services::FollowOutcome>(
        change, heard_by_page(page, change, &DelegatedTable::on_handle_add_followed_fund_success),
        [page](const services::Failure &failure) {
            if (page)
                show_failure_box(page, failure);
        });
    services::follow_fund(fund_code, change->context(), std::move(done), std::move(failed), std::move(late),
                          std::move(again));
}

void DelegatedTable::on_handle_add_followed_fund_success(const services::FollowOutcome &outcome,
                                                         const std::shared_ptr<FollowChange> &change,
                                                         const QVariant &user_id)
{
    switch (outcome.kind) {
    case services::FollowOutcome::Kind::AlreadyFollowed:
        // The service holds the follow, and so does the local list from now on.
        change->release();
        store_follow(user_id, change->fund_code(), QVariant());
        return;
    case services::FollowOutcome::Kind::Unknown:
        // The reply may or may not have stored the follow (it could not be read, or it names
        // another fund): the service's list decides.
        settle_follow_from_service(change);
        return;
    case services::FollowOutcome::Kind::TimedOut: // the change settles it (bound_to_sign_in)
    case services::FollowOutcome::Kind::Cut:
        return;
    case services::FollowOutcome::Kind::Followed:
        change->release();
        store_follow(user_id, outcome.fund_code,
                     outcome.followed_at.isNull() ? QVariant() : QVariant(outcome.followed_at));
        return;
    }
}

void DelegatedTable::store_follow(const QVariant &user_id, const QString &fund_code,
                                  const QVariant &followed_at)
{
    if (!FollowedSet::add(user_id, fund_code, followed_at))
        MsgBox::error_box(this, QStringLiteral("插入本地我关注的基金数据失败。"));
    reload_page();
}

void DelegatedTable::settle_follow_from_service(const std::shared_ptr<FollowChange> &change)
{
    // The fund stays pending until the service's list has said whether it is followed. The local
    // list is brought in line with that list and the page reloads to show it.
    const QPointer<DelegatedTable> page(this);
    settle_followed_funds(
        QStringLiteral("添加关注基金结果未知："), change->context(),
        [page, change](const services::FollowedFunds &list, bool stored) {
            change->release();
            if (!page)
                return;
            if (!stored)
                MsgBox::error_box(page, QStringLiteral("插入本地我关注的基金数据失败。"));
            else if (!list.contains(change->fund_code()))
                MsgBox::error_box(page, QStringLiteral("添加关注基金失败."));
            page->reload_page();
        },
        [page, change](const services::Failure &failure) {
            change->release();
            if (page)
                show_failure_box(page, failure);
        },
        [change] { change->release(); });
}

void DelegatedTable::_unfollow_fund(const QString &fund_code)
{
    auto change = follow_change(fund_code, false);
    if (!change->claim())
        return;
    change_sent(fund_code, false);
    services::UnfollowTexts texts;
    texts.network = QStringLiteral("取消关注基金失败:");
    texts.parse = QStringLiteral("解析关注基金结果失败:");
    texts.body_before_status = true;
    texts.expected_status = 200;
    texts.refused = QStringLiteral("取消关注的基金失败:");
    texts.detail_key = QStringLiteral("error");
    // The reply belongs to the sign-in that sends the unfollow, and outlives the page, as a
    // follow's does.
    const QPointer<DelegatedTable> page(this);
    auto [done, failed, late, again] = bound_to_sign_in<services::UnfollowOutcome>(
        change, heard_by_page(page, change, &DelegatedTable::on_handle_unfollowed_fund_success),
        [page](const services::Failure &failure) {
            if (page)
                show_failure_box(page, failure);
        });
    services::unfollow_fund(fund_code, texts, change->context(), std::move(done), std::move(failed),
                            std::move(late), std::move(again));
}

void DelegatedTable::on_handle_unfollowed_fund_success(const services::UnfollowOutcome &outcome,
                                                       const std::shared_ptr<FollowChange> &change,
                                                       const QVariant &user_id)
{
    switch (outcome.kind) {
    case services::UnfollowOutcome::Kind::Unknown:
        // The reply may or may not have removed the follow (it could not be read, or it names
        // another fund): the service's list decides. Where the service still lists the fund, the
        // unreadable reply is what the user is told about.
        settle_followed_funds(
            QStringLiteral("取消关注基金结果未知："), change->context(),
            [page = QPointer<DelegatedTable>(this), change,
             reason = outcome.reason](const services::FollowedFunds &list, bool stored) {
                change->release();
                if (!page)
                    return;
                if (!stored)
                    MsgBox::error_box(page, QStringLiteral("删除本地我关注的基金数据失败。"));
                else if (list.contains(change->fund_code()))
                    MsgBox::error_box(page, QStringLiteral("解析关注基金结果失败:") + reason);
                page->reload_page();
            },
            [page = QPointer<DelegatedTable>(this), change](const services::Failure &failure) {
                change->release();
                if (page)
                    show_failure_box(page, failure);
            },
            [change] { change->release(); });
        return;
    case services::UnfollowOutcome::Kind::TimedOut: // the change settles it (bound_to_sign_in)
    case services::UnfollowOutcome::Kind::Cut:
        return;
    case services::UnfollowOutcome::Kind::NotFollowed:
        // The service holds no such follow: neither does the local list from now on.
        change->release();
        remove_follow(user_id, change->fund_code());
        return;
    case services::UnfollowOutcome::Kind::Unfollowed:
        change->release();
        remove_follow(user_id, outcome.fund_code);
        return;
    }
}

std::shared_ptr<FollowChange> DelegatedTable::follow_change(const QString &fund_code, bool follow)
{
    return std::make_shared<FollowChange>(this, fund_code, follow,
                                          follow ? QStringLiteral("添加关注基金结果未知：")
                                                 : QStringLiteral("取消关注基金结果未知："),
                                          follow ? QStringLiteral("插入本地我关注的基金数据失败。")
                                                 : QStringLiteral("删除本地我关注的基金数据失败。"),
                                          [this](const services::FollowedFunds &, int) { reload_page(); });
}

void DelegatedTable::reload_page()
{
    if (refresh_)
        refresh_();
}

void DelegatedTable::follow_followed_set()
{
    const QSet<QString> followed = fund_list::followed_codes();
    if (followed == known_followed_)
        return;
    const bool newly_followed = !(followed - known_followed_).isEmpty();
    known_followed_ = followed;
    const bool followed_only = followed_only_ && followed_only_();
    if (followed_only && newly_followed) {
        reload_page();
        return;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        const QString code = row_fund_code(item);
        if (code.isEmpty())
            continue;
        const bool is_followed = followed.contains(code);
        if (followed_only && !is_followed) {
            // A fund no longer followed leaves the view; the page lists it again in its order.
            reload_page();
            return;
        }
        if (row_followed(item) != is_followed)
            fund_list::show_follow_mark(item, is_followed, code);
    }
}

void DelegatedTable::remove_follow(const QVariant &user_id, const QString &fund_code)
{
    if (!FollowedSet::remove(user_id, fund_code))
        MsgBox::error_box(this, QStringLiteral("删除本地我关注的基金数据失败。"));
    reload_page();
}

void DelegatedTable::on_action_view_archive()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const QString fund_code = row_fund_code(item, true);
    if (fund_code.isEmpty() || lookup_->busy())
        return;
    selected_fund_code_ = fund_code;
    lookup_->ensure_then_open(fund_code, [this, fund_code]() { show_fund_detail_dialog(fund_code); });
}

void DelegatedTable::show_fund_detail_dialog(const QString &fund_code)
{
    // The kind the table was built with chooses the window.
    FundDetailOpener::open(fund_code, fund_primary_type_);
}
