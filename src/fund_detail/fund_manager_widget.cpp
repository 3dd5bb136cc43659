#include "fund_manager_widget.h"

#include "detail_window_parts.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/remote_image_control.h"
#include "components/simple_message_box.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace fund_detail {

namespace {

using json = nlohmann::ordered_json;

const QString title_style = QStringLiteral("font-size:16px; font-weight:bold;");

QFrame *line(QFrame::Shape shape)
{
    auto *frame = new QFrame;
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

void show_box(QWidget *parent, const QString &text)
{
    MsgBox::simple_message_box(parent, QStringLiteral("异常"), text, MsgBoxType::Critical);
}

// The profile and manager reads: no status is silent, another status and a failed code are
// shown, a body that is not a JSON object is silent.
net::ReplyCheck manager_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.status_before_network = true;
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金经理信息失败.");
    check.envelope_prefix = QStringLiteral("查询基金经理信息失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_optional = true;
    return check;
}

void report_manager_failure(QWidget *parent, const net::ReplyResult &result)
{
    if (result.failed_at == net::Stage::Status ||
        (result.failed_at == net::Stage::Envelope && result.body.is_object()))
        show_box(parent, result.error);
}

} // namespace

FundManagerWidget::FundManagerWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundManagerWidget::init_ui()
{
    auto *layout_main = new QVBoxLayout(this);
    layout_main->setContentsMargins(5, 5, 5, 5);

    auto *label_title = new QLabel(QStringLiteral("现任基金经理简介"), this);
    label_title->setStyleSheet(title_style);
    layout_main->addWidget(label_title);
    layout_main->addWidget(line(QFrame::HLine));

    auto *layout_intro = new QHBoxLayout;
    auto *layout_avatar = new QVBoxLayout;
    label_avatar = new RemoteImageControl(this);
    label_name = detail_window::plain_label(QString(), this);
    layout_avatar->addWidget(label_avatar);
    layout_avatar->addWidget(label_name, 0, Qt::AlignHCenter);
    layout_intro->addLayout(layout_avatar, 1);

    auto *layout_score = new QFormLayout;
    label_total_working_time = detail_window::plain_label(QString(), this);
    label_current_company = detail_window::plain_label(QString(), this);
    label_current_total_asset = detail_window::plain_label(QString(), this);
    label_current_total_asset->setStyleSheet(QStringLiteral("color:red; font-size:14px; font-weight:bold;"));
    label_best_income = detail_window::plain_label(QString(), this);
    layout_score->addRow(QStringLiteral("累计任职时间:"), label_total_working_time);
    layout_score->addRow(QStringLiteral("现任基金公司:"), label_current_company);
    layout_score->addRow(QStringLiteral("现任基金资产总规模:"), label_current_total_asset);
    layout_score->addRow(QStringLiteral("在管基金最佳任期回报:"), label_best_income);
    layout_intro->addLayout(layout_score, 2);
    layout_intro->addWidget(line(QFrame::VLine));

    label_intro = detail_window::plain_label(QString(), this);
    label_intro->setWordWrap(true);
    label_intro->setAlignment(Qt::AlignTop);
    layout_intro->addWidget(label_intro, 7);
    layout_main->addLayout(layout_intro);
    layout_main->addSpacing(10);

    auto *label_table = new QLabel(QStringLiteral("现任基金业绩与排名详情"), this);
    label_table->setStyleSheet(title_style);
    layout_main->addWidget(label_table);
    manager_table = build_manager_list_table();
    layout_main->addWidget(manager_table);
}

QTreeWidget *FundManagerWidget::build_manager_list_table()
{
    auto *table = new QTreeWidget(this);
    table->setAlternatingRowColors(true);
    table->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("基金代码"), QStringLiteral("基金简称"),
                            QStringLiteral("近三月"), QStringLiteral("近六月"), QStringLiteral("近一年"),
                            QStringLiteral("近两年"), QStringLiteral("今年来")});
    const int widths[] = {80, 100, 180, 100, 100, 100, 100, 100};
    for (int column = 0; column < 8; ++column)
        table->setColumnWidth(column, widths[column]);
    // Pressing a row does nothing.
    connect(table, &QTreeWidget::pressed, this, [] {});
    return table;
}

void FundManagerWidget::query_data()
{
    request_query_fund_manager_basic_info(fund_code);
    request_query_get_fund_manager_by_fund_code(fund_code);
    request_query_get_fund_manager_current_funds_by_fund_code(fund_code);
}

void FundManagerWidget::request_query_fund_manager_basic_info(const QString &code)
{
    const int generation = profile_generation_.next();
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_manager_basic_info"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), manager_check()),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (profile_generation_.is_current(generation))
                set_manager_info(result.payload);
        },
        [this, generation](const net::ReplyResult &result) {
            if (profile_generation_.is_current(generation))
                report_manager_failure(this, result);
        });
}

void FundManagerWidget::request_query_get_fund_manager_by_fund_code(const QString &code)
{
    const int generation = manager_generation_.next();
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/get_fund_manager_by_fund_code"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), manager_check()),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (manager_generation_.is_current(generation) && result.payload.is_array() &&
                !result.payload.empty())
                set_manager_score(result.payload.at(0));
        },
        [this, generation](const net::ReplyResult &result) {
            if (manager_generation_.is_current(generation))
                report_manager_failure(this, result);
        });
}

void FundManagerWidget::request_query_get_fund_manager_current_funds_by_fund_code(const QString &code)
{
    const int generation = funds_generation_.next();
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金信息失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金信息失败.");
    check.parse_prefix = QStringLiteral("解析基金信息失败:");
    check.envelope_prefix = QStringLiteral("查询基金信息失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_optional = true;
    net::call(
        net::Endpoint::get(QStringLiteral("/fund/get_fund_manager_current_funds_by_fund_code"),
                           net::make_query({{QStringLiteral("fund_code"), code}}), check),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (funds_generation_.is_current(generation) && result.payload.is_array() &&
                !result.payload.empty())
                set_manager_funds(result.payload);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!funds_generation_.is_current(generation))
                return;
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                return;
            show_box(this, result.error);
        });
}

void FundManagerWidget::set_manager_info(const json &manager_info)
{
    if (!manager_info.is_object())
        return;
    const json *avatar = json_read::member(manager_info, "avatar");
    label_avatar->set_url(avatar && avatar->is_string() ? json_text(*avatar) : QString());
    label_name->setText(json_text(manager_info, "name"));
    label_intro->setText(json_text(manager_info, "resume"));
}

std::optional<QString> FundManagerWidget::tenure_text(const json &days)
{
    long long d = 0;
    if (days.is_number()) {
        const double value = days.get<double>();
        if (!std::isfinite(value))
            return std::nullopt;
        d = static_cast<long long>(std::trunc(value));
    } else if (const auto whole = json_read::whole(days)) {
        d = *whole;
    } else {
        return std::nullopt;
    }
    if (d < 365)
        return QString::number(d) + QStringLiteral("天");
    const long long years = d / 365;
    if (d % 365 == 0)
        return QString::number(years) + QStringLiteral("年");
    return QString::number(years) + QStringLiteral("年又") + QString::number(d % 365) + QStringLiteral("天");
}

void FundManagerWidget::set_manager_score(const json &manager_info)
{
    if (!manager_info.is_object())
        return;
    if (const json *days = json_read::member(manager_info, "total_years_of_experience")) {
        const std::optional<QString> tenure = tenure_text(*days);
        if (!tenure)
            return;
        label_total_working_time->setText(*tenure);
    }
    label_current_company->setText(json_text(manager_info, "company"));
    label_current_total_asset->setText(json_text(manager_info, "current_total_assets") +
                                       QStringLiteral("亿元"));
    label_best_income->setText(json_text(manager_info, "best_returns") + QStringLiteral("%"));
    if (json_read::member(manager_info, "best_returns")) {
        const double best = json_read::number(manager_info, "best_returns").value_or(0);
        label_best_income->setStyleSheet(
            best >= 0 ? QStringLiteral("color:red; font-size:14px; font-weight:bold;")
                      : QStringLiteral("color:green; font-size:14px; font-weight:bold;"));
    }
}

void FundManagerWidget::set_manager_funds(const json &fund_list)
{
    QList<QTreeWidgetItem *> items;
    const char *rank_keys[] = {"past_3_month", "past_6_month", "past_year", "past_2_year", "this_year"};
    int position = 0;
    for (const json &entry : fund_list) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::number(position++));
        item->setText(1, json_text(entry, "fund_code"));
        item->setText(2, json_text(entry, "fund_abbr"));
        const json *ranks = json_read::member(entry, "ranks");
        const json *first = ranks && ranks->is_array() && !ranks->empty() && ranks->at(0).is_object()
                                ? &ranks->at(0)
                                : nullptr;
        for (int k = 0; k < 5; ++k)
            item->setText(3 + k, first ? json_text(*first, rank_keys[k]) + QStringLiteral("%")
                                       : QStringLiteral("--"));
        items.append(item);
    }
    manager_table->setUpdatesEnabled(false);
    manager_table->clear();
    manager_table->addTopLevelItems(items);
    manager_table->setUpdatesEnabled(true);
}

} // namespace fund_detail
