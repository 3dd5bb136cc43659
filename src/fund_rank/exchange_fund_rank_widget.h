#pragma once

#include "components/paged_fund_list_page.h"

class QTreeWidgetItem;

// The page "场内交易基金排行": the service's ranking of exchange-traded funds, optionally only the
// followed funds, loaded page by page as the table is scrolled. Failures show in error boxes.
class ExchangeFundRankWidget : public PagedFundListPage
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_PAGE_SIZE = 100;
    static const fund_list::Columns COLUMNS;
    static const QStringList TABLE_HEADERS;
    static const QList<int> COLUMN_WIDTHS;

    explicit ExchangeFundRankWidget(PageHost *host, QWidget *parent = nullptr);

    // A period return: "--" for "nan", an empty text, no value or one of the wrong kind, else the
    // value's text, without "%"; coloured by the value.
    static void set_period_return(QTreeWidgetItem *item, int column, const services::ListValue &value);

protected:
    ListCall list_call() const override;
};
