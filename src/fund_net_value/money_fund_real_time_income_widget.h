#pragma once

#include "fund_net_value/net_value_list_page.h"

// The page "货币型基金收益": the latest two earnings of the money-market funds, optionally only the
// followed funds, loaded page by page as the table is scrolled to its end.
class MoneyFundRealTimeIncomeWidget : public NetValueListPage
{
    Q_OBJECT

public:
    static const QList<int> COLUMN_WIDTHS;

    explicit MoneyFundRealTimeIncomeWidget(PageHost *host, QWidget *parent = nullptr);

    // The 16 header texts with the dates of the newer (d1) and older (d2) earnings.
    static QStringList table_headers(const QString &d1, const QString &d2);

    static QList<json> _dict_list_to_data_list(const QList<json> &fund_list);

protected:
    net::Endpoint endpoint_for(const QString &only_show_followed, int page, int page_size) const override;
    void _set_table_data(const QList<json> &fund_list) override;
};
