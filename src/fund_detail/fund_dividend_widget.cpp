/*
 * Two independent requests fill two lists for one fund: the cash dividends above and the dividend
 * announcements below. Both lists have a loading sign, a request generation and a pointer to the
 * running reply of their own, so one can fail, be retried or be replaced without touching the
 * other. Construction builds the widgets, and query_data() starts both loads. A reply first passes
 * the generation check, then ends its sign, then replaces the rows. A click on an announcement
 * reads the record back from the item to find its page.
 */
#include "fund_dividend_widget.h"

#include "detail_window_parts.h"
#include "fund_announcement_widget.h"
#include "record_columns.h"

#include "components/site_links.h"
#include "components/view_load.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkReply>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace fund_detail {

namespace {

// The columns of the cash dividends: the year of the record date ("--" when it is no date), the
// dates and the amount per share.
const record_columns::Columns<services::FundDividend> &dividend_columns()
{
    using Dividend = services::FundDividend;
    // Built at the first call and shared from then on by set_up(), fill() and resizeEvent(), so
    // headers, cells and the column count cannot drift apart.
    static const record_columns::Columns<Dividend> columns = {
        {QStringLiteral("年份"), 120,
         [](const Dividend &row, int) {
             // "2024-06-18" gives "2024"; an empty text or another form such as "2024/06/18"
             // parses to an invalid date.
             const QDate date = QDate::fromString(row.record_date, QStringLiteral("yyyy-MM-dd"));
             return date.isValid() ? QString::number(date.year()) : QStringLiteral("--");
         }},
        {QStringLiteral("权益登记日"), 200, [](const Dividend &row, int) { return row.record_date; }},
        {QStringLiteral("除息日"), 120, [](const Dividend &row, int) { return row.ex_dividend_date; }},
        {QStringLiteral("每份分红"), 200,
         [](const Dividend &row, int) {
             // The amount stays text and is not rounded: "0.05" reads "每份派现金0.05元", a missing one
             // "每份派现金--元".
             return QStringLiteral("每份派现金") + row.dividend.value_or(QStringLiteral("--")) +
                    QStringLiteral("元");
         }},
        {QStringLiteral("分红发放日"), 200, [](const Dividend &row, int) { return row.payment_date; }},
    };
    return columns;
}

} // namespace

FundDividendWidget::FundDividendWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundDividendWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    auto *dividend_title = new QLabel(QStringLiteral("分红送配详情"), this);
    dividend_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    layout->addWidget(dividend_title, 0, Qt::AlignLeft);

    table = new QTreeWidget(this);
    record_columns::set_up(table, dividend_columns());
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table);

    auto *announcement_title = new QLabel(QStringLiteral("分红送配公告"), this);
    announcement_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    layout->addWidget(announcement_title, 0, Qt::AlignLeft);

    // The list, its items and the reading back of a record come from FundAnnouncementWidget and
    // belong together: the click handler depends on items made by announcement_item().
    tw_announcement = FundAnnouncementWidget::make_announcement_list(this);
    connect(tw_announcement, &QTreeWidget::itemClicked, this,
            &FundDividendWidget::on_tw_announcement_item_clicked);
    layout->addWidget(tw_announcement);
    // Made after the lists they lie over. The callbacks read fund_code when they run, and a retry
    // repeats the request of its own list alone.
    dividends_view_load = detail_window::tab_load(table, [this] { request_query_fund_dividend(fund_code); });
    announcements_view_load = detail_window::tab_load(
        tw_announcement, [this] { request_query_fund_announcement_dividend_em(fund_code); });
}

// May be called again while loads run: the new requests supersede the old ones. The two replies
// may arrive in either order.
void FundDividendWidget::query_data()
{
    request_query_fund_dividend(fund_code);
    request_query_fund_announcement_dividend_em(fund_code);
}

// The dividend and announcement calls tell a failure over their own list.
void FundDividendWidget::request_query_fund_dividend(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = dividend_generation_.supersede(dividends_load_);
    // The generation is taken before the fetch, so both handlers carry the number of this very
    // load.
    detail_window::load_started(dividends_view_load);
    dividends_load_ = services::fetch_fund_dividends(
        code, this,
        [this, generation](const QList<services::FundDividend> &dividends) {
            // A superseded reply must not end the sign or change the rows, since both now belong
            // to the newer load.
            if (!dividend_generation_.is_current(generation))
                return;
            detail_window::load_done(dividends_view_load);
            // An empty list is passed on too and empties the table, unlike an empty announcement
            // answer.
            handle_fund_dividend_list(dividends);
        },
        [this, generation](const services::Failure &failure) {
            // The old rows stay in the table on a failure; the last argument tells whether there
            // are such rows under the message.
            if (dividend_generation_.is_current(generation))
                detail_window::load_failed(dividends_view_load, failure, table->topLevelItemCount() > 0);
        });
    // Has to follow the assignment above, as it takes the reply that was just started.
    detail_window::follow(dividends_view_load, dividends_load_.data());
}

void FundDividendWidget::request_query_fund_announcement_dividend_em(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = announcement_generation_.supersede(announcements_load_);
    detail_window::load_started(announcements_view_load);
    announcements_load_ = services::fetch_fund_announcements(
        services::AnnouncementCategory::Dividend, code, this,
        [this, generation](const QList<services::FundAnnouncement> &announcements) {
            if (!announcement_generation_.is_current(generation))
                return;
            detail_window::load_done(announcements_view_load);
            // An empty answer ends the loading but leaves the announcements already listed in
            // place.
            if (!announcements.isEmpty())
                handle_fund_announcement_dividend_em(announcements);
        },
        [this, generation](const services::Failure &failure) {
            if (announcement_generation_.is_current(generation))
                detail_window::load_failed(announcements_view_load, failure,
                                           tw_announcement->topLevelItemCount() > 0);
        });
    detail_window::follow(announcements_view_load, announcements_load_.data());
}

void FundDividendWidget::handle_fund_dividend_list(const QList<services::FundDividend> &dividend_list)
{
    QList<QTreeWidgetItem *> items;
    // The position passed is the size before the append, so it starts at 0. The items have no
    // parent until addTopLevelItems() hands them to the table.
    for (const services::FundDividend &row : dividend_list)
        items.append(record_columns::fill(new QTreeWidgetItem, dividend_columns(), row, int(items.size())));
    // Painting is held back so that the emptied table does not flash up between clear() and the
    // new rows.
    table->setUpdatesEnabled(false);
    table->clear();
    table->addTopLevelItems(items);
    table->setUpdatesEnabled(true);
}

void FundDividendWidget::handle_fund_announcement_dividend_em(
    const QList<services::FundAnnouncement> &announcement_list)
{
    QList<QTreeWidgetItem *> items;
    // A title or date that is no text reads "--", as on the announcements tab.
    for (const services::FundAnnouncement &row : announcement_list) {
        items.append(FundAnnouncementWidget::announcement_item(row, row.title.value_or(QStringLiteral("--")),
                                                               row.date.value_or(QStringLiteral("--"))));
    }
    // clear() deletes the old items, so a pointer to one must not be kept across a reload.
    tw_announcement->clear();
    FundAnnouncementWidget::add_announcement_items(tw_announcement, items);
}

void FundDividendWidget::on_tw_announcement_item_clicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const services::FundAnnouncement row = FundAnnouncementWidget::announcement_row(item);
    // A record without a report id has no page to open, and the click then does nothing.
    if (row.report_id)
        SiteLinks::open_announcement_page(fund_code, *row.report_id);
}

// Shares the width equally among the columns, replacing the widths from the column table and those
// a user dragged. The division drops the remainder: 1003 pixels over five columns give 200 each
// and leave 3.
void FundDividendWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int count = int(dividend_columns().size());
    const int width = event->size().width() / count;
    for (int column = 0; column < count; ++column)
        table->setColumnWidth(column, width);
}

} // namespace fund_detail
