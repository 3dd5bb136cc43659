#pragma once

#include "fund_net_value/net_value_list_page.h"

class QTreeWidgetItem;

// The page "开放式基金净值": the latest two net values of the open-end funds, all types or one type,
// optionally only the followed funds, loaded page by page as the table is scrolled to its end.
class OpenEndFundNetValueWidget : public NetValueListPage
{
    Q_OBJECT

public:
    static const QStringList FUND_TYPES;
    static const QStringList RATING_STARS;
    static const fund_list::Columns COLUMNS;

    explicit OpenEndFundNetValueWidget(PageHost *host, QWidget *parent = nullptr);

    // The 15 header texts with the dates of the newer (d1) and older (d2) net values.
    static QStringList table_headers(const QString &d1, const QString &d2);

    // "--" for an absent value, zero, an empty text or a value of the wrong kind (an object, a list,
    // true/false); otherwise the value's display text.
    static QString _format_value(const services::ListValue &value);
    // `text` (with "%" when `is_rate`), red for a rise and green for a fall, white when no number.
    static void _set_colored_number(QTreeWidgetItem *item, int column, const QString &text,
                                    bool is_rate = false);
    static int _parse_rating(const services::ListValue &rating_str);

protected:
    ListCall list_call() const override;
    // Dated headers and the last column no longer stretched.
    void _handle_table_header(const Records &fund_list) override;
};
