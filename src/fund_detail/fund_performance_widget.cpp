#include "fund_performance_widget.h"

#include "detail_window_parts.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;

const QString kinds[] = {QStringLiteral("年度业绩"), QStringLiteral("阶段业绩")};

} // namespace

FundPerformanceWidget::FundPerformanceWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundPerformanceWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto create_tab_button = [this](const QString &text, int index) {
        return detail_window::category_button(text, this, [this, index] { on_tool_button_clicked(index); });
    };
    btn_year = create_tab_button(kinds[0], 0);
    btn_period = create_tab_button(kinds[1], 1);
    btn_year->setChecked(true);
    buttons->addWidget(btn_year);
    buttons->addWidget(btn_period);
    buttons->addStretch();
    layout->addLayout(buttons);

    label_title = new QLabel(kinds[0], this);
    label_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    layout->addWidget(label_title, 0, Qt::AlignLeft);

    table_performance = new QTreeWidget(this);
    table_performance->setHeaderLabels({QStringLiteral("周期"), QStringLiteral("本产品区间收益"),
                                        QStringLiteral("本产品最大回撒"),
                                        QStringLiteral("周期收益同类排名")});
    table_performance->setAlternatingRowColors(true);
    table_performance->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < 4; ++column)
        table_performance->setColumnWidth(column, 120);
    layout->addWidget(table_performance);
}

void FundPerformanceWidget::query_data()
{
    const int generation = generation_.next();
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.payload_optional = true;
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_individual_achievement_xq"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), check),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            performance_list = result.payload;
            show_selected_kind();
        },
        [](const net::ReplyResult &) {});
}

void FundPerformanceWidget::on_tool_button_clicked(int index)
{
    selected_kind_ = index;
    label_title->setText(kinds[index]);
    show_selected_kind();
}

void FundPerformanceWidget::show_selected_kind()
{
    table_performance->clear();
    if (!performance_list.is_array() || performance_list.empty())
        return;
    json rows = json::array();
    for (const json &row : performance_list) {
        if (json_read::text(row, "业绩类型") == kinds[selected_kind_])
            rows.push_back(row);
    }
    handle_fund_report_list(rows);
}

QString FundPerformanceWidget::percent_text(const json &row, const char *key)
{
    const std::optional<double> value = json_read::number(row, key);
    if (!value || *value == 0)
        return QStringLiteral("--");
    return QString::number(*value, 'f', 2) + QStringLiteral("%");
}

void FundPerformanceWidget::handle_fund_report_list(const json &rows)
{
    QList<QTreeWidgetItem *> items;
    for (const json &row : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, json_read::text(row, "周期").value_or(json_text(row, "周期")));
        item->setData(0, Qt::UserRole, QString::fromStdString(row.dump()));
        item->setText(1, percent_text(row, "本产品区间收益"));
        const std::optional<double> income = json_read::number(row, "本产品区间收益");
        if (income && *income > 0)
            item->setForeground(1, QColor(QStringLiteral("red")));
        else if (income && *income < 0)
            item->setForeground(1, QColor(QStringLiteral("green")));
        item->setText(2, percent_text(row, "本产品最大回撒"));
        const json *rank = json_read::member(row, "周期收益同类排名");
        const bool no_rank = !rank || (rank->is_string() && rank->get_ref<const std::string &>().empty()) ||
                             (rank->is_number() && rank->get<double>() == 0);
        item->setText(3, no_rank ? QStringLiteral("--") : json_text(*rank));
        items.append(item);
    }
    table_performance->setUpdatesEnabled(false);
    table_performance->addTopLevelItems(items);
    table_performance->setUpdatesEnabled(true);
}
