#include "fund_data/fund_heavily_held_stock_widget.h"

#include "common/clock.h"
#include "components/list_failure.h"
#include "components/row_keep.h"
#include "services/market_stats.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <optional>

namespace {

using fund_data::StatsColumn;

fund_data::MarketStatsPage::Options page_options()
{
    return {QStringLiteral("基金重仓股"),
            QStringLiteral("最近日期数据或有异常，请更换日期再试。"),
            true,
            false,
            {
                StatsColumn::number(QStringLiteral("序号"), 80),
                StatsColumn::value(QStringLiteral("股票代码"), 80, "股票代码", {}, true),
                StatsColumn::value(QStringLiteral("股票简称"), 120, "股票简称", {}, true),
                StatsColumn::period(QStringLiteral("报告期"), 120, "报告期"),
                StatsColumn::value(QStringLiteral("基金覆盖家数"), 100, "基金覆盖家数"),
                StatsColumn::value(QStringLiteral("持股总数"), 120, "持股总数"),
                // The header less its unit, as the other report pages name their keys.
                StatsColumn::value(QStringLiteral("持股总市值(万元)"), 120, "持股总市值"),
            }};
}

} // namespace

FundHeavilyHeldStockWidget::FundHeavilyHeldStockWidget(PageHost *host, QWidget *parent)
    : MarketStatsPage(host, page_options(), parent)
{
    fill_report_dates([this](const QString &text) { on_combo_report_date_current_text_changed(text); });
    connect(refresh_button(), &QPushButton::clicked, this, &FundHeavilyHeldStockWidget::on_action_refresh);
    connect(table()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &FundHeavilyHeldStockWidget::on_table_vscroll_bar_value_changed);
    // Its pages come on scroll: a reload keeps the chosen stock as the list frames do.
    RowKeep::install(table());
}

QStringList FundHeavilyHeldStockWidget::generate_quarter_end_dates(int start_year)
{
    return fund_data::quarter_end_dates(start_year, Clock::today());
}

void FundHeavilyHeldStockWidget::refresh()
{
    restart(report_date_combo()->currentText());
}

void FundHeavilyHeldStockWidget::on_combo_report_date_current_text_changed(const QString &text)
{
    restart(text);
}

void FundHeavilyHeldStockWidget::on_action_refresh()
{
    refresh();
}

void FundHeavilyHeldStockWidget::restart(const QString &report_date)
{
    // The new load is registered before the table is emptied: the scroll bar's jump back to the
    // top then asks for nothing until page 1 has arrived. The jump is made here: left to the
    // table's next layout, it could come after page 1 and leave the view at the end of page 1,
    // which asks for page 2 unasked.
    const PagingController::Request request = paging_.reload();
    begin_load();
    table()->clear();
    table()->verticalScrollBar()->setValue(0);
    request_query_fund_report_stock_cninfo(report_date, request);
}

void FundHeavilyHeldStockWidget::on_table_vscroll_bar_value_changed(int value)
{
    const std::optional<PagingController::Request> request =
        paging_.next_page(value, table()->verticalScrollBar()->maximum());
    if (request)
        request_query_fund_report_stock_cninfo(report_date_combo()->currentText(), *request);
}

void FundHeavilyHeldStockWidget::request_query_fund_report_stock_cninfo(
    const QString &report_date, const PagingController::Request &request)
{
    emit status_bar_text_changed(QStringLiteral("开始查询基金重仓股..."));
    auto [done, failed] = reply_handlers([this, request](const fund_data::StatsReply &reply) {
        handle_query_fund_report_stock_cninfo_response(reply, request);
    });
    QNetworkReply *reply =
        services::fetch_fund_heavily_held_stocks(report_date, request.page, this, done, failed);
    track_download(reply, QStringLiteral("查询基金重仓股:"), generation_.current());
}

void FundHeavilyHeldStockWidget::handle_query_fund_report_stock_cninfo_response(
    const fund_data::StatsReply &reply, const PagingController::Request &request)
{
    if (request.generation != paging_.generation())
        return; // a restart superseded this load
    auto fail = [this, &request](const QString &box_text, const QString &text, bool warning = false) {
        if (!paging_.page_failed(request.generation))
            return;
        // A first page that did not come says so in the table's place; a later one is marked below
        // the rows shown (the paging stays where it was; a click there asks for it again). Either is
        // told by ViewLoad's rule: a box only over the page on screen; the status line ends with
        // the failure and its reason.
        const ViewLoad::Box box = warning ? ViewLoad::Box::warning() : ViewLoad::Box::error();
        if (request.page != 1) {
            next_page_failed(request.page, box_text, text, box, [this]() {
                if (const std::optional<PagingController::Request> again = paging_.next_page())
                    request_query_fund_report_stock_cninfo(report_date_combo()->currentText(), *again);
            });
        } else if (warning) {
            load_empty(text, box);
        } else {
            ViewLoad::Tell tell;
            tell.box = box;
            tell.heading = ViewLoad::load_failed_text();
            tell_load_failure(table_load(), box_text, text, tell);
        }
    };
    if (reply.failure) {
        fail(reply.failure->text, with_reason(*reply.failure));
        return;
    }
    if (!reply.rows.has_data) {
        const QString empty = QStringLiteral("查询基金重仓股为空.");
        fail(empty, empty, true);
        return;
    }
    const int page_size = reply.rows.page_size.value_or(default_page_size);
    PagingController::Numbers numbers;
    numbers.page_size = page_size;
    // The elements left out count as the reply's rows when the page judges its paging.
    numbers.rows = reply.rows.rows.size() + reply.rows.left_out;
    if (const QString fault = paging_.fault(numbers, page_size, QStringLiteral("results"));
        !fault.isEmpty()) {
        const QString text = QStringLiteral("解析基金重仓股数据异常:") + fault;
        fail(text, text);
        return;
    }
    // Rows are numbered from the page this reply answers, whenever it lands, in pages of the
    // page's own size (the reply's page_size numbers nothing).
    if (!paging_.page_arrived(request.generation, request.page, reply.rows.page_count))
        return;
    if (request.page == 1)
        take_reply_rows(); // emptied at the restart already: the notice goes
    else
        next_page_arrived();
    // Said only for a page that came and is shown.
    emit status_bar_text_changed(QStringLiteral("完成查询基金重仓股."));
    set_table_data(reply.rows.rows, (request.page - 1) * default_page_size + 1);
    report_left_out(reply.rows);
}

void FundHeavilyHeldStockWidget::set_table_data(const QList<services::Record> &stock_list, int first_number)
{
    append_rows(stock_list, first_number, QStringLiteral("渲染基金重仓股:"));
}
