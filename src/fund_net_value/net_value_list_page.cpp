/*
 * Dates the headers twice: with the last two weekdays when the page is built, then with the dates
 * of a reply's first record.
 */
#include "fund_net_value/net_value_list_page.h"

#include "components/delegated_table.h"
#include "fund_net_value/net_value_texts.h"

NetValueListPage::NetValueListPage(PageHost *host, QWidget *parent, bool error_box,
                                   const fund_list::Columns &columns)
    : PagedFundListPage(host, parent, 0, fund_net_value::net_value_texts(error_box), columns)
{
}

void NetValueListPage::init_dated_ui(const QStringList &fund_types, const QString &title,
                                     FundPrimaryClassification kind)
{
    const auto [d1, d2] = fund_net_value::last_two_workdays();
    // Needs columns_, which the base constructor has been given by the time a derived constructor
    // calls this.
    init_ui(fund_types, title, kind, fund_list::headers(columns_, d1, d2));
}

void NetValueListPage::_handle_table_header(const Records &fund_list)
{
    date_headers(fund_list);
}

bool NetValueListPage::date_headers(const Records &fund_list)
{
    QPair<QString, QString> dates;
    // The emptiness test comes first because first() requires a non-empty list.
    if (fund_list.isEmpty() || !fund_net_value::record_dates(fund_list.first(), &dates))
        return false;
    fund_table->setHeaderLabels(fund_list::headers(columns_, dates.first, dates.second));
    return true;
}
