#include "fund_data/new_publish_fund_widget.h"

#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "components/list_failure.h"
#include "components/row_keep.h"
#include "components/view_load.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/list_columns.h"
#include "fund_data/page_frame.h"
#include "options/followed_set.h"
#include "services/directory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

using namespace fund_data;

namespace {

const QString all_kinds = QStringLiteral("全部");

ListTexts new_fund_texts()
{
    ListTexts texts = ListTexts::about(QStringLiteral("新发基金"));
    texts.abnormal_boxes = true;
    return texts;
}

// The first 10 characters of a date text; "--" when absent, null or empty.
QString date_format(const services::Value &value)
{
    const QString text = value_text(value, QString());
    return text.isEmpty() ? QStringLiteral("--") : text.left(10);
}

// The fund code of a row, for the follow mark and the followed filter: a text only.
QString row_code(const services::Record &row)
{
    return text_format(row.value("基金代码"));
}

QString fee_format(const services::Value &value)
{
    return none_format(value) + QLatin1Char('%');
}

const ListColumns &columns()
{
    using Style = ListColumn::Style;
    static const ListColumns columns{
        {QStringLiteral("关注"), 50},
        {QStringLiteral("序号"), 60},
        {QStringLiteral("基金代码"), 80, "基金代码", code_format, Style::Yellow},
        {QStringLiteral("基金名称"), 200, "基金名称", text_format, Style::Yellow},
        {QStringLiteral("投资类型"), 120, "投资类型", text_format},
        {QStringLiteral("募集起始日"), 120, "募集起始日", date_format},
        {QStringLiteral("募集终止日"), 120, "募集终止日", date_format},
        {QStringLiteral("管理人"), 180, "管理人", text_format},
        {QStringLiteral("基金经理"), 120, "基金经理", text_format},
        {QStringLiteral("认购费率(%)"), 80, "认购费率", fee_format, Style::Blue},
        {QStringLiteral("最低认购"), 80, "最低认购", none_format},
        {QStringLiteral("基金类型"), 100, "基金类型", text_format},
        {QStringLiteral("投资风格"), 100, "投资风格", text_format},
    };
    return columns;
}

} // namespace

NewPublishFundWidget::NewPublishFundWidget(PageHost *, QWidget *parent)
    : BasicWidget(parent), query_symbol(all_kinds)
{
    init_ui();
    load_style();
    // The stars and the followed-only view follow the program's followed set, wherever it changed.
    connect(&FollowedSet::instance(), &FollowedSet::changed, this, &NewPublishFundWidget::follow_followed_set,
            Qt::QueuedConnection);
}

void NewPublishFundWidget::follow_followed_set()
{
    if (check_show_followed->isChecked()) {
        // The list of the kind asked last, filtered again: no request.
        if (!fund_list.isEmpty())
            set_table_data(fund_list, true);
        return;
    }
    const QSet<QString> followed = fund_list::followed_codes();
    for (int i = 0; i < fund_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fund_table->topLevelItem(i);
        const QVariant code = item->data(0, Qt::UserRole).toMap().value(QStringLiteral("基金代码"));
        if (code.typeId() != QMetaType::QString)
            continue;
        const bool is_followed = followed.contains(code.toString());
        if (DelegatedTable::row_followed(item) != is_followed)
            fund_list::show_follow_mark(item, is_followed);
    }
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
    // A reload never resets the chosen fund (kept by its code, through a 刷新 that fails).
    RowKeep::install(fund_table, RowKeep::by_fund_code());
    // A failed load says so in place; a click loads the chosen kind again.
    ViewLoad::of(fund_table, this)->set_reload([this]() { on_action_refresh(); });
    stack_page(this, header, fund_table);
}

QTreeWidget *NewPublishFundWidget::build_fund_list_table()
{
    auto *table = new QTreeWidget(this);
    set_columns(table, columns());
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
    set_table_data(fund_list, check_status == Qt::Checked);
}

void NewPublishFundWidget::request_query_fund_new_found_ths(const QString &symbol)
{
    // The table and the list start empty: the check box filters the answer of this request only, so
    // while it loads, or after it failed or came back empty, the check box shows nothing (never the
    // list of another kind). An earlier request still on its way is aborted (its handlers find it
    // superseded); a late answer of one, and its progress, are dropped.
    const int generation = generation_.supersede(load_);
    fund_list.clear();
    fund_table->clear();
    emit status_bar_text_changed(QStringLiteral("开始请求新发基金数据..."));
    ViewLoad::of(fund_table)->set_has_figures(false);
    ViewLoad::of(fund_table)->start();
    auto progress = std::make_shared<ProgressReporter>(this, QStringLiteral("查询新发基金:"));
    QNetworkReply *reply = load_ = services::fetch_new_funds(
        symbol, this,
        [this, generation](const services::RecordList &result) {
            if (generation_.is_current(generation))
                handle_query_fund_new_found_ths_response(result);
        },
        [this, generation](const services::Failure &failure) {
            if (!generation_.is_current(generation))
                return;
            // In place and on the status line with its reason; no end text for a load that failed.
            ViewLoad::Tell tell;
            tell.box = new_fund_texts().failure_box();
            tell_load_failure(ViewLoad::of(fund_table), failure, load_.data(), tell);
        });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, generation, progress](qint64 received, qint64 total) {
                if (generation_.is_current(generation))
                    progress->report(received, total);
            });
    ViewLoad::watch(this, reply, QStringLiteral("查询新发基金失败"),
                    [this, generation]() { return generation_.is_current(generation); });
}

void NewPublishFundWidget::handle_query_fund_new_found_ths_response(const services::RecordList &result)
{
    emit status_bar_text_changed(QStringLiteral("请求新发基金数据完毕."));
    if (!result.has_data) {
        ViewLoad::of(fund_table)->empty(new_fund_texts().empty, new_fund_texts().empty_box());
        return;
    }
    ViewLoad::of(fund_table)->done();
    fund_list = result.rows;
    set_table_data(fund_list, check_show_followed->isChecked());
}

void NewPublishFundWidget::set_table_data(const QList<services::Record> &funds, bool show_followed)
{
    // The list replaces whatever the table shows: the check box may have drawn the last list while
    // this answer was on its way.
    fund_table->clear();
    emit status_bar_text_changed(QStringLiteral("开始渲染新发基金表格..."));
    FundRowBuilder builder(this, QStringLiteral("渲染新发基金:"));
    QList<const services::Record *> kept;
    for (const services::Record &row : funds) {
        if (show_followed && !builder.followed(row_code(row)))
            continue;
        kept.append(&row);
    }
    QList<QTreeWidgetItem *> items;
    for (const services::Record *row : kept) {
        auto *item = new CustomTreeWidgetItem();
        item->setData(0, Qt::UserRole, row->map());
        fund_list::show_follow_mark(item, builder.followed(row_code(*row)));
        item->setText(1, QString::number(items.size()));
        fill_columns(item, columns(), *row);
        items.append(item);
        builder.row_done(items.size(), kept.size());
    }
    append_rows(fund_table, items);
    emit status_bar_text_changed(QStringLiteral("新发基金表格数据渲染完毕."));
}
