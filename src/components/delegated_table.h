#pragma once

#include "common/fund_type.h"
#include "components/fitted_list_table.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTreeWidget>
#include <QVariant>

#include <functional>
#include <memory>

class FollowChange;
class FundArchiveLookup;
class QMenu;

namespace services {
struct FollowOutcome;
struct UnfollowOutcome;
} // namespace services

// The fund list table of the list pages (rankings, net values, ratings, dividends and splits): a
// flat QTreeWidget with the dark look, sorting by a click on a header section, and a context menu
// that follows or unfollows the row's fund or opens its detail window.
//
// The page defines the columns and fills the rows (CustomTreeWidgetItem). Column 0 of each row
// carries the row's record under Qt::UserRole (the fund code text alone, a QVariantMap with
// "fund_code" or "基金代码", or a record with a `fund_code` field registered with QMetaType) and the
// follow state ("followed" or "unfollowed") under Qt::UserRole + 1. After a follow or unfollow the
// service accepted, the local followed-funds list is brought in step and the page's refresh runs.
// The table follows the program's followed set (FollowedSet) wherever it is changed: the stars of
// its rows are redrawn, and a view of followed funds only (set_followed_only) reloads.
// A reply belongs to the sign-in that sent the request: after a log-out or another sign-in it is
// dropped unseen. A follow or unfollow is sent on its session's context (FollowChange::context()),
// so it is still heard, and the followed set follows its answer, once the page has closed.
//
// Pages add rows with append_rows(): with sorting on, every single insert would re-sort the table.
// Its columns fit the widest text of all rows (FittedListTable).
class DelegatedTable : public FittedListTable
{
    Q_OBJECT

public:
    DelegatedTable(QWidget *parent_widget, std::function<void()> refresh,
                   FundPrimaryClassification fund_primary_type = FundPrimaryClassification::OpenEndFund);

    // Adds rows in one call, with sorting held off meanwhile and the current sort applied once.
    // Rows that all land after the last row repaint the view only from that row down (nothing
    // while it is below the view).
    void append_rows(const QList<QTreeWidgetItem *> &rows);

    FundPrimaryClassification fund_primary_type() const { return fund_primary_type_; }
    QString selected_fund_code() const { return selected_fund_code_; }

    // The menu for `item` (nullptr: no row, no menu). Built apart from running it so it can be looked at.
    QMenu *build_context_menu(QTreeWidgetItem *item);

    // The fund code of a row (`archive`: a map without "fund_code" gives its "基金代码"); empty when
    // it is no six-digit text.
    static QString row_fund_code(const QTreeWidgetItem *item, bool archive = false);
    // Whether a row counts as followed.
    static bool row_followed(const QTreeWidgetItem *item);

    // While `followed_only` says so, the page lists followed funds only ("只显示我关注的基金"): a change
    // of the followed set reloads it (the page's refresh) when a fund was followed or a row of a fund
    // no longer followed is shown. Otherwise a change redraws the rows' stars.
    void set_followed_only(std::function<bool()> followed_only) { followed_only_ = std::move(followed_only); }

    // Whether a follow or unfollow of `fund_code` is on its way, sent from this page or any other
    // (FollowedSet::is_pending): its menu entry is disabled and says so, and its row shows it
    // (FollowPendingRows) while the status line tells one sent from this table.
    static bool is_pending(const QString &fund_code);

    // The menu actions, on the current row.
    void _on_action_add_followed();
    void on_action_view_archive();

protected:
    void _setup_ui();
    void _load_style();
    void _on_fund_list_table_right_click(const QPoint &position);
    void _follow_fund(const QString &fund_code);
    void _unfollow_fund(const QString &fund_code);

private:
    // Takes what a follow of `fund_code` by `user_id` (still signed in) came to: an open outcome
    // asks the service's list again (settle_follow_from_service); a refusal "already_followed"
    // marks the fund followed.
    void on_handle_add_followed_fund_success(const services::FollowOutcome &outcome,
                                             const std::shared_ptr<FollowChange> &change,
                                             const QVariant &user_id);
    // Stores a follow in the user's local list (reporting a failure), then the page reloads.
    void store_follow(const QVariant &user_id, const QString &fund_code, const QVariant &followed_at);
    // Asks the service for the followed funds, brings the local list in line with them and
    // reloads the page; says so when the change's fund is not among them.
    void settle_follow_from_service(const std::shared_ptr<FollowChange> &change);
    // Takes what an unfollow by `user_id` (still signed in) came to: an open outcome asks the
    // service's list again; a refusal because the fund is not followed removes it from the local
    // list, as a confirmed unfollow does.
    void on_handle_unfollowed_fund_success(const services::UnfollowOutcome &outcome,
                                           const std::shared_ptr<FollowChange> &change,
                                           const QVariant &user_id);
    // A follow (`follow`) or unfollow of `fund_code` about to be sent (once claimed): after its
    // time-out the page reloads with the service's list, and again when the request ends.
    std::shared_ptr<FollowChange> follow_change(const QString &fund_code, bool follow);
    // Removes a follow from the user's local list (reporting a failure), then the page reloads.
    void remove_follow(const QVariant &user_id, const QString &fund_code);
    // The page shows its rows again, with the follow marks of the local list.
    void reload_page();
    // The followed set has changed: the rows show it (see set_followed_only).
    void follow_followed_set();
    // A change of `fund_code` began or ended somewhere: its rows' marks say so, and the end of one
    // sent from this table is told on the status line.
    void follow_pending(const QString &fund_code);
    // A follow (`follow`) or unfollow of `fund_code` was sent from this table: the status line says
    // so while it waits.
    void change_sent(const QString &fund_code, bool follow);
    // `text` on the page's status line.
    void say(const QString &text);
    void show_fund_detail_dialog(const QString &fund_code);
    // Inserts a few rows into a long sorted table at their sorted places, from the first row on.
    // Returns how many were placed: none when the rows are many, fewer than all when a row met
    // does not compare as a list row (the rest are left to a full sort). `at_end`: whether every
    // row placed went after all rows before it.
    int insert_in_order(const QList<QTreeWidgetItem *> &rows, bool *at_end);
    // The top of the last row in the view's coordinates (0 when above the view), or -1 when the
    // table is not shown, not painted for now, or has no rows.
    int last_row_top();
    // Where the view stands: its scroll values, the viewport's place and the row at its top.
    struct ViewPlace
    {
        int vertical = 0;
        int horizontal = 0;
        QRect viewport;
        QPersistentModelIndex first_row;
    };
    ViewPlace view_place() const;
    // Lays out rows added after the last row, whose top was at `last_row_top`, repainting only
    // from there down while the view stands where it stood (`before`), else the whole view.
    void lay_out_appended_rows(int last_row_top, const ViewPlace &before);

    QWidget *parent_widget;
    std::function<void()> refresh_;
    FundPrimaryClassification fund_primary_type_;
    QString selected_fund_code_;
    FundArchiveLookup *lookup_ = nullptr;
    std::function<bool()> followed_only_;
    QSet<QString> known_followed_;      // the followed set when the table last looked
    QHash<QString, bool> sent_changes_; // the changes sent from this table on their way: follow or not
};
