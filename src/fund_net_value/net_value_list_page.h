#pragma once

#include "components/fund_list_cells.h"
#include "components/paged_fund_list_page.h"

// The frame of the net-value list pages: headers dated with the two latest days, the last two
// weekdays until a reply names them with its first record's dates.
class NetValueListPage : public PagedFundListPage
{
    Q_OBJECT

protected:
    // The header texts with the dates of the newer (d1) and older (d2) values.
    using Headers = QStringList (*)(const QString &d1, const QString &d2);

    // `error_box`: failures in MsgBox::error_box, else in a critical box titled "异常".
    NetValueListPage(PageHost *host, QWidget *parent, bool error_box, const fund_list::FieldMapping &mapping,
                     Headers headers);

    // PagedFundListPage::init_ui with the headers dated with the last two weekdays.
    void init_dated_ui(const QStringList &fund_types, const QString &title, FundPrimaryClassification kind,
                       const QList<int> &widths);

    // Dates the headers after the first record (when it has both dates).
    void _handle_table_header(const QList<json> &fund_list) override;
    // Whether the headers were dated after the first record.
    bool date_headers(const QList<json> &fund_list);

private:
    Headers headers_;
};
