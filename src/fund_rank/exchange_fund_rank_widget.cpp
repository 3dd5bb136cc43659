#include "fund_rank/exchange_fund_rank_widget.h"

#include "common/json_text.h"
#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

const QStringList ExchangeFundRankWidget::TABLE_HEADERS{
    QStringLiteral("关注"),     QStringLiteral("序号"),     QStringLiteral("基金代码"),
    QStringLiteral("基金简称"), QStringLiteral("基金类型"), QStringLiteral("日期"),
    QStringLiteral("排名"),     QStringLiteral("单位净值"), QStringLiteral("累计净值"),
    QStringLiteral("近1周"),    QStringLiteral("近1月"),    QStringLiteral("近3月"),
    QStringLiteral("近6月"),    QStringLiteral("近1年"),    QStringLiteral("近2年"),
    QStringLiteral("近3年"),    QStringLiteral("今年来"),   QStringLiteral("成立来"),
    QStringLiteral("成立日期")};

const QList<int> ExchangeFundRankWidget::COLUMN_WIDTHS{50, 60, 80, 200, 140, 100, 70,  100, 100, 80,
                                                       80, 80, 80, 100, 100, 100, 100, 100, 100};

namespace {

using json = nlohmann::ordered_json;

const fund_list::FieldMapping field_mapping{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"fund_type", "fund_type"},
    {"rank_date", "rank_date"},
    {"unit_net_value", "unit_net_value"},
    {"unit_cumulative_net_value", "unit_cumulative_net_value"},
    {"past_week", "past_week"},
    {"past_month", "past_month"},
    {"past_3_month", "past_3_month"},
    {"past_6_month", "past_6_month"},
    {"past_year", "past_year"},
    {"past_2_year", "past_2_year"},
    {"past_3_year", "past_3_year"},
    {"this_year", "this_year"},
    {"since_establishment", "since_establishment"},
    {"establishment_date", "establishment_date"},
};

} // namespace

ExchangeFundRankWidget::ExchangeFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(true), field_mapping)
{
    init_ui({}, QStringLiteral("场内交易基金排行"), FundPrimaryClassification::ExchangeTradedFund,
            TABLE_HEADERS, COLUMN_WIDTHS);
}

net::Endpoint ExchangeFundRankWidget::endpoint_for(const QString &only_show_followed, int page,
                                                   int page_size) const
{
    return list_endpoint(QStringLiteral("/fund_rank/exchanged_fund_rank_pagination"), QString(),
                         only_show_followed, page, page_size, texts_);
}

QList<json> ExchangeFundRankWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

void ExchangeFundRankWidget::set_period_return(QTreeWidgetItem *item, int column, const json &value)
{
    const bool missing =
        value.is_null() || !fund_list::is_cell_value(value) ||
        (value.is_string() && (value.get<std::string>().empty() || value.get<std::string>() == "nan"));
    if (missing) {
        item->setText(column, QStringLiteral("--"));
        static const QColor white(QStringLiteral("white"));
        item->setForeground(column, white);
        return;
    }
    item->setText(column, json_text(value));
    item->setForeground(column, fund_list::sign_colour(value));
}

void ExchangeFundRankWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QString total = QString::number(total_fund_count());
    static const char *const rate_fields[] = {"past_week",    "past_month", "past_3_month",
                                              "past_6_month", "past_year",  "past_2_year",
                                              "past_3_year",  "this_year",  "since_establishment"};
    QList<QTreeWidgetItem *> items;
    items.reserve(fund_list.size());
    for (qsizetype i = 0; i < fund_list.size(); ++i) {
        const json &record = fund_list.at(i);
        QTreeWidgetItem *item = page.start_row(record, i);
        item->setText(4, fund_list::plain_text(record, "fund_type"));
        item->setText(5, fund_list::plain_text(record, "rank_date"));
        item->setText(6, page.number(i) + u'/' + total);
        page.set_bold(item, 7, fund_list::plain_text(record, "unit_net_value"));
        page.set_bold(item, 8, fund_list::plain_text(record, "unit_cumulative_net_value"));
        int column = 9;
        for (const char *field : rate_fields)
            set_period_return(item, column++, record.at(field));
        item->setText(18, fund_list::plain_text(record, "establishment_date"));
        items.append(item);
    }
    append_page(items);
}
