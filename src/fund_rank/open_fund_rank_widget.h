#pragma once

#include "components/paged_fund_list_page.h"

class QTreeWidgetItem;

// The page "开放式基金排行": the service's ranking of open-end funds, all types or one type, optionally
// only the followed funds, loaded page by page as the table is scrolled.
class OpenFundRankWidget : public PagedFundListPage
{
    Q_OBJECT

public:
    static const QStringList FUND_TYPES;
    static const fund_list::Columns COLUMNS;
    static const QStringList TABLE_HEADERS;
    static const QList<int> COLUMN_WIDTHS;

    explicit OpenFundRankWidget(PageHost *host, QWidget *parent = nullptr);

    // Rate cell: the value's display text with "%" (is_rate), "--" for nan/None and for a value of the
    // wrong kind; coloured by the value. A new row of `page` has its cell's width noted.
    static void _set_colored_number(QTreeWidgetItem *item, int column, const services::ListValue &text,
                                    bool is_rate = false, const fund_list::PageRows *page = nullptr);

protected:
    ListCall list_call() const override;
};
