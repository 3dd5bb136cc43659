#include "fund_announcement_widget.h"

#include "detail_window_parts.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "components/site_links.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

struct Category
{
    QString button;
    QString title;
    QString path;
};

const Category &category(int index)
{
    static const Category categories[] = {
        {QStringLiteral("全部公告"), QStringLiteral("全部公告"),
         QStringLiteral("/fund/fund_announcement_all")},
        {QStringLiteral("分红配送"), QStringLiteral("分红配送"),
         QStringLiteral("/fund/fund_announcement_dividend_em")},
        {QStringLiteral("定期公告"), QStringLiteral("定期报告"),
         QStringLiteral("/fund/fund_announcement_report_em")},
        {QStringLiteral("人事调整"), QStringLiteral("人事公告"),
         QStringLiteral("/fund/fund_announcement_personnel_em_df")},
    };
    return categories[std::clamp(index, 0, 3)];
}

QString date_text(const json &row)
{
    return json_read::text(row, "公告日期").value_or(QString());
}

} // namespace

FundAnnouncementWidget::FundAnnouncementWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundAnnouncementWidget::init_ui()
{
    auto create_tab_button = [this](const QString &text, int index) {
        return detail_window::category_button(text, this, [this, index] { on_tool_button_clicked(index); });
    };
    auto *toolbar_layout = new QHBoxLayout;
    for (int index = 0; index < 4; ++index) {
        buttons[index] = create_tab_button(category(index).button, index);
        toolbar_layout->addWidget(buttons[index]);
    }
    buttons[0]->setChecked(true);
    toolbar_layout->addStretch();

    tw_announcement = make_announcement_list(this);
    connect(tw_announcement, &QTreeWidget::itemClicked, this,
            &FundAnnouncementWidget::on_tw_announcement_item_clicked);

    label_title = new QLabel(category(0).title, this);
    label_title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar_layout);
    layout->addWidget(label_title, 0, Qt::AlignLeft);
    layout->addWidget(tw_announcement);
}

void FundAnnouncementWidget::query_data()
{
    tw_announcement->clear();
    request(category_);
}

void FundAnnouncementWidget::on_tool_button_clicked(int index)
{
    category_ = index;
    tw_announcement->clear();
    label_title->setText(category(index).title);
    request(index);
}

void FundAnnouncementWidget::request(int index)
{
    const int generation = generation_.next();
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.payload_optional = true;
    net::call(
        net::Endpoint::get(category(index).path, net::make_query({{QStringLiteral("fund_code"), fund_code}}),
                           check),
        this,
        [this, generation, index](const net::ReplyResult &result) {
            if (!generation_.is_current(generation) || !result.payload.is_array() || result.payload.empty())
                return;
            if (index == 0) {
                handle_fund_report_list(result.payload);
                return;
            }
            json sorted = result.payload;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const json &a, const json &b) { return date_text(a) > date_text(b); });
            handle_fund_report_list(sorted);
        },
        [](const net::ReplyResult &) {});
}

QString FundAnnouncementWidget::announcement_day(const QString &stamp)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})\\.\\d{1,6}$"));
    const QRegularExpressionMatch match = pattern.match(stamp);
    if (!match.hasMatch())
        return stamp;
    const QString day = match.captured(1);
    if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid() ||
        !QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss")).isValid())
        return stamp;
    return day;
}

void FundAnnouncementWidget::handle_fund_report_list(const json &announcement_list)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(announcement_list.size()));
    for (const json &row : announcement_list) {
        if (!row.is_object())
            continue;
        items.append(announcement_item(row, json_read::text(row, "公告标题").value_or(QStringLiteral("--")),
                                       date_text(row)));
    }
    add_announcement_items(tw_announcement, items);
}

QTreeWidgetItem *FundAnnouncementWidget::announcement_item(const json &row, const QString &title,
                                                           const QString &stamp)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, title);
    item->setData(0, Qt::UserRole, QString::fromStdString(row.dump()));
    item->setText(1, announcement_day(stamp));
    return item;
}

void FundAnnouncementWidget::add_announcement_items(QTreeWidget *list, const QList<QTreeWidgetItem *> &items)
{
    list->setUpdatesEnabled(false);
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

json FundAnnouncementWidget::announcement_row(const QTreeWidgetItem *item)
{
    return json::parse(item->data(0, Qt::UserRole).toString().toStdString(), nullptr, false);
}

void FundAnnouncementWidget::on_tw_announcement_item_clicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const json row = announcement_row(item);
    const json *report_id = json_read::member(row, "报告ID");
    if (report_id && (report_id->is_string() || report_id->is_number_integer()))
        SiteLinks::open_announcement_page(fund_code, json_text(*report_id));
}

QTreeWidget *FundAnnouncementWidget::make_announcement_list(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("公告日期")});
    list->setAlternatingRowColors(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnWidth(0, 500);
    list->setColumnWidth(1, 150);
    return list;
}
