#include "fund_analysis/fund_map/fund_map_widget.h"

#include "common/json_read.h"
#include "common/service_client.h"
#include "common/utils.h"
#include "components/control_style.h"
#include "components/simple_message_box.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString all_companies = QStringLiteral("全部基金公司");

std::optional<QString> company_name(const nlohmann::ordered_json &row)
{
    const std::optional<QString> name = json_read::text(row, "company");
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

// The ranking size of a row: its company size when that is a finite number, else the sum of its
// fund sizes that are numbers, else 0.
double ranking_size(const nlohmann::ordered_json &row)
{
    if (const std::optional<double> size = json_read::number(row, "company_size");
        size && std::isfinite(*size))
        return *size;
    double sum = 0.0;
    if (const nlohmann::ordered_json *funds = json_read::member(row, "funds"); funds && funds->is_array()) {
        for (const nlohmann::ordered_json &fund : *funds) {
            if (const std::optional<double> size = json_read::number(fund, "size");
                size && std::isfinite(*size))
                sum += *size;
        }
    }
    return sum;
}

} // namespace

FundMapWidget::FundMapWidget(PageHost *host, QWidget *parent) : BasicWidget(parent), host_(host)
{
    init_ui();
    load_style();
}

void FundMapWidget::init_ui()
{
    label_title = new QLabel(QStringLiteral("基金地图"), this);
    combo_company_list = new QComboBox(this);
    combo_company_list->setFixedWidth(200);
    combo_filter = new QComboBox(this);
    combo_filter->setFixedWidth(200);
    auto *head = new QHBoxLayout();
    head->addWidget(label_title);
    head->addStretch();
    head->addWidget(combo_filter);
    head->addWidget(combo_company_list);
    widget_tree_map = new TreemapWidgetV2(nlohmann::ordered_json::array(), this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head, 1);
    layout->addWidget(widget_tree_map, 99);
}

void FundMapWidget::load_style()
{
    ControlStyle::apply_title_style(label_title);
    setStyleSheet(QStringLiteral("background-color: #f5f5f5;"));
}

void FundMapWidget::refresh()
{
    request_query_fund_company_scale();
}

void FundMapWidget::request_query_fund_company_scale()
{
    emit status_bar_text_changed(QStringLiteral("开始查询基金公司信息..."));
    const int generation = generation_.next();
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询基金公司规模请求失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金公司失败.");
    check.parse_prefix = QStringLiteral("解析基金公司规模数据异常:");
    check.envelope_prefix = QStringLiteral("查询基金公司规模失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_key = QStringLiteral("result");
    check.payload_optional = true;
    auto handle = [this, generation](const net::ReplyResult &result) {
        handle_fund_company_scale_response(result, generation);
    };
    QNetworkReply *reply = net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_company_scale"), {}, check), this, handle, handle);
    if (reply) {
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, generation](qint64 received, qint64 total) {
                    if (generation_.is_current(generation))
                        update_fund_company_scale_progress(received, total);
                });
    }
}

void FundMapWidget::update_fund_company_scale_progress(qint64 received, qint64 total)
{
    if (total > 0)
        emit status_bar_progress_updated(QStringLiteral("查询基金公司规模:"),
                                         static_cast<int>(100 * received / total));
    if (received == total)
        emit status_bar_progress_finished();
}

void FundMapWidget::handle_fund_company_scale_response(const net::ReplyResult &result, int generation)
{
    if (!generation_.is_current(generation))
        return;
    emit status_bar_text_changed(QStringLiteral("查询基金公司规模信息列表完成."));
    if (!result.ok) {
        MsgBox::error_box(this, result.error);
        return;
    }
    // A `result` that is not a list counts as an empty one.
    const nlohmann::ordered_json &rows = result.payload;
    if (!rows.is_array() || rows.empty()) {
        MsgBox::warning_box(this, QStringLiteral("查询基金公司规模为空."));
        return;
    }
    data = rows;
    handle_company_list(*data);
    widget_tree_map->set_raw_data(*data);
    if (!widget_tree_map->funds_shown())
        widget_tree_map->show_funds(true); // a reload resets the filter to its first entry
}

QList<QPair<QString, QString>> FundMapWidget::company_entries(const nlohmann::ordered_json &rows)
{
    QList<QPair<QString, QString>> entries;
    for (const nlohmann::ordered_json &row : rows) {
        const std::optional<QString> name = company_name(row);
        if (!name)
            continue;
        const QString initials = Utils::get_initials(*name);
        const QString initial = initials.isEmpty() ? QString() : initials.left(1).toUpper();
        entries.append({initial + QStringLiteral("-") + *name, *name});
    }
    // Plain code-point order of the whole text: initial first, then the name's code points.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first.toUcs4() < b.first.toUcs4(); });
    return entries;
}

nlohmann::ordered_json FundMapWidget::top_companies(const nlohmann::ordered_json &rows, int count)
{
    std::vector<std::pair<double, const nlohmann::ordered_json *>> ranked;
    for (const nlohmann::ordered_json &row : rows)
        ranked.emplace_back(ranking_size(row), &row);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    nlohmann::ordered_json top = nlohmann::ordered_json::array();
    for (size_t i = 0; i < ranked.size() && static_cast<int>(i) < count; ++i)
        top.push_back(*ranked[i].second);
    return top;
}

void FundMapWidget::handle_company_list(const nlohmann::ordered_json &data_list)
{
    {
        // A second load refills the combos without running their handlers or connecting twice.
        const QSignalBlocker block_companies(combo_company_list);
        const QSignalBlocker block_filter(combo_filter);
        combo_company_list->clear();
        combo_company_list->addItem(all_companies);
        for (const auto &[text, name] : company_entries(data_list))
            combo_company_list->addItem(text, name);
        combo_company_list->setCurrentIndex(0);
        combo_filter->clear();
        combo_filter->addItems({QStringLiteral("显示基金公司和基金"), QStringLiteral("仅显示基金公司"),
                                QStringLiteral("仅显示排名前10基金公司")});
        combo_filter->setCurrentIndex(0);
    }
    connect(combo_company_list, &QComboBox::currentTextChanged, this,
            &FundMapWidget::on_combo_company_list_current_text_changed, Qt::UniqueConnection);
    connect(combo_filter, &QComboBox::currentIndexChanged, this,
            &FundMapWidget::on_combo_filter_current_index_changed, Qt::UniqueConnection);
}

void FundMapWidget::on_combo_company_list_current_text_changed(const QString &text)
{
    if (!data)
        return;
    if (text == all_companies) {
        widget_tree_map->set_raw_data(*data);
        return;
    }
    // Matched on the name kept with the entry, not on the text less its first characters.
    const QString name = combo_company_list->currentData().toString();
    nlohmann::ordered_json chosen = nlohmann::ordered_json::array();
    for (const nlohmann::ordered_json &row : *data) {
        if (company_name(row) == name)
            chosen.push_back(row);
    }
    widget_tree_map->set_raw_data(chosen);
}

void FundMapWidget::on_combo_filter_current_index_changed(int idx)
{
    if (!data)
        return;
    switch (idx) {
    case 0:
        widget_tree_map->set_raw_data(*data);
        widget_tree_map->show_funds(true);
        break;
    case 1:
        widget_tree_map->set_raw_data(*data);
        widget_tree_map->show_funds(false);
        break;
    case 2:
        widget_tree_map->set_raw_data(top_companies(*data));
        widget_tree_map->show_funds(true);
        break;
    default:
        break;
    }
}
