#pragma once

#include "components/fund_list_cells.h"
#include "components/paged_fund_list_page.h"

// The frame of the net-value list pages: headers dated with the two latest days, the last two
// weekdays until a reply names them with its first record's dates.
class NetValueListPage : public PagedFundListPage
{
    Q_OBJECT

protected:
    // `error_box`: failures in MsgBox::error_box, else in a critical box titled "异常". `columns`
    // (which outlive the page) are the table's columns, some headed by a date.
    NetValueListPage(PageHost *host, QWidget *parent, bool error_box, const fund_list::Columns &columns);

    // PagedFundListPage::init_ui with the headers dated with the last two weekdays.
    void init_dated_ui(const QStringList &fund_types, const QString &title, FundPrimaryClassification kind);

    // Dates the headers after the first record (when it has both dates).
    void _handle_table_header(const Records &fund_list) override;
    // Whether the headers were dated after the first record.
    bool date_headers(const Records &fund_list);
};
