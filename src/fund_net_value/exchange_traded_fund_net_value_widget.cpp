#include "fund_net_value/exchange_traded_fund_net_value_widget.h"

#include "common/service_client.h"
#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

const QStringList ExchangeTradedFundNetValueWidget::FUND_TYPES{QStringLiteral("场内交易基金"),
                                                               QStringLiteral("ETF")};
const QList<int> ExchangeTradedFundNetValueWidget::COLUMN_WIDTHS{50,  60,  80, 200, 140, 140, 140,
                                                                 140, 140, 80, 80,  80,  120, 80};

namespace {

using json = nlohmann::ordered_json;

const fund_list::FieldMapping field_mapping{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"fund_type", "fund_type"},
    {"last_day_net_value", "last_day_unit_net_value"},
    {"last_day_cumulative_net_value", "last_day_cumulative_net_value"},
    {"last_day_before_net_value", "last_day_before_unit_net_value"},
    {"last_day_before_cumulative_net_value", "last_day_before_cumulative_net_value"},
    {"daily_growth_value", "daily_growth_value"},
    {"daily_growth_rate", "daily_growth_rate"},
    {"market_price", "market_price"},
    {"discount_rate", "discount_rate"},
    {"today_date", "last_day_date"},
    {"yesterday_date", "last_day_before_date"},
    {"fund_rating_cx", "chenxing_securities"},
    {"fund_rating_zs", "zhaoshang_securities"},
};

} // namespace

ExchangeTradedFundNetValueWidget::ExchangeTradedFundNetValueWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, false, field_mapping, &table_headers)
{
    init_dated_ui(FUND_TYPES, QString(), FundPrimaryClassification::ExchangeTradedFund, COLUMN_WIDTHS);
}

QStringList ExchangeTradedFundNetValueWidget::table_headers(const QString &d1, const QString &d2)
{
    return {
        QStringLiteral("关注"),          QStringLiteral("序号"),          QStringLiteral("基金代码"),
        QStringLiteral("基金简称"),      QStringLiteral("基金类型"),      d1 + QStringLiteral("单位净值"),
        d1 + QStringLiteral("累计净值"), d2 + QStringLiteral("单位净值"), d2 + QStringLiteral("累计净值"),
        QStringLiteral("增长值"),        QStringLiteral("增长率"),        QStringLiteral("基金评级(晨星)"),
        QStringLiteral("市价"),          QStringLiteral("折旧率")};
}

net::Endpoint ExchangeTradedFundNetValueWidget::endpoint_for(const QString &only_show_followed, int page,
                                                             int page_size) const
{
    return list_endpoint(QStringLiteral("/fund_net_value/exchanged_fund_net_value_by_type"),
                         selected_fund_type_, only_show_followed, page, page_size, texts_);
}

QList<json> ExchangeTradedFundNetValueWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

void ExchangeTradedFundNetValueWidget::_set_colored_number(QTreeWidgetItem *item, int column,
                                                           const QString &text)
{
    item->setText(column, text);
    const qsizetype percent = text.indexOf(u'%');
    const QString number = text.endsWith(u'%') ? text.left(percent) : text;
    item->setForeground(column, fund_list::sign_colour(number));
}

int ExchangeTradedFundNetValueWidget::_parse_rating(const json &rating_str)
{
    return fund_list::parse_rating(rating_str);
}

void ExchangeTradedFundNetValueWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QBrush rating(fund_list::rating_colour());
    static const char *const bold_fields[] = {"last_day_net_value", "last_day_cumulative_net_value",
                                              "last_day_before_net_value",
                                              "last_day_before_cumulative_net_value"};
    QList<QTreeWidgetItem *> items;
    items.reserve(fund_list.size());
    for (qsizetype i = 0; i < fund_list.size(); ++i) {
        const json &record = fund_list.at(i);
        QTreeWidgetItem *item = page.start_row(record, i);
        item->setText(4, fund_list::plain_text(record, "fund_type"));
        int column = 5;
        for (const char *field : bold_fields)
            page.set_bold(item, column++, fund_net_value::number_text(record, field));
        _set_colored_number(item, 9, fund_net_value::number_text(record, "daily_growth_value"));
        _set_colored_number(item, 10, fund_net_value::number_text(record, "daily_growth_rate"));
        item->setText(11, fund_list::rating_stars().at(_parse_rating(record.at("fund_rating_cx"))));
        item->setForeground(11, rating);
        item->setText(12, fund_net_value::number_text(record, "market_price"));
        item->setText(13, fund_net_value::number_text(record, "discount_rate"));
        items.append(item);
    }
    append_page(items);
}
