#pragma once

#include "fund_net_value/net_value_list_page.h"

class QTreeWidgetItem;

// The page "场内交易基金净值": the latest two net values of the exchange-traded funds (all of them or
// the ETFs), optionally only the followed funds, loaded page by page as the table is scrolled to its end.
class ExchangeTradedFundNetValueWidget : public NetValueListPage
{
    Q_OBJECT

public:
    static const QStringList FUND_TYPES;
    static const fund_list::Columns COLUMNS;
    static const QList<int> COLUMN_WIDTHS;

    explicit ExchangeTradedFundNetValueWidget(PageHost *host, QWidget *parent = nullptr);

    // The 14 header texts with the dates of the newer (d1) and older (d2) net values.
    static QStringList table_headers(const QString &d1, const QString &d2);

    // The text unchanged, coloured by its number (a trailing "%" left out): green below zero, red
    // otherwise, white when it is no number.
    static void _set_colored_number(QTreeWidgetItem *item, int column, const QString &text);
    static int _parse_rating(const services::ListValue &rating_str);

protected:
    ListCall list_call() const override;
};
