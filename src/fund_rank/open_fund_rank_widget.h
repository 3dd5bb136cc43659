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
    static const QStringList TABLE_HEADERS;
    static const QList<int> COLUMN_WIDTHS;

    explicit OpenFundRankWidget(PageHost *host, QWidget *parent = nullptr);

    // The records of the service rows (OpenFundRank fields, values as received).
    static QList<json> _dict_list_to_data_list(const QList<json> &fund_list);

    // Rate cell: the value's display text with "%" (is_rate), "--" for nan/None and for a value of the
    // wrong kind; coloured by the value.
    static void _set_colored_number(QTreeWidgetItem *item, int column, const json &text,
                                    bool is_rate = false);

protected:
    net::Endpoint endpoint_for(const QString &only_show_followed, int page, int page_size) const override;
    void _set_table_data(const QList<json> &fund_list) override;
};
