#pragma once

#include "common/fund_type.h"
#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/followed_funds.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class FollowChange;
class FundArchiveLookup;
class OutdatedStarsNotice;
class PageHost;
class QAbstractButton;
class QButtonGroup;
class QMenu;
class QNetworkReply;
class QTreeWidget;
class QTreeWidgetItem;

// The page "我关注的基金": the signed-in user's followed funds as the service lists them, each with its
// return since following, filtered by main type (the part of the type before the first "-"). Its
// context menu unfollows the row's fund or opens the fund's detail window. The table follows the
// program's followed set (FollowedSet) wherever it changes: a fund unfollowed on another page leaves
// it at once, one followed elsewhere makes the page ask the service's list again. While the program's
// followed list may not be the service's (its read failed: FollowedSet::outdated()), a line above the
// table says so, and a click on it loads the page again, which stores the service's list.
class MyFollowedFundWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit MyFollowedFundWidget(PageHost *host, QWidget *parent = nullptr);

    // Asks the service for the list again; the table changes when the reply arrives (a newer
    // refresh supersedes an older one), keeping the checked type filter. Records without a
    // readable fund code are left out, and one status line says how many.
    void refresh();

    // Sets `text` in `column` and colours it with the named colours "red" for 0 or above, "green"
    // (#008000) below 0, "white" when the text (without a trailing "%") is no number.
    static void set_colored_number(QTreeWidgetItem *item, int column, const QString &text);

    // The records of `list` whose main type is `type` ("全部": all), in order.
    static QList<services::FollowedFund> filter_by_type(const QList<services::FollowedFund> &list,
                                                        const QString &type);

    QTreeWidget *table() const { return fund_table; }
    QButtonGroup *type_buttons() const { return group_fund_type; }
    OutdatedStarsNotice *outdated_notice() const { return stars_notice_; }
    const QList<services::FollowedFund> &funds() const { return fund_data_list; }

    // The context menu for `item` (nullptr: a menu without entries). Built apart from running it.
    QMenu *build_context_menu(QTreeWidgetItem *item);
    // The menu actions, on the current row.
    void on_action_view_archive();
    void on_action_add_followed();
    // Whether a follow or unfollow of `fund_code` is on its way, sent from this page or any other
    // (FollowedSet::is_pending): its menu entry is disabled and says so, and its row tells it.
    static bool is_pending(const QString &fund_code);

private:
    void init_ui();
    void load_style();
    void fetch_my_followed_funds();
    void handle_response(const services::FollowedFunds &list);
    // Shows a list asked for at `stamp` (next_followed_list_stamp()) unless one asked for later is
    // shown already: by a refresh, or after an unfollow whose outcome was open.
    void show_listed(const services::FollowedFunds &list, int stamp);
    void on_fund_type_button_clicked(QAbstractButton *btn);
    QTreeWidget *build_fund_list_table();
    void set_table_data_v2(const QList<services::FollowedFund> &fund_list);
    void on_fund_list_table_right_click(const QPoint &position);
    // Takes what an unfollow by `user_id` (still signed in) came to: an open outcome asks the
    // service's list again and shows it; a refusal because the fund is not followed removes it
    // locally, as a confirmed unfollow does.
    void on_handle_unfollowed_fund_success(const services::UnfollowOutcome &outcome,
                                           const std::shared_ptr<FollowChange> &change,
                                           const QVariant &user_id);
    // Removes a follow from the user's local list (reporting a failure), then reloads.
    void remove_follow(const QVariant &user_id, const QString &fund_code);
    void on_handle_unfollowed_fund_error(const services::Failure &failure);
    void show_fund_detail_dialog(const QString &fund_code);
    void apply_checked_filter();
    // The followed set has changed (see the class comment).
    void follow_followed_set();
    // A change of `fund_code` began or ended somewhere: its rows say so in their tool tips.
    void show_pending(const QString &fund_code);
    static void show_pending_mark(QTreeWidgetItem *item, const QString &fund_code);

    PageHost *host_;
    std::optional<QString> selected_fund_code;
    std::optional<FundPrimaryClassification> selected_fund_primary_type;
    QList<services::FollowedFund> fund_data_list;
    QButtonGroup *group_fund_type = nullptr;
    QTreeWidget *fund_table = nullptr;
    OutdatedStarsNotice *stars_notice_ = nullptr;
    QSet<QString> sent_unfollows_; // unfollows sent from this page that are on their way
    RequestGeneration generation_;
    QPointer<QNetworkReply> list_load_; // the refresh in flight
    int shown_stamp_ = 0;               // the stamp of the list shown (show_listed)
    FundArchiveLookup *lookup_ = nullptr;
};
