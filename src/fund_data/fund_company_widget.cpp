/*
 * Lists fund companies in one of two modes: the ranked list, fetched page by page, or the
 * companies of a single initial letter. Both go through DirectoryList, which is given the fetch
 * functions and calls back into set_table_data() to draw the records. Choosing a letter loads that
 * letter's companies, while the entry for all letters and the refresh button lead back to the
 * paged list. The table has to exist before the DirectoryList is created on it, and list_ has to
 * be set before refresh() or the letter slot runs.
 */
#include "fund_data/fund_company_widget.h"

#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"
#include "fund_data/list_columns.h"
#include "fund_data/page_frame.h"
#include "services/directory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace fund_data;

namespace {

// Serves both as the entry given to the letter combo and as the text the slot compares with, so
// the two cannot drift apart.
const QString all_letters = QStringLiteral("全部");

// In the paged list an empty answer counts as an error, unlike in the list of one letter.
ListTexts page_texts()
{
    ListTexts texts = ListTexts::about(QStringLiteral("基金公司"));
    texts.empty_is_error = true;
    return texts;
}

ListTexts letter_texts()
{
    return {}; // a letter without companies is shown silently
}

// The founding date: the date of a date-time text; "--" when absent, null or empty.
QString date_format(const services::Value &value)
{
    // The first ten characters hold the date: "2001-03-06T00:00:00" gives "2001-03-06". A shorter
    // text is kept whole.
    const QString established = value_text(value, QString()).left(10);
    return established.isEmpty() ? QStringLiteral("--") : established;
}

// The managed scale as received; "--" when absent, empty or the number 0.
QString scale_format(const services::Value &value)
{
    const QString text = value_text(value, QString());
    // The zero test is limited to numeric kinds: the number 0 gives "--", but the text "0" is
    // shown as received.
    const bool number =
        value.kind == services::Value::Kind::Integer || value.kind == services::Value::Kind::Real;
    if (!value.present() || text.isEmpty() || (number && value.number == 0.0))
        return QStringLiteral("--");
    return text;
}

const ListColumns &columns()
{
    using Style = ListColumn::Style;
    // Built once and used for both the headers and the cells, which keeps them in the same order.
    // The first column names no key because set_table_data() writes the row number there.
    static const ListColumns columns{
        {QStringLiteral("序号"), 80},
        {QStringLiteral("基金公司"), 200, "name", text_format, Style::Yellow},
        {QStringLiteral("成立日期"), 100, "establishment_date", date_format},
        {QStringLiteral("全部管理规模(亿元)"), 150, "manage_scale", scale_format},
        {QStringLiteral("全部基金数"), 100, "funds_num"},
        {QStringLiteral("全部经理数"), 100, "manager_num"},
        {QStringLiteral("更新日期"), 100, "update_date", text_format},
    };
    return columns;
}

} // namespace

FundCompanyWidget::FundCompanyWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    // Creates company_table, which load_style() and the DirectoryList below both need.
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.fetch_page = services::fetch_fund_company_page;
    options.texts = page_texts();
    options.download_label = QStringLiteral("查询基金公司:");
    options.page_size = Settings::PAGE_SIZE;
    options.reply_text = QStringLiteral("查询基金公司信息列表完成.");
    list_ = new DirectoryList(this, company_table, options);
    // Until the page count is known the text shows 0 for it, as in "第1页/共0页".
    list_->on_page_request = [this](int page) {
        emit status_bar_text_changed(QStringLiteral("开始查询基金公司信息(第%1页/共%2页)...")
                                         .arg(page)
                                         .arg(list_->paging().page_count().value_or(0)));
    };
    list_->draw_page = [this](const services::RecordList &records, int start) {
        set_table_data(records, start);
    };
}

void FundCompanyWidget::init_ui()
{
    auto *title = make_page_title(QStringLiteral("基金公司排名列表"), this);
    combo_alpha = make_letter_combo(all_letters, this);
    // Connected after the combo is built, so nothing done inside make_letter_combo() reaches the
    // slot while list_ is still null.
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
    set_columns(table, columns());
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
        // Without the blocker, going back from a letter to the first entry would signal a text
        // change, whose slot calls refresh(), and the call below would then load the list a second
        // time. The inner block ends the blocking before that call.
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
    // The fetch function holds its own copy of the letter, so it can run after this slot has
    // returned. The records of a letter are drawn with start 0, which numbers them from 1.
    list_->load_filter(
        [text](QObject *context, services::Handler<services::RecordList> done,
               services::FailureHandler failed) {
            return services::fetch_fund_companies_by_letter(text, context, std::move(done),
                                                            std::move(failed));
        },
        letter_texts(), [this](const services::RecordList &records) { set_table_data(records, 0); });
}

void FundCompanyWidget::set_table_data(const services::RecordList &company_list, int start)
{
    ProgressReporter progress(this, QStringLiteral("渲染基金公司:"));
    QList<QTreeWidgetItem *> rows;
    const qint64 total = qint64(company_list.rows.size());
    for (const services::Record &record : company_list.rows) {
        auto *item = new CustomTreeWidgetItem();
        // The whole record travels with the row, under Qt::UserRole in its first cell.
        item->setData(0, Qt::UserRole, record.map());
        // rows does not yet hold this item, hence the + 1: with start 20, the third record gets 20
        // + 2 + 1 = 23.
        item->setText(0, QString::number(start + rows.size() + 1));
        fill_columns(item, columns(), record);
        rows.append(item);
        progress.report(rows.size(), total);
    }
    // The rows are added in one call after the loop, not one by one while they are being filled.
    append_rows(company_table, rows);
}
