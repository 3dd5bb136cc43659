#include "fund_data/fund_dividend_rank_widget.h"

#include "common/json_read.h"
#include "common/settings.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_list_cells.h"
#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"
#include "fund_data/page_frame.h"

#include <QPushButton>

using namespace fund_data;

FundDividendRankWidget::FundDividendRankWidget(PageHost *, QWidget *parent) : BasicWidget(parent)
{
    init_ui();
    load_style();
    DirectoryList::Options options;
    options.path = QStringLiteral("/fund/fund_dividend_rank_pagination");
    options.texts = ListTexts::about(QStringLiteral("基金分红排行"));
    options.download_label = QStringLiteral("查询基金分红排行:");
    options.page_size = Settings::PAGE_SIZE;
    options.reload_text = QStringLiteral("开始查询基金分红排行信息...");
    options.reply_text = QStringLiteral("返回基金分红排行信息.");
    list_ = new DirectoryList(this, dividend_table, options);
    list_->draw_page = [this](const nlohmann::ordered_json &data, int start) { set_table_data(data, start); };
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
    auto *table = new DelegatedTable(this, [this]() { refresh(); });
    table->setHeaderLabels({QStringLiteral("关注"), QStringLiteral("序号"), QStringLiteral("基金代码"),
                            QStringLiteral("基金简称"), QStringLiteral("累计分红(元/份)"),
                            QStringLiteral("累计次数"), QStringLiteral("成立日期")});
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

void FundDividendRankWidget::set_table_data(const nlohmann::ordered_json &dividend_list, int start)
{
    emit status_bar_text_changed(QStringLiteral("开始渲染基金分红排行表..."));
    FundRowBuilder builder(this, QStringLiteral("渲染基金分红排行:"));
    int left_out = 0;
    nlohmann::ordered_json rows = merge_by_fund_code(coded_rows(dividend_list, &left_out));
    const std::size_t total = rows.size();
    QList<QTreeWidgetItem *> items;
    for (nlohmann::ordered_json &record : rows) {
        FundRow *item = builder.fund_row(std::move(record));
        const nlohmann::ordered_json &row = item->record();
        item->setText(1, QString::number(start + items.size() + 1));
        set_fund_cells(item, row, 2);
        item->setText(4, fixed_text(row, "cumulative_dividends", 4));
        item->setFont(4, bold_font());
        item->setText(5, value_text(row, "cumulative_count"));
        item->setFont(5, bold_font());
        const QString established = value_text(row, "establishment_date");
        item->setText(6, established.section(QLatin1Char('T'), 0, 0));
        items.append(item);
        builder.row_done(items.size(), total);
    }
    dividend_table->append_rows(items);
    resize_columns(dividend_table);
    emit status_bar_text_changed(QStringLiteral("基金分红排行表渲染完毕."));
    if (left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(left_out));
}
