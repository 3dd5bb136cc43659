#pragma once

#include "components/paged_fund_list_page.h"

class QTreeWidgetItem;

// The page "货币型基金排行": the service's ranking of money-market funds, optionally only the followed
// funds, loaded page by page as the table is scrolled.
class MoneyFundRankWidget : public PagedFundListPage
{
    Q_OBJECT

public:
    static const fund_list::Columns COLUMNS;
    static const QStringList TABLE_HEADERS;
    static const QList<int> COLUMN_WIDTHS;

    explicit MoneyFundRankWidget(PageHost *host, QWidget *parent = nullptr);

    // The value's display text, with "%" when `is_rate` ("--" for nan/None then); "--" for a value of
    // the wrong kind.
    static QString rate_text(const services::ListValue &text, bool is_rate);
    static void _set_colored_number(QTreeWidgetItem *item, int column, const services::ListValue &text,
                                    bool is_rate = false);
    static void _set_bold_num(QTreeWidgetItem *item, int column, const services::ListValue &text,
                              bool is_rate = false);

protected:
    ListCall list_call() const override;
};
