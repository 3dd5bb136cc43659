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
    static const QStringList TABLE_HEADERS;
    static const QList<int> COLUMN_WIDTHS;

    explicit ExchangeFundRankWidget(PageHost *host, QWidget *parent = nullptr);

    static QList<json> _dict_list_to_data_list(const QList<json> &fund_list);

    // A period return: "--" for "nan", an empty text, no value or one of the wrong kind, else the
    // value's text, without "%"; coloured by the value.
    static void set_period_return(QTreeWidgetItem *item, int column, const json &value);

protected:
    net::Endpoint endpoint_for(const QString &only_show_followed, int page, int page_size) const override;
    void _set_table_data(const QList<json> &fund_list) override;
};
