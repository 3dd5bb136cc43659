#pragma once

#include "fund_net_value/net_value_list_page.h"

// The page "货币型基金收益": the latest two earnings of the money-market funds, optionally only the
// followed funds, loaded page by page as the table is scrolled to its end.
class MoneyFundRealTimeIncomeWidget : public NetValueListPage
{
    Q_OBJECT

public:
    static const fund_list::Columns COLUMNS;
    static const QList<int> COLUMN_WIDTHS;

    explicit MoneyFundRealTimeIncomeWidget(PageHost *host, QWidget *parent = nullptr);

    // The 16 header texts with the dates of the newer (d1) and older (d2) earnings.
    static QStringList table_headers(const QString &d1, const QString &d2);

protected:
    ListCall list_call() const override;
};
