#include "fund_net_value/open_end_fund_net_value_widget.h"

#include "common/json_text.h"
#include "common/service_client.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_net_value/net_value_texts.h"

#include <QHeaderView>

const QStringList OpenEndFundNetValueWidget::FUND_TYPES{
    QStringLiteral("全部"),   QStringLiteral("股票型"), QStringLiteral("债券型"), QStringLiteral("混合型"),
    QStringLiteral("指数型"), QStringLiteral("QDII"),   QStringLiteral("FOF")};

const QStringList OpenEndFundNetValueWidget::RATING_STARS = fund_list::rating_stars();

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
    {"subscription_status", "purchase_status"},
    {"redemption_status", "redeem_status"},
    {"service_fee", "service_fee"},
    {"today_date", "last_day_date"},
    {"yesterday_date", "last_day_before_date"},
    {"fund_rating_cx", "chenxing_securities"},
    {"fund_rating_zs", "zhaoshang_securities"},
};

} // namespace

OpenEndFundNetValueWidget::OpenEndFundNetValueWidget(PageHost *host, QWidget *parent)
    : NetValueListPage(host, parent, true, field_mapping, &table_headers)
{
    init_dated_ui(FUND_TYPES, QString(), FundPrimaryClassification::OpenEndFund, {});
}

QStringList OpenEndFundNetValueWidget::table_headers(const QString &d1, const QString &d2)
{
    return {
        QStringLiteral("关注"),          QStringLiteral("序号"),          QStringLiteral("基金代码"),
        QStringLiteral("基金简称"),      QStringLiteral("基金类型"),      d1 + QStringLiteral("单位净值"),
        d1 + QStringLiteral("累计净值"), d2 + QStringLiteral("单位净值"), d2 + QStringLiteral("累计净值"),
        QStringLiteral("日增长值"),      QStringLiteral("日增长率"),      QStringLiteral("基金评级(晨星)"),
        QStringLiteral("申购状态"),      QStringLiteral("赎回状态"),      QStringLiteral("手续费")};
}

net::Endpoint OpenEndFundNetValueWidget::endpoint_for(const QString &only_show_followed, int page,
                                                      int page_size) const
{
    if (selected_fund_type_ == FUND_TYPES.first())
        return list_endpoint(QStringLiteral("/fund_net_value/open_fund_net_value_pagination"), QString(),
                             only_show_followed, page, page_size, texts_);
    return list_endpoint(QStringLiteral("/fund_net_value/open_fund_net_value_by_type"), selected_fund_type_,
                         only_show_followed, page, page_size, texts_);
}

QList<json> OpenEndFundNetValueWidget::_dict_list_to_data_list(const QList<json> &fund_list)
{
    return fund_list::map_rows(fund_list, field_mapping);
}

void OpenEndFundNetValueWidget::_handle_table_header(const QList<json> &fund_list)
{
    if (date_headers(fund_list))
        fund_table->header()->setStretchLastSection(false);
}

QString OpenEndFundNetValueWidget::_format_value(const json &value)
{
    if (value.is_null() || !fund_list::is_cell_value(value) ||
        (value.is_number() && value.get<double>() == 0) ||
        (value.is_string() && value.get<std::string>().empty()))
        return QStringLiteral("--");
    return json_text(value);
}

void OpenEndFundNetValueWidget::_set_colored_number(QTreeWidgetItem *item, int column, const QString &text,
                                                    bool is_rate)
{
    QString number = text;
    // A rate that already carries its "%" does not get a second one.
    if (is_rate && number.endsWith(u'%'))
        number.chop(1);
    item->setText(column, is_rate ? number + u'%' : text);
    item->setForeground(column, fund_list::sign_colour(number));
}

int OpenEndFundNetValueWidget::_parse_rating(const json &rating_str)
{
    return fund_list::parse_rating(rating_str);
}

void OpenEndFundNetValueWidget::_set_table_data(const QList<json> &fund_list)
{
    const fund_list::PageRows page = page_rows();
    const QBrush blue(QColor(QStringLiteral("blue")));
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
            page.set_bold(item, column++, _format_value(record.at(field)));
        _set_colored_number(item, 9, _format_value(record.at("daily_growth_value")));
        _set_colored_number(item, 10, _format_value(record.at("daily_growth_rate")), true);
        item->setText(11, RATING_STARS.at(_parse_rating(record.at("fund_rating_cx"))));
        item->setForeground(11, rating);
        item->setText(12, fund_list::plain_text(record, "subscription_status"));
        item->setText(13, fund_list::plain_text(record, "redemption_status"));
        item->setText(14, fund_list::plain_text(record, "service_fee"));
        item->setForeground(14, blue);
        items.append(item);
    }
    append_page(items);
}
