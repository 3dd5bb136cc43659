/*
 * Shows funds ranked by dividends, page by page. DirectoryList requests the pages and hands their
 * records to set_table_data(), which merges them by fund code, builds the rows and appends them to
 * the table. The refresh button and the callback given to the table both call refresh(), which
 * reloads through list_. That pointer is set at the end of construction, after the table it works
 * on, so refresh() must not run earlier.
 */
#include "fund_data/fund_dividend_rank_widget.h"

#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/list_columns.h"
#include "fund_data/page_frame.h"
#include "services/directory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace fund_data;

namespace {

// The date of a date-time text ("2020-01-02T00:00:00" gives "2020-01-02").
QString date_format(const services::Value &value)
{
    // A text without a "T" is its own first section and comes back whole.
    return value_text(value).section(QLatin1Char('T'), 0, 0);
}

const ListColumns &columns()
{
    using Style = ListColumn::Style;
    // The common fund columns come first and the three dividend columns follow them. The same list
    // sets the headers and fills the cells, so both share one order.
    static const ListColumns columns =
        fund_columns() +
        ListColumns{
            {QStringLiteral("累计分红(元/份)"), 0, "cumulative_dividends", fixed4_format, Style::Bold},
            {QStringLiteral("累计次数"), 0, "cumulative_count", nullptr, Style::Bold},
            {QStringLiteral("成立日期"), 0, "establishment_date", date_format},
        };
    return columns;
}

} // namespace

FundDividendRankWidget::FundDividendRankWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    // Has to come first: it creates dividend_table, which is styled next and then passed to the
    // DirectoryList.
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.fetch_page = services::fetch_fund_dividend_rank_page;
    options.texts = ListTexts::about(QStringLiteral("基金分红排行"));
    options.download_label = QStringLiteral("查询基金分红排行:");
    options.page_size = Settings::PAGE_SIZE;
    options.reload_text = QStringLiteral("开始查询基金分红排行信息...");
    options.reply_text = QStringLiteral("返回基金分红排行信息.");
    list_ = new DirectoryList(this, dividend_table, options);
    list_->draw_page = [this](const services::RecordList &records, int start) {
        set_table_data(records, start);
    };
}

void FundDividendRankWidget::init_ui()
{
    auto *title = make_page_title(QStringLiteral("基金分红排行"), this);
    auto *btn_refresh = make_refresh_button(this);
    connect(btn_refresh, &QPushButton::clicked, this, &FundDividendRankWidget::refresh);
    auto *header = header_row(title, {btn_refresh});
    dividend_table = build_dividend_list_table();
    stack_page(this, header, dividend_table);
}

DelegatedTable *FundDividendRankWidget::build_dividend_list_table()
{
    // The callback is only stored here, at a time when list_ is still null.
    auto *table = new DelegatedTable(this, [this]() { refresh(); });
    set_columns(table, columns());
    resize_columns(table);
    return table;
}

void FundDividendRankWidget::load_style()
{
    style_table(dividend_table);
}

void FundDividendRankWidget::refresh()
{
    list_->reload();
}

void FundDividendRankWidget::set_table_data(const services::RecordList &dividend_list, int start)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染基金分红排行表..."));
    FundRowBuilder builder(this, QStringLiteral("渲染基金分红排行:"));
    const int left_out = dividend_list.left_out;
    // Row numbers and progress are counted over the merged list, not over the records as received.
    QList<services::Record> rows = merge_by_fund_code(dividend_list.rows);
    const qsizetype total = rows.size();
    QList<QTreeWidgetItem *> items;
    for (services::Record &record : rows) {
        // The record is moved into the row, so the cells below are filled from item->record() and
        // no longer from record.
        FundRow *item = builder.fund_row(std::move(record));
        // The number goes into column 1, not 0. With start 40, the first row of the page gets 40 +
        // 0 + 1 = 41.
        item->setText(1, QString::number(start + items.size() + 1));
        fill_columns(item, columns(), item->record());
        items.append(item);
        builder.row_done(items.size(), total);
    }
    dividend_table->append_rows(items);
    // Repeated after the append, since the sizing at construction took place without rows.
    resize_columns(dividend_table);
    emit status_bar_text_changed(QStringLiteral("基金分红排行表渲染完毕."));
    // Sent after the closing text, which would otherwise replace it in the status line.
    if (left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(left_out));
}
