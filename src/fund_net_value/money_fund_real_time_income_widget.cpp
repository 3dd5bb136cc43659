#include "fund_net_value/money_fund_real_time_income_widget.h"

#include "common/service_client.h"
#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

const QList<int> MoneyFundRealTimeIncomeWidget::COLUMN_WIDTHS{50,  60,  80, 200, 140, 140, 140, 140,
                                                              140, 140, 80, 120, 90,  70,  70,  70};

namespace {

using json = nlohmann::ordered_json;

const fund_list::FieldMapping field_mapping{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"last_day_earnings_per_ten_thousand_units", "last_day_earnings_per_ten_thousand_units"},
    {"last_day_seven_day_annualized_yield", "last_day_seven_day_annualized_yield"},
    {"last_day_net_asset_value", "last_day_net_asset_value"},
    {"last_day_before_earnings_per_ten_thousand_units", "last_day_before_earnings_per_ten_thousand_units"},
    {"last_day_before_seven_day_annualized_yield", "last_day_before_seven_day_annualized_yield"},
    {"last_day_before_net_asset_value", "last_day_before_net_asset_value"},
    {"daily_increase", "daily_increase"},
    {"fund_rating_cx", "chenxing_securities"},
    {"fund_rating_jajx", "jianjinxing_securities"},
    {"fund_manager", "fund_manager"},
    {"establishment_date", "establishment_date"},
    {"buy_all", "buy_all"},
    {"service_fee", "service_fee"},
    {"today_date", "last_day_date"},
    {"yesterday_date", "last_day_before_date"},
};

} // namespace

MoneyFundRealTimeIncomeWidget::MoneyFundRealTimeIncomeWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, false, field_mapping, &table_headers)
{
    init_dated_ui({}, QStringLiteral("货币基金收益"), FundPrimaryClassification::MoneyMarketFund,
                  COLUMN_WIDTHS);
}

QStringList MoneyFundRealTimeIncomeWidget::table_headers(const QString &d1, const QString &d2)
{
    return {QStringLiteral("关注"),           QStringLiteral("序号"),
            QStringLiteral("基金代码"),       QStringLiteral("基金简称"),
            d1 + QStringLiteral("-万份收益"), d1 + QStringLiteral("-7日年化%"),
            d1 + QStringLiteral("-单位净值"), d2 + QStringLiteral("-万份收益"),
            d2 + QStringLiteral("-7日年化%"), d2 + QStringLiteral("-单位净值"),
            QStringLiteral("日涨幅"),         QStringLiteral("基金评级(济安金信)"),
            QStringLiteral("成立日期"),       QStringLiteral("基金经理"),
            QStringLiteral("手续费"),         QStringLiteral("可购全部")};
}

net::Endpoint MoneyFundRealTimeIncomeWidget::endpoint_for(const QString &only_show_followed, int page,
                                                          int page_size) const
{
    return list_endpoint(QStringLiteral("/fund_net_value/money_fund_real_time_earnings_pagination"),
                         QString(), only_show_followed, page, page_size, texts_);
}

QList<json> MoneyFundRealTimeIncomeWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

void MoneyFundRealTimeIncomeWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QBrush rating(fund_list::rating_colour());
    static const char *const bold_fields[] = {"last_day_earnings_per_ten_thousand_units",
                                              "last_day_seven_day_annualized_yield",
                                              "last_day_net_asset_value",
                                              "last_day_before_earnings_per_ten_thousand_units",
                                              "last_day_before_seven_day_annualized_yield",
                                              "last_day_before_net_asset_value"};
    QList<QTreeWidgetItem *> items;
    items.reserve(fund_list.size());
    for (qsizetype i = 0; i < fund_list.size(); ++i) {
        const json &record = fund_list.at(i);
        QTreeWidgetItem *item = page.start_row(record, i);
        int column = 4;
        for (const char *field : bold_fields)
            page.set_bold(item, column++, fund_net_value::number_text(record, field));
        item->setText(10, fund_net_value::number_text(record, "daily_increase"));
        item->setText(11,
                      fund_list::rating_stars().at(fund_list::parse_rating(record.at("fund_rating_jajx"))));
        item->setForeground(11, rating);
        item->setText(12, fund_list::plain_text(record, "establishment_date"));
        item->setText(13, fund_list::plain_text(record, "fund_manager"));
        item->setText(14, fund_list::plain_text(record, "service_fee"));
        item->setText(15, fund_list::plain_text(record, "buy_all"));
        items.append(item);
    }
    append_page(items);
}
