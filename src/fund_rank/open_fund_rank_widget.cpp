#include "fund_rank/open_fund_rank_widget.h"

#include "common/json_text.h"
#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_rank/rank_texts.h"

const QStringList OpenFundRankWidget::FUND_TYPES{
    QStringLiteral("全部"),   QStringLiteral("股票型"), QStringLiteral("债券型"), QStringLiteral("混合型"),
    QStringLiteral("指数型"), QStringLiteral("QDII"),   QStringLiteral("FOF")};

const QStringList OpenFundRankWidget::TABLE_HEADERS{
    QStringLiteral("关注"),     QStringLiteral("序号"),     QStringLiteral("基金代码"),
    QStringLiteral("基金简称"), QStringLiteral("基金类型"), QStringLiteral("日期"),
    QStringLiteral("排名"),     QStringLiteral("单位净值"), QStringLiteral("累计净值"),
    QStringLiteral("日增长率"), QStringLiteral("近1周"),    QStringLiteral("近1月"),
    QStringLiteral("近3月"),    QStringLiteral("近6月"),    QStringLiteral("近1年"),
    QStringLiteral("近2年"),    QStringLiteral("近3年"),    QStringLiteral("今年来"),
    QStringLiteral("成立来"),   QStringLiteral("自定义"),   QStringLiteral("手续费")};

const QList<int> OpenFundRankWidget::COLUMN_WIDTHS{50, 60, 80, 200, 120, 100, 70, 80, 80, 80, 60,
                                                   60, 60, 60, 60,  60,  60,  60, 60, 60, 60};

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
    {"daily_growth_rate", "daily_growth_rate"},
    {"past_week", "past_week"},
    {"past_month", "past_month"},
    {"past_3_month", "past_3_month"},
    {"past_6_month", "past_6_month"},
    {"past_year", "past_year"},
    {"past_2_year", "past_2_year"},
    {"past_3_year", "past_3_year"},
    {"this_year", "this_year"},
    {"since_establishment", "since_establishment"},
    {"custom", "custom"},
    {"service_fee", "service_fee"},
};

// Text or "--" for absent, empty, a value of the wrong kind and (with `none_too`) the text "None".
QString or_dashes(const json &value, bool none_too)
{
    if (value.is_null() || !fund_list::is_cell_value(value))
        return QStringLiteral("--");
    const QString text = json_text(value);
    if (text.isEmpty() || (none_too && text == QLatin1String("None")))
        return QStringLiteral("--");
    return text;
}

} // namespace

OpenFundRankWidget::OpenFundRankWidget(PageHost *host, QWidget *parent)
    : PagedFundListPage(host, parent, 20, fund_rank::rank_texts(false), field_mapping)
{
    init_ui(FUND_TYPES, QString(), FundPrimaryClassification::OpenEndFund, TABLE_HEADERS, COLUMN_WIDTHS);
}

net::Endpoint OpenFundRankWidget::endpoint_for(const QString &only_show_followed, int page,
                                               int page_size) const
{
    if (selected_fund_type_ == FUND_TYPES.first())
        return list_endpoint(QStringLiteral("/fund_rank/open_fund_rank_pagination"), QString(),
                             only_show_followed, page, page_size, texts_);
    return list_endpoint(QStringLiteral("/fund_rank/open_fund_rank_by_type"), selected_fund_type_,
                         only_show_followed, page, page_size, texts_);
}

QList<json> OpenFundRankWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

void OpenFundRankWidget::_set_colored_number(QTreeWidgetItem *item, int column, const json &text,
                                             bool is_rate)
{
    QString shown = json_text(text);
    if (is_rate)
        shown += u'%';
    if (shown == QLatin1String("nan%") || shown == QLatin1String("None%") || !fund_list::is_cell_value(text))
        shown = QStringLiteral("--");
    item->setText(column, shown);
    item->setForeground(column, fund_list::sign_colour(text));
}

void OpenFundRankWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QString total = QString::number(total_fund_count());
    static const char *const rate_fields[] = {
        "daily_growth_rate", "past_week",   "past_month", "past_3_month",        "past_6_month", "past_year",
        "past_2_year",       "past_3_year", "this_year",  "since_establishment", "custom"};
    QList<QTreeWidgetItem *> items;
    items.reserve(fund_list.size());
    for (qsizetype i = 0; i < fund_list.size(); ++i) {
        const json &record = fund_list.at(i);
        QTreeWidgetItem *item = page.start_row(record, i);
        item->setText(4, fund_list::plain_text(record, "fund_type"));
        item->setText(5, or_dashes(record.at("rank_date"), false));
        item->setText(6, page.number(i) + u'/' + total);
        page.set_bold(item, 7, or_dashes(record.at("unit_net_value"), true));
        page.set_bold(item, 8, or_dashes(record.at("unit_cumulative_net_value"), true));
        int column = 9;
        for (const char *field : rate_fields)
            _set_colored_number(item, column++, record.at(field), true);
        const json &fee = record.at("service_fee");
        item->setText(20, fee.is_string() && fee.get<std::string>() == "nan"
                              ? QStringLiteral("--")
                              : fund_list::plain_text(record, "service_fee"));
        items.append(item);
    }
    append_page(items);
}
