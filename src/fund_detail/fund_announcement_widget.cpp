/*
 * Shows a fund's announcements by category and opens the page of the one clicked. Category
 * buttons, reloads and retries all end in request(), which supersedes the load in flight and
 * starts a fetch whose rows go to handle_fund_report_list. Those rows are appended, so the list
 * has to be emptied before each request. Each row keeps its announcement in item data roles, and a
 * click reads it back from there rather than from a parallel list.
 */
#include "fund_announcement_widget.h"

#include "detail_window_parts.h"

#include "components/site_links.h"
#include "components/view_load.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// The item data roles an announcement keeps: its title, date and report id as received (no value
// where the service sent none).
constexpr int TITLE_ROLE = Qt::UserRole;
constexpr int DATE_ROLE = Qt::UserRole + 1;
constexpr int REPORT_ID_ROLE = Qt::UserRole + 2;

// The button text and the heading are kept apart because they can differ: the button "定期公告" shows
// the heading "定期报告".
struct Category
{
    QString button;
    QString title;
    services::AnnouncementCategory category;
};

const Category &category(int index)
{
    // The table's order is the index that the buttons, category_ and request() share. An index
    // outside it is clamped, so -1 gives the first entry and 7 the last; the bound 3 has to follow
    // the table's size.
    static const Category categories[] = {
        {QStringLiteral("全部公告"), QStringLiteral("全部公告"), services::AnnouncementCategory::All},
        {QStringLiteral("分红配送"), QStringLiteral("分红配送"), services::AnnouncementCategory::Dividend},
        {QStringLiteral("定期公告"), QStringLiteral("定期报告"), services::AnnouncementCategory::Report},
        {QStringLiteral("人事调整"), QStringLiteral("人事公告"), services::AnnouncementCategory::Personnel},
    };
    return categories[std::clamp(index, 0, 3)];
}

// A missing text becomes an invalid QVariant, which keeps it distinct from an empty text that was
// received.
QVariant optional_text(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// The inverse of optional_text: a stored empty string is still a valid QVariant, so it comes back
// as an empty text and not as nullopt.
std::optional<QString> text_of(const QVariant &value)
{
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

FundAnnouncementWidget::FundAnnouncementWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundAnnouncementWidget::init_ui()
{
    auto create_tab_button = [this](const QString &text, int index) {
        return detail_window::category_button(text, this, [this, index] { on_tool_button_clicked(index); });
    };
    auto *toolbar_layout = new QHBoxLayout;
    for (int index = 0; index < 4; ++index) {
        buttons[index] = create_tab_button(category(index).button, index);
        toolbar_layout->addWidget(buttons[index]);
    }
    // The checked button, the heading and category_ all start at index 0, so the first query_data
    // loads what the toolbar shows.
    buttons[0]->setChecked(true);
    toolbar_layout->addStretch();

    tw_announcement = make_announcement_list(this);
    connect(tw_announcement, &QTreeWidget::itemClicked, this,
            &FundAnnouncementWidget::on_tw_announcement_item_clicked);

    label_title = new QLabel(category(0).title, this);
    label_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar_layout);
    layout->addWidget(label_title, 0, Qt::AlignLeft);
    layout->addWidget(tw_announcement);
    // A retry goes through query_data, so it empties the list and uses the category chosen by
    // then.
    view_load = detail_window::tab_load(tw_announcement, [this] { query_data(); });
}

void FundAnnouncementWidget::query_data()
{
    tw_announcement->clear();
    request(category_);
}

void FundAnnouncementWidget::on_tool_button_clicked(int index)
{
    // Stored before the request, so a later reload or a retry after a failure asks for this same
    // category.
    category_ = index;
    tw_announcement->clear();
    label_title->setText(category(index).title);
    request(index);
}

void FundAnnouncementWidget::request(int index)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = generation_.supersede(load_);
    detail_window::load_started(view_load);
    load_ = services::fetch_fund_announcements(
        category(index).category, fund_code, this,
        [this, generation](const QList<services::FundAnnouncement> &announcements) {
            // A superseded reply leaves before it touches view_load, which by then shows the state
            // of the newer load.
            if (!generation_.is_current(generation))
                return;
            detail_window::load_done(view_load);
            // An empty reply still counts as a finished load; the list just stays empty.
            if (!announcements.isEmpty())
                handle_fund_report_list(announcements);
        },
        [this, generation](const services::Failure &failure) {
            // The list was emptied for this load: there is nothing of another to cover.
            if (generation_.is_current(generation))
                detail_window::load_failed(view_load, failure, false);
        });
    detail_window::follow(view_load, load_.data());
}

QString FundAnnouncementWidget::announcement_day(const QString &stamp)
{
    // Only a stamp with a fraction of one to six digits matches; "2024-03-05T09:30:00" has none
    // and is returned whole.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})\\.\\d{1,6}$"));
    const QRegularExpressionMatch match = pattern.match(stamp);
    if (!match.hasMatch())
        return stamp;
    const QString day = match.captured(1);
    // The pattern checks digits, not the calendar: "2024-02-30T09:30:00.0" matches it, but QDate
    // rejects the day, so the stamp is shown unchanged.
    if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid() ||
        !QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss")).isValid())
        return stamp;
    return day;
}

void FundAnnouncementWidget::handle_fund_report_list(
    const QList<services::FundAnnouncement> &announcement_list)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(announcement_list.size());
    // A missing title is shown as "--" and a missing date as an empty cell. The row itself is
    // passed along too, so these substitutes never reach the stored data.
    for (const services::FundAnnouncement &row : announcement_list)
        items.append(
            announcement_item(row, row.title.value_or(QStringLiteral("--")), row.date.value_or(QString())));
    add_announcement_items(tw_announcement, items);
}

QTreeWidgetItem *FundAnnouncementWidget::announcement_item(const services::FundAnnouncement &row,
                                                           const QString &title, const QString &stamp)
{
    // The item is created without a tree; the list it is added to takes ownership.
    auto *item = new QTreeWidgetItem;
    item->setText(0, title);
    item->setData(0, TITLE_ROLE, optional_text(row.title));
    item->setData(0, DATE_ROLE, optional_text(row.date));
    item->setData(0, REPORT_ID_ROLE, optional_text(row.report_id));
    item->setText(1, announcement_day(stamp));
    return item;
}

void FundAnnouncementWidget::add_announcement_items(QTreeWidget *list, const QList<QTreeWidgetItem *> &items)
{
    list->setUpdatesEnabled(false);
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

services::FundAnnouncement FundAnnouncementWidget::announcement_row(const QTreeWidgetItem *item)
{
    // The values are read from column 0, where announcement_item stored them, and in the field
    // order title, date, report id. The item must not be null.
    return {text_of(item->data(0, TITLE_ROLE)), text_of(item->data(0, DATE_ROLE)),
            text_of(item->data(0, REPORT_ID_ROLE))};
}

void FundAnnouncementWidget::on_tw_announcement_item_clicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const services::FundAnnouncement row = announcement_row(item);
    // An announcement received without a report id has no page to open, so a click on it does
    // nothing.
    if (row.report_id)
        SiteLinks::open_announcement_page(fund_code, *row.report_id);
}

QTreeWidget *FundAnnouncementWidget::make_announcement_list(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("公告日期")});
    list->setAlternatingRowColors(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnWidth(0, 500);
    list->setColumnWidth(1, 150);
    return list;
}
