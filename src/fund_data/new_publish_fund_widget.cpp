#include "fund_data/new_publish_fund_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/page_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QNetworkReply>
#include <QPushButton>
#include <QTreeWidget>

using namespace fund_data;

namespace {

const QString all_kinds = QStringLiteral("全部");

ListTexts new_fund_texts()
{
    ListTexts texts = ListTexts::about(QStringLiteral("新发基金"));
    texts.abnormal_boxes = true;
    return texts;
}

// Text of a key: the text as received; empty for anything else.
QString key_text(const nlohmann::ordered_json &row, const char *key)
{
    return json_read::text(row, key).value_or(QString());
}

// The first 10 characters of a date text; "--" when absent, null or empty.
QString date_head(const nlohmann::ordered_json &row, const char *key)
{
    const QString text = value_text(row, key, QString());
    return text.isEmpty() ? QStringLiteral("--") : text.left(10);
}

} // namespace

NewPublishFundWidget::NewPublishFundWidget(PageHost *, QWidget *parent)
    : BasicWidget(parent), query_symbol(all_kinds)
{
    init_ui();
    load_style();
}

void NewPublishFundWidget::init_ui()
{
    auto *title = make_page_title(QStringLiteral("新发基金"), this);
    auto *header = new QHBoxLayout();
    header->addSpacing(5);
    header->addWidget(title, 0, Qt::AlignLeft);
    group_fund_type = new QButtonGroup(this);
    const QString button_style =
        QStringLiteral("QPushButton { border: 1px solid #083133; padding: 8px 16px; background-color: "
                       "#031C20; color: white; }"
                       "QPushButton::indicator { width: 0px; height: 0px; }"
                       "QPushButton:checked { background-color: #027E86; color: white; }");
    const QStringList kinds{all_kinds, QStringLiteral("发行中"), QStringLiteral("将发行")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *button = new QPushButton(QIcon(QStringLiteral(":/assets/images/play.png")), kinds.at(i), this);
        button->setCheckable(true);
        button->setStyleSheet(button_style);
        button->setChecked(i == 0);
        group_fund_type->addButton(button, i);
        header->addWidget(button);
    }
    group_fund_type->setExclusive(true);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &NewPublishFundWidget::on_fund_type_button_clicked);
    header->addStretch();
    check_show_followed = new QCheckBox(QStringLiteral("只显示我关注的基金"), this);
    connect(check_show_followed, &QCheckBox::stateChanged, this,
            &NewPublishFundWidget::on_check_show_followed_stage_changed);
    header->addWidget(check_show_followed);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &NewPublishFundWidget::on_action_refresh);
    header->addWidget(btn_refresh);

    fund_table = build_fund_list_table();
    stack_page(this, header, fund_table);
}

QTreeWidget *NewPublishFundWidget::build_fund_list_table()
{
    auto *table = new QTreeWidget(this);
    const QStringList headers{
        QStringLiteral("关注"),        QStringLiteral("序号"),     QStringLiteral("基金代码"),
        QStringLiteral("基金名称"),    QStringLiteral("投资类型"), QStringLiteral("募集起始日"),
        QStringLiteral("募集终止日"),  QStringLiteral("管理人"),   QStringLiteral("基金经理"),
        QStringLiteral("认购费率(%)"), QStringLiteral("最低认购"), QStringLiteral("基金类型"),
        QStringLiteral("投资风格")};
    table->setColumnCount(headers.size());
    table->setHeaderLabels(headers);
    const int widths[] = {50, 60, 80, 200, 120, 120, 120, 180, 120, 80, 80, 100, 100};
    for (int i = 0; i < headers.size(); ++i)
        table->setColumnWidth(i, widths[i]);
    table->setRootIsDecorated(false);
    return table;
}

void NewPublishFundWidget::load_style()
{
    ControlStyle::apply_checkbox_style(check_show_followed);
    style_table(fund_table);
}

void NewPublishFundWidget::refresh()
{
    request_query_fund_new_found_ths(all_kinds);
}

void NewPublishFundWidget::on_fund_type_button_clicked(QAbstractButton *btn)
{
    query_symbol = btn->text();
    request_query_fund_new_found_ths(query_symbol);
}

void NewPublishFundWidget::on_action_refresh()
{
    request_query_fund_new_found_ths(query_symbol);
}

void NewPublishFundWidget::on_check_show_followed_stage_changed(int check_status)
{
    fund_table->clear();
    set_table_data(fund_list, check_status == Qt::Checked);
}

void NewPublishFundWidget::request_query_fund_new_found_ths(const QString &symbol)
{
    // A new kind (or a reload) starts from nothing: the check box can only narrow this answer, and
    // a late answer of an earlier request is dropped.
    const int generation = generation_.next();
    fund_table->clear();
    fund_list = nlohmann::ordered_json::array();
    emit status_bar_text_changed(QStringLiteral("开始请求新发基金数据..."));
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("symbol"), symbol);
    auto progress = std::make_shared<ProgressReporter>(this, QStringLiteral("查询新发基金:"));
    QNetworkReply *reply = net::call(
        net::Endpoint::get(QStringLiteral("/fund/fund_new_found_ths"), query,
                           list_check(new_fund_texts(), QStringLiteral("data"))),
        this,
        [this, generation](const net::ReplyResult &result) {
            if (generation_.is_current(generation))
                handle_query_fund_new_found_ths_response(result);
        },
        [this, generation](const net::ReplyResult &result) {
            if (!generation_.is_current(generation))
                return;
            emit status_bar_text_changed(QStringLiteral("请求新发基金数据完毕."));
            show_list_failure(this, new_fund_texts(), result.error);
        });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [progress](qint64 received, qint64 total) { progress->report(received, total); });
}

void NewPublishFundWidget::handle_query_fund_new_found_ths_response(const net::ReplyResult &result)
{
    emit status_bar_text_changed(QStringLiteral("请求新发基金数据完毕."));
    const nlohmann::ordered_json &data = result.payload;
    if (data.is_null() || (data.is_array() && data.empty())) {
        show_list_empty(this, new_fund_texts());
        return;
    }
    if (!data.is_array()) {
        show_list_failure(this, new_fund_texts(), QStringLiteral("解析新发基金数据异常:data 不是列表"));
        return;
    }
    fund_list = data;
    set_table_data(fund_list, check_show_followed->isChecked());
}

void NewPublishFundWidget::set_table_data(const nlohmann::ordered_json &funds, bool show_followed)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染新发基金表格..."));
    FundRowBuilder builder(this, QStringLiteral("渲染新发基金:"));
    QList<const nlohmann::ordered_json *> kept;
    for (const nlohmann::ordered_json &row : funds) {
        if (!row.is_object())
            continue;
        if (show_followed && !builder.followed(key_text(row, "基金代码")))
            continue;
        kept.append(&row);
    }
    const QBrush yellow(QColor(QStringLiteral("yellow")));
    const QBrush blue(QColor(QStringLiteral("blue")));
    QList<QTreeWidgetItem *> items;
    for (const nlohmann::ordered_json *row : kept) {
        auto *item = new CustomTreeWidgetItem();
        const QString code = key_text(*row, "基金代码");
        item->setData(0, Qt::UserRole, record_map(*row));
        const bool followed = builder.followed(code);
        if (followed) {
            item->setIcon(0, QIcon(QStringLiteral(":/assets/images/star.png")));
            item->setTextAlignment(0, Qt::AlignCenter);
        }
        item->setData(0, Qt::UserRole + 1,
                      followed ? QStringLiteral("followed") : QStringLiteral("unfollowed"));
        item->setText(1, QString::number(items.size()));
        item->setText(2, code);
        item->setForeground(2, yellow);
        item->setText(3, key_text(*row, "基金名称"));
        item->setForeground(3, yellow);
        item->setText(4, key_text(*row, "投资类型"));
        item->setText(5, date_head(*row, "募集起始日"));
        item->setText(6, date_head(*row, "募集终止日"));
        item->setText(7, key_text(*row, "管理人"));
        item->setText(8, key_text(*row, "基金经理"));
        item->setText(9, value_text(*row, "认购费率", QStringLiteral("None")) + QLatin1Char('%'));
        item->setForeground(9, blue);
        item->setText(10, value_text(*row, "最低认购", QStringLiteral("None")));
        item->setText(11, key_text(*row, "基金类型"));
        item->setText(12, key_text(*row, "投资风格"));
        items.append(item);
        builder.row_done(items.size(), kept.size());
    }
    append_rows(fund_table, items);
    emit status_bar_text_changed(QStringLiteral("新发基金表格数据渲染完毕."));
}
