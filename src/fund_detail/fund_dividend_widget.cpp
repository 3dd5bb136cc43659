#include "fund_dividend_widget.h"

#include "fund_announcement_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/site_links.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fund_detail {

namespace {

using json = nlohmann::ordered_json;

// The dividend and announcement calls show nothing on failure.
net::ReplyCheck silent_check()
{
    return net::ReplyCheck::api(QString());
}

QString text_or_none(const json &row, const char *key)
{
    return json_text(row, key);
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
    table->setHeaderLabels({QStringLiteral("年份"), QStringLiteral("权益登记日"), QStringLiteral("除息日"),
                            QStringLiteral("每份分红"), QStringLiteral("分红发放日")});
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {120, 200, 120, 200, 200};
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, widths[column]);
    layout->addWidget(table);

    auto *announcement_title = new QLabel(QStringLiteral("分红送配公告"), this);
    announcement_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    layout->addWidget(announcement_title, 0, Qt::AlignLeft);

    tw_announcement = FundAnnouncementWidget::make_announcement_list(this);
    connect(tw_announcement, &QTreeWidget::itemClicked, this,
            &FundDividendWidget::on_tw_announcement_item_clicked);
    layout->addWidget(tw_announcement);
}

void FundDividendWidget::query_data()
{
    request_query_fund_dividend(fund_code);
    request_query_fund_announcement_dividend_em(fund_code);
}

void FundDividendWidget::request_query_fund_dividend(const QString &code)
{
    const int generation = dividend_generation_.next();
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_dividend_by_fund_code"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), silent_check()),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (dividend_generation_.is_current(generation) && result.payload.is_array())
                handle_fund_dividend_list(result.payload);
        },
        [](const net::ReplyResult &) {});
}

void FundDividendWidget::request_query_fund_announcement_dividend_em(const QString &code)
{
    const int generation = announcement_generation_.next();
    net::ReplyCheck check = silent_check();
    check.payload_optional = true;
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_announcement_dividend_em"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), check),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!announcement_generation_.is_current(generation) || !result.payload.is_array() ||
                result.payload.empty())
                return;
            json sorted = result.payload;
            std::stable_sort(sorted.begin(), sorted.end(), [](const json &a, const json &b) {
                return json_read::text(a, "公告日期").value_or(QString()) >
                       json_read::text(b, "公告日期").value_or(QString());
            });
            handle_fund_announcement_dividend_em(sorted);
        },
        [](const net::ReplyResult &) {});
}

void FundDividendWidget::handle_fund_dividend_list(const json &dividend_list)
{
    QList<QTreeWidgetItem *> items;
    for (const json &row : dividend_list) {
        auto *item = new QTreeWidgetItem;
        const QString record_date = text_or_none(row, "record_date");
        const QDate date = QDate::fromString(record_date, QStringLiteral("yyyy-MM-dd"));
        item->setText(0, date.isValid() ? QString::number(date.year()) : QStringLiteral("--"));
        item->setText(1, record_date);
        item->setText(2, text_or_none(row, "ex_dividend_date"));
        const auto dividend = json_read::number(row, "dividend");
        const json *raw = json_read::member(row, "dividend");
        const QString amount = dividend && raw && raw->is_number() ? json_text(*raw)
                               : dividend                          ? float_text(*dividend)
                                                                   : QStringLiteral("--");
        item->setText(3, QStringLiteral("每份派现金") + amount + QStringLiteral("元"));
        item->setText(4, text_or_none(row, "dividend_payment_date"));
        items.append(item);
    }
    table->setUpdatesEnabled(false);
    table->clear();
    table->addTopLevelItems(items);
    table->setUpdatesEnabled(true);
}

void FundDividendWidget::handle_fund_announcement_dividend_em(const json &announcement_list)
{
    QList<QTreeWidgetItem *> items;
    for (const json &row : announcement_list) {
        items.append(FundAnnouncementWidget::announcement_item(row, text_or_none(row, "公告标题"),
                                                               text_or_none(row, "公告日期")));
    }
    tw_announcement->clear();
    FundAnnouncementWidget::add_announcement_items(tw_announcement, items);
}

void FundDividendWidget::on_tw_announcement_item_clicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const json row = FundAnnouncementWidget::announcement_row(item);
    const auto report_id = json_read::text(row, "报告ID");
    if (report_id)
        SiteLinks::open_announcement_page(fund_code, *report_id);
}

void FundDividendWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width() / 5;
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, width);
}

} // namespace fund_detail
