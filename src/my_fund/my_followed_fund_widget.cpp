#include "my_fund/my_followed_fund_widget.h"

#include "components/change_offer.h"
#include "components/control_style.h"
#include "components/failure_box.h"
#include "components/follow_pending_rows.h"
#include "components/followed_funds_settle.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/fund_list_cells.h"
#include "components/msg_box.h"
#include "components/outdated_stars_notice.h"
#include "components/page_host.h"
#include "components/row_keep.h"
#include "components/view_load.h"
#include "options/followed_set.h"
#include "options/option_config.h"
#include "services/number_display.h"

#include <QButtonGroup>
#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString all_types = QStringLiteral("全部");

// Return since following: the value as received with "%" behind it, or "--" when absent, null,
// zero or empty.
QString return_text(const services::FollowedFund &fund)
{
    return fund.since_follow_return_rate ? services::percent_text(*fund.since_follow_return_rate)
                                         : QStringLiteral("--");
}

// The date of following: the leading yyyy-MM-dd of the stamp (its UTC date), else the text as received.
QString followed_date(const services::FollowedFund &fund)
{
    const QString &stamp = fund.followed_at;
    const QString head = stamp.left(10);
    if (QDate::fromString(head, QStringLiteral("yyyy-MM-dd")).isValid())
        return head;
    return stamp;
}

} // namespace

MyFollowedFundWidget::MyFollowedFundWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), host_(host), lookup_(new FundArchiveLookup(this))
{
    init_ui();
    load_style();
    // Queued: a change told while this page handles a reply of its own is looked at after it.
    connect(&FollowedSet::instance(), &FollowedSet::changed, this, &MyFollowedFundWidget::follow_followed_set,
            Qt::QueuedConnection);
    // Queued: a change may end while its page is being torn down.
    connect(&FollowedSet::instance(), &FollowedSet::pending_changed, this,
            &MyFollowedFundWidget::show_pending, Qt::QueuedConnection);
}

bool MyFollowedFundWidget::is_pending(const QString &fund_code)
{
    return FollowedSet::is_pending(fund_code);
}

void MyFollowedFundWidget::show_pending(const QString &fund_code)
{
    for (int i = 0; i < fund_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fund_table->topLevelItem(i);
        if (item->text(1) == fund_code)
            show_pending_mark(item, fund_code);
    }
    // An unfollow sent from this page has ended: the status line says what the fund is now.
    if (!sent_unfollows_.contains(fund_code) || FollowedSet::is_pending(fund_code))
        return;
    sent_unfollows_.remove(fund_code);
    emit status_bar_text_changed((FollowedSet::signed_in_codes().contains(fund_code)
                                      ? QStringLiteral("未能取消关注 %1.")
                                      : QStringLiteral("已取消关注 %1."))
                                     .arg(fund_code));
}

void MyFollowedFundWidget::show_pending_mark(QTreeWidgetItem *item, const QString &fund_code)
{
    const std::optional<bool> pending = FollowedSet::pending_change(fund_code);
    for (int column = 0; column < item->columnCount(); ++column) {
        if (pending)
            item->setToolTip(column, fund_list::pending_change_text(*pending));
        else
            item->setData(column, Qt::ToolTipRole, QVariant());
    }
}

void MyFollowedFundWidget::follow_followed_set()
{
    const QSet<QString> followed = FollowedSet::signed_in_codes();
    QSet<QString> listed;
    for (const services::FollowedFund &fund : fund_data_list)
        listed.insert(fund.fund_code);
    if (!(followed - listed).isEmpty()) {
        // A fund followed elsewhere: its row (name, type, return since following) comes from the
        // service's list.
        refresh();
        return;
    }
    if ((listed - followed).isEmpty())
        return;
    // A fund unfollowed elsewhere leaves the table at once.
    fund_data_list.removeIf(
        [&followed](const services::FollowedFund &fund) { return !followed.contains(fund.fund_code); });
    apply_checked_filter();
}

void MyFollowedFundWidget::init_ui()
{
    auto *filter_row = new QHBoxLayout();
    group_fund_type = new QButtonGroup(this);
    const QStringList types{all_types,
                            QStringLiteral("股票型"),
                            QStringLiteral("债券型"),
                            QStringLiteral("混合型"),
                            QStringLiteral("指数型"),
                            QStringLiteral("QDII"),
                            QStringLiteral("FOF")};
    const QString button_style =
        QStringLiteral("QPushButton { border: 1px solid #083133; padding: 8px 16px; background-color: "
                       "#031C20; color: white; }"
                       "QPushButton::indicator { width: 0px; height: 0px; }"
                       "QPushButton:checked { background-color: #027E86; color: white; }");
    for (int i = 0; i < types.size(); ++i) {
        auto *button = new QPushButton(types.at(i), this);
        button->setCheckable(true);
        button->setStyleSheet(button_style);
        button->setChecked(i == 0);
        filter_row->addWidget(button);
        group_fund_type->addButton(button, i);
    }
    group_fund_type->setExclusive(true);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &MyFollowedFundWidget::on_fund_type_button_clicked);
    filter_row->addStretch();
    auto *refresh_button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh_button, &QPushButton::clicked, this, &MyFollowedFundWidget::refresh);
    filter_row->addWidget(refresh_button);

    fund_table = build_fund_list_table();
    // A row whose fund has an unfollow (or a follow from another page) on its way shows it.
    FollowPendingRows::install(
        fund_table, [](const QModelIndex &index) { return index.siblingAtColumn(1).data().toString(); });
    // Whether the stars of every list, these rows included, may be outdated: a click loads again.
    stars_notice_ = new OutdatedStarsNotice(this);
    connect(stars_notice_, &OutdatedStarsNotice::reread_requested, this, &MyFollowedFundWidget::refresh);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(filter_row);
    layout->addWidget(stars_notice_);
    layout->addWidget(fund_table);
}

void MyFollowedFundWidget::load_style()
{
    ControlStyle::apply_table_style(fund_table);
    ControlStyle::apply_vscroll_style(fund_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_table->horizontalScrollBar());
}

void MyFollowedFundWidget::refresh()
{
    fetch_my_followed_funds();
}

void MyFollowedFundWidget::fetch_my_followed_funds()
{
    services::FollowedListTexts texts;
    texts.network = QStringLiteral("请求关注的基金失败: ");
    texts.status = QStringLiteral("请求关注的基金失败.");
    texts.parse = QStringLiteral("解析关注的基金响应失败: ");
    texts.envelope = QStringLiteral("响应交易记录返回错误: ");
    texts.detail_key = QStringLiteral("error");
    // A newer refresh supersedes an older one: only the newest reply is applied or shown; and a
    // list a change asked for before this refresh does not replace it (the stamps).
    // The refresh it replaces is aborted, so a hung one frees its connection. A follow or unfollow
    // in flight is never touched.
    const int generation = generation_.supersede(list_load_);
    const int stamp = next_followed_list_stamp();
    const FollowedFundsAsker asker;
    ViewLoad *load = ViewLoad::of(fund_table, this);
    list_load_ = services::fetch_followed_funds(
        texts, this,
        [this, generation, stamp, asker](const services::FollowedFunds &list) {
            if (!generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求关注的基金完毕."));
            ViewLoad::of(fund_table)->done();
            stars_notice_->set_reading(false);
            // Every whole list read brings the local list (and the stars drawn from it) in line.
            if (list.left_out == 0 && asker.still_signed_in())
                store_followed_list(asker.user_id(), list, stamp);
            show_listed(list, stamp);
        },
        [this, generation](const services::Failure &failure) {
            if (!generation_.is_current(generation))
                return;
            // In place on the list (with a click that loads again, keeping the type chosen), and in a
            // box over the page on screen, else on the status line.
            ViewLoad::of(fund_table)->failed(failure);
            stars_notice_->set_reading(false);
        });
    // The list says that its funds are on their way: at once while it has none, over the rows shown
    // once the wait is noticeable.
    if (fund_table->topLevelItemCount() == 0)
        load->set_has_figures(false);
    load->follow(list_load_.data(), QStringLiteral("开始请求关注的基金..."));
    stars_notice_->set_reading(true);
    ViewLoad::watch(this, list_load_.data(), QStringLiteral("请求关注的基金失败"),
                    [this, generation]() { return generation_.is_current(generation); });
}

void MyFollowedFundWidget::handle_response(const services::FollowedFunds &list)
{
    // Count 0 (or an empty list) empties the table: the last unfollowed fund does not linger.
    // Records without a readable fund code are left out; the others are shown.
    fund_data_list = list.funds;
    apply_checked_filter();
    if (list.left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(list.left_out));
}

void MyFollowedFundWidget::show_listed(const services::FollowedFunds &list, int stamp)
{
    // The list asked for last is shown, whichever reply comes last: one a change asked for before a
    // refresh does not replace the refresh's.
    if (stamp <= shown_stamp_)
        return;
    shown_stamp_ = stamp;
    handle_response(list);
}

void MyFollowedFundWidget::apply_checked_filter()
{
    QAbstractButton *checked = group_fund_type->checkedButton();
    set_table_data_v2(filter_by_type(fund_data_list, checked ? checked->text() : all_types));
}

void MyFollowedFundWidget::on_fund_type_button_clicked(QAbstractButton *btn)
{
    fund_table->clear();
    set_table_data_v2(filter_by_type(fund_data_list, btn->text()));
}

QList<services::FollowedFund> MyFollowedFundWidget::filter_by_type(const QList<services::FollowedFund> &list,
                                                                   const QString &type)
{
    if (type == all_types)
        return list;
    QList<services::FollowedFund> records;
    for (const services::FollowedFund &fund : list) {
        if (!fund.fund_type.isNull() && fund.fund_type.section(QLatin1Char('-'), 0, 0) == type)
            records.append(fund);
    }
    return records;
}

void MyFollowedFundWidget::set_colored_number(QTreeWidgetItem *item, int column, const QString &text)
{
    item->setText(column, text);
    QString number = text;
    if (text.endsWith(QLatin1Char('%')))
        number = text.left(text.indexOf(QLatin1Char('%')));
    bool ok = false;
    const double value = QLocale::c().toDouble(number.trimmed(), &ok);
    QColor colour(QStringLiteral("white"));
    if (ok && !std::isnan(value))
        colour = QColor(value < 0 ? QStringLiteral("green") : QStringLiteral("red"));
    item->setForeground(column, QBrush(colour));
}

QTreeWidget *MyFollowedFundWidget::build_fund_list_table()
{
    auto *table = new QTreeWidget(this);
    ViewLoad::of(table, this)->set_reload([this]() { refresh(); });
    // The fund chosen stays chosen through every reload (a failed one and its click in place
    // included) and a change of the type shown, wherever its row comes back.
    RowKeep::install(table, [](const QTreeWidgetItem *item) { return item->text(1); });
    const QStringList headers{QStringLiteral("序号"),       QStringLiteral("基金代码"),
                              QStringLiteral("基金简称"),   QStringLiteral("基金类型"),
                              QStringLiteral("关注后收益"), QStringLiteral("关注日期")};
    table->setHeaderLabels(headers);
    table->setColumnCount(headers.size());
    const int widths[] = {80, 80, 200, 150, 120, 150};
    for (int i = 0; i < headers.size(); ++i)
        table->setColumnWidth(i, widths[i]);
    table->setRootIsDecorated(false);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QTreeWidget::customContextMenuRequested, this,
            &MyFollowedFundWidget::on_fund_list_table_right_click);
    return table;
}

void MyFollowedFundWidget::set_table_data_v2(const QList<services::FollowedFund> &fund_list)
{
    fund_table->setUpdatesEnabled(false);
    fund_table->clear();
    QList<QTreeWidgetItem *> rows;
    int i = 0;
    for (const services::FollowedFund &fund : fund_list) {
        auto *item = new QTreeWidgetItem();
        item->setData(0, Qt::UserRole, fund.record);
        item->setText(0, QString::number(++i));
        item->setText(1, fund.fund_code);
        item->setForeground(1, QBrush(QColor(Qt::yellow)));
        item->setText(2, fund.fund_abbr);
        item->setForeground(2, QBrush(QColor(Qt::yellow)));
        item->setText(3, fund.fund_type);
        set_colored_number(item, 4, return_text(fund));
        item->setText(5, followed_date(fund));
        if (FollowedSet::any_pending())
            show_pending_mark(item, fund.fund_code);
        rows.append(item);
    }
    fund_table->addTopLevelItems(rows);
    fund_table->setUpdatesEnabled(true);
}

QMenu *MyFollowedFundWidget::build_context_menu(QTreeWidgetItem *item)
{
    auto *menu = new QMenu(this);
    if (!item)
        return menu;
    // One change of a fund at a time in the whole program: while one is on its way, from this page
    // or another, the entry says so and is disabled.
    const std::optional<bool> pending = FollowedSet::pending_change(
        item->data(0, Qt::UserRole).toMap().value(QStringLiteral("fund_code")).toString());
    QAction *unfollow =
        menu->addAction(pending ? fund_list::pending_change_text(*pending) : QStringLiteral("取消关注"));
    change_offer::offer(unfollow, !pending, pending ? change_offer::pending_tip() : QString());
    menu->addSeparator();
    QAction *archive = menu->addAction(QStringLiteral("查看基金档案"));
    connect(unfollow, &QAction::triggered, this, &MyFollowedFundWidget::on_action_add_followed);
    connect(archive, &QAction::triggered, this, &MyFollowedFundWidget::on_action_view_archive);
    return menu;
}

void MyFollowedFundWidget::on_fund_list_table_right_click(const QPoint &position)
{
    QMenu *menu = build_context_menu(fund_table->itemAt(position));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(fund_table->viewport()->mapToGlobal(position));
}

void MyFollowedFundWidget::on_action_view_archive()
{
    QTreeWidgetItem *item = fund_table->currentItem();
    if (!item || lookup_->busy())
        return;
    const QString fund_code =
        item->data(0, Qt::UserRole).toMap().value(QStringLiteral("fund_code")).toString();
    selected_fund_code = fund_code;
    selected_fund_primary_type = OptionConfig::query_fund_primary_classification(fund_code);
    if (*selected_fund_primary_type == FundPrimaryClassification::UnknownFund) {
        MsgBox::warning_box(this, QStringLiteral("未知的基金类型。"));
        return;
    }
    lookup_->ensure_then_open(fund_code, [this, fund_code]() { show_fund_detail_dialog(fund_code); });
}

void MyFollowedFundWidget::show_fund_detail_dialog(const QString &fund_code)
{
    // The classification is asked again when the window opens.
    FundDetailOpener::open(fund_code, OptionConfig::query_fund_primary_classification(fund_code));
}

void MyFollowedFundWidget::on_action_add_followed()
{
    QTreeWidgetItem *item = fund_table->currentItem();
    if (!item)
        return;
    const QString fund_code =
        item->data(0, Qt::UserRole).toMap().value(QStringLiteral("fund_code")).toString();
    if (fund_code.isEmpty())
        return;
    // The reply belongs to the sign-in that sends the unfollow: after a log-out or another sign-in
    // it changes no local list and shows nothing. A time-out shows the service's list, and again
    // when the request ends.
    auto change = std::make_shared<FollowChange>(
        this, fund_code, false, QStringLiteral("取消关注基金结果未知："),
        QStringLiteral("删除本地我关注的基金数据失败。"),
        [this](const services::FollowedFunds &list, int stamp) { show_listed(list, stamp); });
    change->set_view(fund_table);
    // One change of a fund at a time in the whole program: nothing is sent while one is pending.
    if (!change->claim())
        return;
    // While it waits, its row shows it and the status line says so.
    sent_unfollows_.insert(fund_code);
    emit status_bar_text_changed(QStringLiteral("正在取消关注 %1…").arg(fund_code));
    // A failed transfer or a failure status reads with its reason; the body is not judged then.
    services::UnfollowTexts texts;
    texts.network = QStringLiteral("取消我关注的基金失败:");
    texts.refused = QStringLiteral("取消关注的基金失败:");
    texts.detail_key = QStringLiteral("message");
    // The request is heard on its session's context to its own limit, whether or not the page is
    // still open by then.
    const QPointer<MyFollowedFundWidget> page(this);
    auto [done, failed, late, again] = bound_to_sign_in<services::UnfollowOutcome>(
        change, heard_by_page(page, change, &MyFollowedFundWidget::on_handle_unfollowed_fund_success),
        [page](const services::Failure &failure) {
            if (page)
                page->on_handle_unfollowed_fund_error(failure);
        });
    services::unfollow_fund(fund_code, texts, change->context(), std::move(done), std::move(failed),
                            std::move(late), std::move(again));
}

void MyFollowedFundWidget::on_handle_unfollowed_fund_success(const services::UnfollowOutcome &outcome,
                                                             const std::shared_ptr<FollowChange> &change,
                                                             const QVariant &user_id)
{
    const QString fund_code = change->fund_code();
    switch (outcome.kind) {
    case services::UnfollowOutcome::Kind::Unknown:
        // The reply may or may not have removed the follow (it could not be read, or it names
        // another fund): the service's list decides, the local list follows it and the page shows
        // it. Where the service still lists the fund, the unreadable reply is what the user is told
        // about.
        settle_followed_funds(
            QStringLiteral("取消关注基金结果未知："), change->context(),
            [page = QPointer<MyFollowedFundWidget>(this), change, body = outcome.body_text,
             stamp = next_followed_list_stamp()](const services::FollowedFunds &list, bool stored) {
                change->release();
                if (!page)
                    return;
                if (!stored)
                    MsgBox::error_box(page, QStringLiteral("删除本地我关注的基金数据失败。"));
                else if (list.contains(change->fund_code()))
                    MsgBox::error_box(page, QStringLiteral("解析取消关注基金数据错误:") + body);
                page->show_listed(list, stamp);
            },
            [page = QPointer<MyFollowedFundWidget>(this), change](const services::Failure &failure) {
                change->release();
                if (page)
                    page->on_handle_unfollowed_fund_error(failure);
            },
            [change] { change->release(); });
        return;
    case services::UnfollowOutcome::Kind::TimedOut: // the change settles it (bound_to_sign_in)
    case services::UnfollowOutcome::Kind::Cut:
        return;
    case services::UnfollowOutcome::Kind::NotFollowed:
        // The service holds no such follow: neither does the local list from now on.
        change->release();
        remove_follow(user_id, fund_code);
        return;
    case services::UnfollowOutcome::Kind::Unfollowed:
        change->release();
        remove_follow(user_id, outcome.fund_code);
        return;
    }
}

void MyFollowedFundWidget::remove_follow(const QVariant &user_id, const QString &fund_code)
{
    if (!FollowedSet::remove(user_id, fund_code))
        MsgBox::error_box(this, QStringLiteral("删除本地我关注的基金数据失败。"));
    refresh();
}

void MyFollowedFundWidget::on_handle_unfollowed_fund_error(const services::Failure &failure)
{
    show_failure_box(this, failure);
}
