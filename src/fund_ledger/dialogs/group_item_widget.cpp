#include "fund_ledger/dialogs/group_item_widget.h"

#include "common/json_read.h"
#include "fund_ledger/dialogs/group_records.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const nlohmann::ordered_json &holdings_of(const nlohmann::ordered_json &group)
{
    static const nlohmann::ordered_json none;
    if (!group.is_object())
        return none;
    auto it = group.find("holdings");
    return it == group.end() ? none : *it;
}
} // namespace

GroupItemWidget::GroupItemWidget(const nlohmann::ordered_json &group_data_, QWidget *parent)
    : QWidget(parent), group_data(group_data_)
{
    if (group_data.is_object() && group_data.contains("id"))
        if (const std::optional<long long> id = json_read::whole(group_data["id"]))
            group_id = *id;
    init_ui();
}

std::unique_ptr<GroupItemWidget> GroupItemWidget::create(const nlohmann::ordered_json &group_data,
                                                         QString *error)
{
    if (!group_data.is_object()) {
        if (error)
            *error = QStringLiteral("分组数据格式错误");
        return nullptr;
    }
    if (!group_records::sum_holdings(holdings_of(group_data), error))
        return nullptr;
    return std::make_unique<GroupItemWidget>(group_data);
}

void GroupItemWidget::init_ui()
{
    const nlohmann::ordered_json &holdings = holdings_of(group_data);
    const group_records::Sums sums =
        group_records::sum_holdings(holdings, nullptr).value_or(group_records::Sums{});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    name_label = new QLabel(group_records::text_of(group_data, "group_name"));
    name_label->setTextFormat(Qt::PlainText);
    name_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    layout->addWidget(name_label);

    QString date = QStringLiteral("--");
    if (holdings.is_array() && !holdings.empty())
        date = group_records::text_of(holdings.front(), "last_day_date");
    date_label = new QLabel(QStringLiteral("更新日期: ") + date);
    date_label->setTextFormat(Qt::PlainText);
    date_label->setStyleSheet(QStringLiteral("color: #aaaaaa; font-size: 10px;"));
    layout->addWidget(date_label);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *figures = new QHBoxLayout;
    asset_label = new QLabel(QStringLiteral("资产汇总: ") + group_records::money(sums.market_value));
    asset_label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    yesterday_label = new QLabel(QStringLiteral("昨日收益: ") + group_records::money(sums.yesterday_profit));
    yesterday_label->setStyleSheet(group_records::profit_style(sums.yesterday_profit, 12));
    profit_label = new QLabel(QStringLiteral("累计收益: ") + group_records::money(sums.total_profit));
    profit_label->setStyleSheet(group_records::profit_style(sums.total_profit, 12));
    figures->addWidget(asset_label);
    figures->addStretch();
    figures->addWidget(yesterday_label);
    figures->addStretch();
    figures->addWidget(profit_label);
    layout->addLayout(figures);
}
