/*
 * Builds one row of the group list from a copy of the group taken at construction. init_ui sums
 * the holdings once and writes the results into labels; nothing here updates them later, so
 * changed data needs a new widget. Amounts and profit colours come from group_records, as in the
 * detail dialog, so both show them alike.
 */
#include "fund_ledger/dialogs/group_item_widget.h"

#include "fund_ledger/dialogs/group_records.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

GroupItemWidget::GroupItemWidget(const services::HoldingGroup &group_data_, QWidget *parent)
    : QWidget(parent), group_data(group_data_), group_id(group_data_.id)
{
    init_ui();
}

void GroupItemWidget::init_ui()
{
    const QList<services::GroupHolding> &holdings = group_data.holdings;
    const group_records::Sums sums = group_records::sum_holdings(holdings);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    // A missing name leaves the label empty, unlike the detail dialog, which falls back to its
    // title.
    name_label = new QLabel(group_data.group_name.value_or(QString()));
    name_label->setTextFormat(Qt::PlainText);
    name_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    layout->addWidget(name_label);

    QString date = QStringLiteral("--");
    // The first holding's date stands for the whole group, without comparing the others. The check
    // is needed because front() on an empty list is undefined; such a group keeps "--".
    if (!holdings.isEmpty())
        date = holdings.front().last_day_date;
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
