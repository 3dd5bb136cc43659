/*
 * Shows a fund's stored record as a fixed table and, below it, three investment texts fetched over
 * the network. query_data fills the table from OptionConfig first and only then starts the
 * request, so the table can be read while the texts are on their way. Each request takes a
 * generation number, and its callbacks compare that number before they touch the labels or the
 * view_load, so an older reply can't overwrite a newer one. A reload repeats the request alone and
 * leaves the table as it is.
 */
#include "fund_overview_widget.h"

#include "detail_window_parts.h"

#include "components/vflow_layout.h"
#include "components/view_load.h"
#include "options/option_config.h"
#include "services/fund_detail_info.h"

#include <QHeaderView>
#include <QLabel>
#include <QNetworkReply>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString title_style = QStringLiteral("font-size:16px; font-weight:bold;");

// The label has no parent yet; the layout the caller adds it to hands it to that layout's widget,
// which then owns it.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(title_style);
    return label;
}

} // namespace

FundOverviewWidget::FundOverviewWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundOverviewWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption(QStringLiteral("基金概况")), 0, Qt::AlignLeft);

    // The size must match what fund_to_table_rows returns, because query_data never resizes the
    // table: an eleventh row there would not appear unless the 10 grows too.
    table = new QTableWidget(10, 4, this);
    table->setHorizontalHeaderLabels({QString(), QString(), QString(), QString()});
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(true);
    layout->addWidget(table, 5);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The flow layout is set and filled before setWidget, which makes the scroll area the owner of
    // this parentless widget.
    auto *inner = new QWidget;
    auto *flow = new QVFlowLayout;
    flow->setContentsMargins(5, 5, 5, 5);
    inner->setLayout(flow);
    lb_invest_target = detail_window::plain_label(QStringLiteral("--"));
    lb_invest_strategy = detail_window::plain_label(QStringLiteral("--"));
    lb_invest_compare_base = detail_window::plain_label(QStringLiteral("--"));
    flow->addWidget(caption(QStringLiteral("投资目标")));
    flow->addWidget(lb_invest_target);
    flow->addWidget(caption(QStringLiteral("投资策略")));
    flow->addWidget(lb_invest_strategy);
    flow->addWidget(caption(QStringLiteral("业绩比较基准")));
    flow->addWidget(lb_invest_compare_base);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 5);
    profile = scroll;
    // The load view covers the scroll area only. The lambda reads fund_code when it runs, not when
    // the tab is built.
    view_load = detail_window::tab_load(profile, [this] { request_query_fund_basic_info(fund_code); });
}

// List position is screen position: the second list, which starts with "基金代码", becomes table row
// 1, with the code itself in column 1.
QList<QStringList> FundOverviewWidget::fund_to_table_rows(const FundOverView &fund)
{
    using detail_window::value_text;
    // Taking the values as QVariant lets one helper serve fields of different types. Labels must
    // stay at positions 0 and 2, since query_data colours the cells by column parity.
    auto row = [](const QString &l1, const QVariant &v1, const QString &l2, const QVariant &v2) {
        return QStringList{l1, value_text(v1), l2, value_text(v2)};
    };
    return {
        row(QStringLiteral("基金全称"), fund.fund_name, QStringLiteral("基金简称"), fund.fund_abbr),
        row(QStringLiteral("基金代码"), fund.fund_code, QStringLiteral("基金类型"), fund.fund_type),
        row(QStringLiteral("发行日期"), fund.publish_date, QStringLiteral("成立日期/规模"),
            fund.establishment_date),
        row(QStringLiteral("净资产规模"), fund.asset_size, QStringLiteral("份额规模"),
            fund.market_share_size),
        row(QStringLiteral("基金管理人"), fund.fund_company, QStringLiteral("基金托管人"), fund.fund_hosting),
        row(QStringLiteral("基金经理人"), fund.fund_manager, QStringLiteral("成立以来分红"),
            fund.distribute_since_establishment),
        row(QStringLiteral("管理费率"), fund.manage_fee_rate, QStringLiteral("托管费率"),
            fund.hosting_fee_rate),
        row(QStringLiteral("销售服务费率"), fund.sell_service_fee_rate, QStringLiteral("最高认购费率"),
            fund.max_subscription_fee_rate),
        row(QStringLiteral("最高申购费率"), fund.max_purchase_fee_rate, QStringLiteral("最高赎回费率"),
            fund.max_redeem_fee_rate),
        row(QStringLiteral("业绩比较基准"), fund.performance_benchmark, QStringLiteral("跟踪标的"),
            fund.tracked_target),
    };
}

// Without a stored overview nothing happens at all: the table keeps its content and no request is
// started, so on a first call the three texts stay at "--".
void FundOverviewWidget::query_data()
{
    const std::optional<FundOverView> overview = OptionConfig::query_open_fund_overview(fund_code);
    if (!overview)
        return;
    const QList<QStringList> rows = fund_to_table_rows(*overview);
    // Painting is held back while the forty cells are set, then switched on again below. setItem
    // deletes the item a cell held before, so a repeated call replaces the cells.
    table->setUpdatesEnabled(false);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            auto *item = new QTableWidgetItem(rows.at(r).at(c));
            item->setBackground(c % 2 == 0 ? QColor(Qt::lightGray) : QColor(Qt::white));
            table->setItem(r, c, item);
        }
    }
    // Heights are measured after the cells are filled, because wrapped text decides how tall a row
    // must be.
    table->resizeRowsToContents();
    table->setUpdatesEnabled(true);
    request_query_fund_basic_info(fund_code);
}

void FundOverviewWidget::request_query_fund_basic_info(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = generation_.supersede(load_);
    detail_window::load_started(view_load);
    load_ = services::fetch_fund_basic_info(
        code, this,
        [this, generation](const services::FundBasicInfo &info) {
            // If a reload starts while an earlier read still runs, the earlier callback holds an
            // outdated number and leaves here, before it could end the sign that now belongs to
            // the newer read.
            if (!generation_.is_current(generation))
                return;
            detail_window::load_done(view_load);
            lb_invest_target->setText(info.invest_target);
            lb_invest_strategy->setText(info.invest_strategy);
            lb_invest_compare_base->setText(info.compare_base);
            // Never set back to false: a later failure doesn't touch the labels, so they still
            // hold an answer, and load_failed is told so.
            loaded_once_ = true;
        },
        [this, generation](const services::Failure &failure) {
            if (generation_.is_current(generation))
                detail_window::load_failed(view_load, failure, loaded_once_);
        });
    // The sign is over the texts that are on their way; the table shows what is stored.
    detail_window::follow(view_load, load_.data());
}

// Splits the width 1:3:1:3 between labels and values. At a width of 805, w is 100 and the first
// three columns get 100, 300 and 100; the last section is stretched, so it takes what they leave.
void FundOverviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() / 8;
    table->setColumnWidth(0, w);
    table->setColumnWidth(1, 3 * w);
    table->setColumnWidth(2, w);
    table->setColumnWidth(3, 3 * w);
}
