#include "fund_rank/money_fund_rank_widget.h"

#include "common/json_text.h"
#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

const QStringList MoneyFundRankWidget::TABLE_HEADERS{
    QStringLiteral("关注"),           QStringLiteral("序号"),          QStringLiteral("基金代码"),
    QStringLiteral("基金简称"),       QStringLiteral("日期"),          QStringLiteral("排名"),
    QStringLiteral("万份收益"),       QStringLiteral("年化收益率7日"), QStringLiteral("年化收益率14日"),
    QStringLiteral("年化收益率28日"), QStringLiteral("近1月"),         QStringLiteral("近3月"),
    QStringLiteral("近6月"),          QStringLiteral("近1年"),         QStringLiteral("近2年"),
    QStringLiteral("近3年"),          QStringLiteral("近5年"),         QStringLiteral("今年来"),
    QStringLiteral("成立来"),         QStringLiteral("手续费")};

const QList<int> MoneyFundRankWidget::COLUMN_WIDTHS{50, 60, 80, 160, 100, 70, 100, 100, 100, 100,
                                                    60, 60, 60, 60,  60,  60, 60,  60,  60,  60};

namespace {

using json = nlohmann::ordered_json;

const fund_list::FieldMapping field_mapping{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"rank_date", "rank_date"},
    {"earnings_per_ten_thousand_units", "earnings_per_ten_thousand_units"},
    {"annualized_yield_7_days", "annualized_yield_7_days"},
    {"annualized_yield_14_days", "annualized_yield_14_days"},
    {"annualized_yield_28_days", "annualized_yield_28_days"},
    {"past_month", "past_month"},
    {"past_3_month", "past_3_month"},
    {"past_6_month", "past_6_month"},
    {"past_year", "past_year"},
    {"past_2_year", "past_2_year"},
    {"past_3_year", "past_3_year"},
    {"past_5_year", "past_5_year"},
    {"this_year", "this_year"},
    {"since_establishment", "since_establishment"},
    {"service_fee", "service_fee"},
};

} // namespace

MoneyFundRankWidget::MoneyFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(false), field_mapping)
{
    init_ui({}, QStringLiteral("货币型基金排行"), FundPrimaryClassification::MoneyMarketFund, TABLE_HEADERS,
            COLUMN_WIDTHS);
}

net::Endpoint MoneyFundRankWidget::endpoint_for(const QString &only_show_followed, int page,
                                                int page_size) const
{
    return list_endpoint(QStringLiteral("/fund_rank/money_fund_rank_pagination"), QString(),
                         only_show_followed, page, page_size, texts_);
}

QList<json> MoneyFundRankWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

QString MoneyFundRankWidget::rate_text(const json &text, bool is_rate)
{
    if (!fund_list::is_cell_value(text))
        return fund_list::dashes();
    if (!is_rate)
        return text.is_null() ? QString() : json_text(text);
    const QString shown = json_text(text) + u'%';
    return shown == QLatin1String("nan%") || shown == QLatin1String("None%") ? QStringLiteral("--") : shown;
}

void MoneyFundRankWidget::_set_colored_number(QTreeWidgetItem *item, int column, const json &text,
                                              bool is_rate)
{
    item->setText(column, rate_text(text, is_rate));
    item->setForeground(column, fund_list::sign_colour(text));
}

void MoneyFundRankWidget::_set_bold_num(QTreeWidgetItem *item, int column, const json &text, bool is_rate)
{
    fund_list::set_bold(item, column, rate_text(text, is_rate));
}

void MoneyFundRankWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QBrush white(QColor(QStringLiteral("white")));
    const QString total = QString::number(total_fund_count());
    static const char *const yield_fields[] = {"annualized_yield_7_days", "annualized_yield_14_days",
                                               "annualized_yield_28_days"};
    static const char *const rate_fields[] = {"past_month",  "past_3_month", "past_6_month",
                                              "past_year",   "past_2_year",  "past_3_year",
                                              "past_5_year", "this_year",    "since_establishment"};
    QList<QTreeWidgetItem *> items;
    items.reserve(fund_list.size());
    for (qsizetype i = 0; i < fund_list.size(); ++i) {
        const json &record = fund_list.at(i);
        QTreeWidgetItem *item = page.start_row(record, i);
        item->setText(4, fund_list::plain_text(record, "rank_date"));
        item->setText(5, page.number(i) + u'/' + total);
        page.set_bold(item, 6, rate_text(record.at("earnings_per_ten_thousand_units"), false));
        int column = 7;
        for (const char *field : yield_fields)
            page.set_bold(item, column++, rate_text(record.at(field), true));
        for (const char *field : rate_fields) {
            const json &value = record.at(field);
            if (value.is_string() && value.get<std::string>() == "nan") {
                item->setText(column, QStringLiteral("--"));
                item->setForeground(column, white);
            } else {
                _set_colored_number(item, column, value, true);
            }
            ++column;
        }
        item->setText(19, fund_list::plain_text(record, "service_fee"));
        items.append(item);
    }
    append_page(items);
}
