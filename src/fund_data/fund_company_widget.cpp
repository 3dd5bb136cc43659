#include "fund_data/fund_company_widget.h"

#include "common/control_style.h"
#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace fund_data;

namespace {

const QString all_letters = QStringLiteral("全部");

ListTexts page_texts()
{
    ListTexts texts;
    texts.request_failed = QStringLiteral("查询基金公司请求失败.");
    texts.failed = QStringLiteral("查询基金公司失败.");
    texts.parse_prefix = QStringLiteral("解析基金公司数据异常:");
    texts.message_prefix = QStringLiteral("查询基金公司失败:");
    texts.empty = QStringLiteral("查询基金公司为空.");
    texts.empty_is_error = true;
    return texts;
}

ListTexts letter_texts()
{
    ListTexts texts;
    texts.request_failed = QStringLiteral("查询基金公司名称请求失败.");
    texts.failed = QStringLiteral("查询基金公司名称失败.");
    texts.parse_prefix = QStringLiteral("解析基金公司名称数据异常:");
    texts.message_prefix = QStringLiteral("查询基金公司名称失败:");
    return texts;
}

// A text member as received; empty when absent or not text.
QString text_or_empty(const nlohmann::ordered_json &row, const char *key)
{
    return json_read::text(row, key).value_or(QString());
}

} // namespace

FundCompanyWidget::FundCompanyWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.path = QStringLiteral("/fund/fund_company_list_pagination");
    options.texts = page_texts();
    options.download_label = QStringLiteral("查询基金公司:");
    options.page_size = Settings::PAGE_SIZE;
    options.reply_text = QStringLiteral("查询基金公司信息列表完成.");
    list_ = new DirectoryList(this, company_table, options);
    list_->on_page_request = [this](int page) {
        emit status_bar_text_changed(QStringLiteral("开始查询基金公司信息(第%1页/共%2页)...")
                                         .arg(page)
                                         .arg(list_->paging().page_count().value_or(0)));
    };
    list_->draw_page = [this](const nlohmann::ordered_json &data, int start) { set_table_data(data, start); };
}

void FundCompanyWidget::init_ui()
{
    auto *title = new QLabel(QStringLiteral("基金公司排名列表"), this);
    title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold; color:yellow;"));
    combo_alpha = new QComboBox(this);
    combo_alpha->setToolTip(QStringLiteral("按字母查找"));
    combo_alpha->setFixedWidth(70);
    combo_alpha->addItem(all_letters);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        combo_alpha->addItem(QString(QLatin1Char(letter)));
    connect(combo_alpha, &QComboBox::currentTextChanged, this,
            &FundCompanyWidget::on_combo_alpha_current_text_changed);
    auto *refresh_button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh_button, &QPushButton::clicked, this, &FundCompanyWidget::on_action_refresh);

    auto *header = new QHBoxLayout();
    header->addSpacing(5);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(combo_alpha);
    header->addWidget(refresh_button);

    company_table = build_company_list_table();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(header);
    layout->addWidget(company_table);
}

QTreeWidget *FundCompanyWidget::build_company_list_table()
{
    auto *table = new QTreeWidget(this);
    const QStringList headers{QStringLiteral("序号"),       QStringLiteral("基金公司"),
                              QStringLiteral("成立日期"),   QStringLiteral("全部管理规模(亿元)"),
                              QStringLiteral("全部基金数"), QStringLiteral("全部经理数"),
                              QStringLiteral("更新日期")};
    table->setColumnCount(headers.size());
    table->setHeaderLabels(headers);
    const int widths[] = {80, 200, 100, 150, 100, 100, 100};
    for (int i = 0; i < headers.size(); ++i)
        table->setColumnWidth(i, widths[i]);
    table->setRootIsDecorated(false);
    return table;
}

void FundCompanyWidget::load_style()
{
    ControlStyle::apply_table_style(company_table);
    ControlStyle::apply_vscroll_style(company_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(company_table->horizontalScrollBar());
}

void FundCompanyWidget::refresh()
{
    list_->reload();
}

void FundCompanyWidget::on_action_refresh()
{
    {
        const QSignalBlocker blocker(combo_alpha);
        combo_alpha->setCurrentIndex(0);
    }
    refresh();
}

void FundCompanyWidget::on_combo_alpha_current_text_changed(const QString &text)
{
    if (text == all_letters) {
        refresh();
        return;
    }
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("letter"), text);
    list_->load_filter(QStringLiteral("/fund/filter_fund_company_by_letter"), query, letter_texts(),
                       [this](const nlohmann::ordered_json &data) { set_table_data(data, 0); });
}

void FundCompanyWidget::set_table_data(const nlohmann::ordered_json &company_list, int start)
{
    ProgressReporter progress(this, QStringLiteral("渲染基金公司:"));
    QList<QTreeWidgetItem *> rows;
    const qint64 total = qint64(company_list.size());
    qint64 i = 0;
    for (const nlohmann::ordered_json &record : company_list) {
        ++i;
        if (!record.is_object()) {
            progress.report(i, total);
            continue;
        }
        auto *item = new CustomTreeWidgetItem();
        item->setData(0, Qt::UserRole, record_map(record));
        item->setText(0, QString::number(start + rows.size() + 1));
        item->setText(1, text_or_empty(record, "name"));
        item->setForeground(1, QBrush(QColor(QStringLiteral("yellow"))));
        const QString established = value_text(record, "establishment_date", QString()).left(10);
        item->setText(2, established.isEmpty() ? QStringLiteral("--") : established);
        const nlohmann::ordered_json *scale = json_read::member(record, "manage_scale");
        const QString scale_text = value_text(record, "manage_scale", QString());
        const bool no_scale =
            !scale || scale_text.isEmpty() || (scale->is_number() && scale->get<double>() == 0.0);
        item->setText(3, no_scale ? QStringLiteral("--") : scale_text);
        item->setText(4, value_text(record, "funds_num"));
        item->setText(5, value_text(record, "manager_num"));
        item->setText(6, text_or_empty(record, "update_date"));
        rows.append(item);
        progress.report(i, total);
    }
    append_rows(company_table, rows);
}
