#include "group_rank_widget.h"

#include "asset_map_layout.h"
#include "ledger_request.h"

#include "common/json_read.h"
#include "components/custom_bar_chart.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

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
    fetch_ledger_data(QStringLiteral("/holding-groups"),
                      ledger_request::check(QStringLiteral("请求分组排名数据失败: "),
                                            QStringLiteral("解析分组排名数据响应失败: "),
                                            QStringLiteral("响应分组排名数据返回错误: ")),
                      [this](const nlohmann::ordered_json &payload, QString *error) {
                          const auto entries = ranking(payload, error);
                          if (!entries)
                              return false;
                          QList<QPair<QString, QVariant>> data;
                          for (const auto &[name, rate] : *entries)
                              data.append({name, rate});
                          return custom_bar_chart->set_data(data, error);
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
