/*
 * Loads a ledger's group profits and shows them as a ranked bar chart. A refresh takes a new
 * stamp, sends the request and holds its reply; a reply with the current stamp goes through
 * ranking into the chart, and a failure empties the view and is reported. Rows with unreadable
 * values are counted separately and told on the status line.
 */
#include "group_rank_widget.h"

#include "components/custom_bar_chart.h"
#include "fund_ledger/ledger_view_format.h"

#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

GroupRankWidget::GroupRankWidget(QWidget *parent) : LedgerModuleWidget(parent)
{
    init_ui();
}

void GroupRankWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    custom_bar_chart = new CustomBarChart();
    custom_bar_chart->title = QStringLiteral("分组收益率排行");
    custom_bar_chart->setStyleSheet(QStringLiteral("background-color: #031C20;"));
    layout->addWidget(custom_bar_chart);
}

void GroupRankWidget::refresh()
{
    if (has_ledger())
        fetch_group_rank();
}

void GroupRankWidget::fetch_group_rank()
{
    // Must precede the fetch: it aborts the held request, then yields the stamp that both
    // callbacks compare, so a late reply cannot overwrite newer figures.
    const int stamp = start_request();
    hold_request(services::fetch_group_profits(
        *ledger_id, this,
        [this, stamp](const QList<services::GroupProfit> &groups) {
            if (!is_current(stamp))
                return;
            QString error;
            const std::optional<QList<QPair<QString, double>>> entries = ranking(groups, &error);
            QList<QPair<QString, QVariant>> data;
            if (entries) {
                for (const auto &[name, rate] : *entries)
                    data.append({name, rate});
            }
            // Without entries the chart is not touched here; show_error empties it in either case.
            if (!entries || !custom_bar_chart->set_data(data, &error)) {
                show_error(QStringLiteral("解析分组排名数据响应失败: ") + error);
                return;
            }
            figures_shown();
            qsizetype unreadable = 0;
            // Counts over all groups of the reply, including those that ranking leaves out.
            for (const services::GroupProfit &group : groups)
                unreadable += ledger_view::unreadable_rows(group.holdings);
            if (unreadable > 0)
                emit status_text_changed(ledger_view::unreadable_rows_text(unreadable));
        },
        [this, stamp](const services::Failure &failure) {
            if (is_current(stamp))
                show_failure(failure);
        }));
}

void GroupRankWidget::clear_view()
{
    custom_bar_chart->set_data({});
}

std::optional<QList<QPair<QString, double>>>
GroupRankWidget::ranking(const QList<services::GroupProfit> &groups, QString *error)
{
    Q_UNUSED(error);
    QList<QPair<QString, double>> entries;
    for (const services::GroupProfit &group : groups) {
        if (group.group_name.isEmpty())
            continue;
        double cost = 0;
        double profit = 0;
        for (const services::CostAndProfit &holding : group.holdings) {
            cost += holding.total_cost;
            profit += holding.total_profit;
        }
        // The rate weighs holdings by cost: costs 100 and 300 with profits 30 and -10 give 20 /
        // 400 * 100 = 5, not the mean of the two rates.
        const double rate = cost > 0 ? profit / cost * 100 : 0.0;
        // Also keeps NaN out of the sort below, whose comparison needs a consistent order.
        if (!std::isfinite(rate))
            continue; // only this group cannot be ranked
        entries.append({group.group_name, rate});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return entries;
}
