#include "group_rank_widget.h"

#include "asset_map_layout.h"
#include "ledger_request.h"

#include "common/json_read.h"
#include "components/custom_bar_chart.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

GroupRankWidget::GroupRankWidget(QWidget *parent) : QWidget(parent)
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

void GroupRankWidget::set_ledger_id(qlonglong id)
{
    if (ledger_id != id)
        generation_.next();
    ledger_id = id;
}

void GroupRankWidget::refresh()
{
    if (ledger_id && *ledger_id != 0)
        fetch_group_rank();
}

void GroupRankWidget::fetch_group_rank()
{
    const int generation = generation_.next();
    const net::ReplyCheck check = ledger_request::check(QStringLiteral("请求分组排名数据失败: "),
                                                        QStringLiteral("解析分组排名数据响应失败: "),
                                                        QStringLiteral("响应分组排名数据返回错误: "));
    net::call(
        ledger_request::get(QStringLiteral("/fund_ledger/") + net::path_segment(*ledger_id) +
                                QStringLiteral("/holding-groups"),
                            check),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            QString error;
            const auto entries = ranking(result.payload, &error);
            QList<QPair<QString, QVariant>> data;
            if (entries) {
                for (const auto &[name, rate] : *entries)
                    data.append({name, rate});
            }
            if (!entries || !custom_bar_chart->set_data(data, &error))
                MsgBox::error_box(this, QStringLiteral("解析分组排名数据响应失败: ") + error);
        },
        [this, generation](const net::ReplyResult &result) {
            if (generation_.is_current(generation))
                net::show_failure(this, result);
        });
}

std::optional<QList<QPair<QString, double>>> GroupRankWidget::ranking(const nlohmann::ordered_json &groups,
                                                                      QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QList<QPair<QString, double>> entries;
    if (groups.is_null())
        return entries;
    if (!groups.is_array())
        return fail(QStringLiteral("data 不是列表"));
    for (const auto &group : groups) {
        if (!group.is_object())
            return fail(QStringLiteral("分组不是对象"));
        const QString name = json_read::text(group, "group_name").value_or(QString());
        const nlohmann::ordered_json *holdings = json_read::member(group, "holdings");
        if (holdings && !holdings->is_array())
            return fail(QStringLiteral("holdings 不是列表"));
        double cost = 0;
        double profit = 0;
        if (holdings) {
            for (const auto &holding : *holdings) {
                const auto c = holding.is_object() ? asset_map::amount(holding, "total_cost") : std::nullopt;
                const auto p =
                    holding.is_object() ? asset_map::amount(holding, "total_profit") : std::nullopt;
                if (!c || !p)
                    return fail(QStringLiteral("成本或收益不是数字"));
                cost += *c;
                profit += *p;
            }
        }
        if (name.isEmpty())
            continue;
        double rate = cost > 0 ? profit / cost * 100 : 0.0;
        if (!std::isfinite(rate))
            return fail(QStringLiteral("收益率不是有限数"));
        entries.append({name, rate});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return entries;
}
