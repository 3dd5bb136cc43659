#include "fund_data/fund_company_widget.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"
#include "fund_data/page_frame.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

using namespace fund_data;

namespace {

const QString all_letters = QStringLiteral("全部");

ListTexts page_texts()
{
    ListTexts texts = ListTexts::about(QStringLiteral("基金公司"));
    texts.empty_is_error = true;
    return texts;
}

ListTexts letter_texts()
{
    ListTexts texts = ListTexts::about(QStringLiteral("基金公司名称"));
    texts.empty.clear(); // a letter without companies is shown silently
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
    auto *title = make_page_title(QStringLiteral("基金公司排名列表"), this);
    combo_alpha = make_letter_combo(all_letters, this);
    connect(combo_alpha, &QComboBox::currentTextChanged, this,
            &FundCompanyWidget::on_combo_alpha_current_text_changed);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &FundCompanyWidget::on_action_refresh);

    auto *header = header_row(title, {combo_alpha, btn_refresh});
    company_table = build_company_list_table();
    stack_page(this, header, company_table);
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
    style_table(company_table);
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
