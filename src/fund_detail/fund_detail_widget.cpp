/*
 * Builds a fund's detail window: a header of net value figures and ratings above a row of tabs.
 * The header is filled by query_data, which picks a stored bundle by fund type and available data
 * and then copies over whichever parts it holds. The tabs are independent of that: each page is
 * made and queried when it is first shown. Only the two trend pages are linked, through signals
 * and unit_page_.
 */
#include "fund_detail_widget.h"

#include "cumulative_net_value_trend_widget.h"
#include "detail_window_parts.h"
#include "fund_analysis_widget.h"
#include "fund_announcement_widget.h"
#include "fund_bond_hold_widget.h"
#include "fund_dividend_widget.h"
#include "fund_individual_hold_widget.h"
#include "fund_industry_hold_widget.h"
#include "fund_manager_widget.h"
#include "fund_overview_widget.h"
#include "fund_performance_widget.h"
#include "fund_split_widget.h"
#include "fund_stock_hold_widget.h"
#include "unit_net_value_trend_widget.h"

#include "options/fund_detail_bundle.h"
#include "options/option_config.h"

#include <QLabel>
#include <QTabWidget>

#include <type_traits>

// The dialog has no parent, so no other widget owns it. The code and the type are set before
// init_ui because add_pages copies them into the page makers.
FundDetailWidget::FundDetailWidget(const QString &fund_code_, FundPrimaryClassification fund_type)
    : QDialog(nullptr), fund_code(fund_code_), fund_primary_type(fund_type)
{
    set_up_window(this, 0.85);
    init_ui();
}

void FundDetailWidget::init_ui()
{
    using detail_window::column;
    using detail_window::plain_label;
    using detail_window::row;

    create_header(this, QStringLiteral("--"));
    // Until a value row fills them, the figures show none: a fund without its row in the local
    // database has no value of 0.
    lb_net_value_date = plain_label(QStringLiteral("--"));
    lb_net_value = plain_label(QStringLiteral("--"));
    lb_cumulative_net_value = plain_label(QStringLiteral("--"));
    lb_daily_growth_value = plain_label(QStringLiteral("--"));
    lb_daily_growth_rate = plain_label(QStringLiteral("--"));
    lb_zhaoshang = detail_window::rating_label(QStringLiteral("--"));

    add_pages();
    connect(tabs_view, &QTabWidget::currentChanged, this,
            [this](int tab_index) { on_tab_view_current_changed(tab_index); });
    // The signal is connected only after the pages are added, so the first tab becoming current
    // goes unheard; this call does its work by hand.
    on_tab_view_current_changed(tabs_view->currentIndex());

    lay_out_window(this,
                   {
                       column(row(new QLabel(QStringLiteral("单位净值")), lb_net_value_date), lb_net_value),
                       column(new QLabel(QStringLiteral("累计净值")), lb_cumulative_net_value),
                       column(new QLabel(QStringLiteral("日增长值")), lb_daily_growth_value),
                       column(new QLabel(QStringLiteral("日增长率")), lb_daily_growth_rate),
                   },
                   QStringLiteral("招商评级:"), lb_zhaoshang);
}

void FundDetailWidget::add_pages()
{
    // Each page is built when its tab is first shown: opening the window builds the first only.
    auto add = [this](const QString &title, auto make) {
        using Page = std::remove_pointer_t<decltype(make())>;
        // Page is the exact class that the maker returns, so the cast reaches that class's own
        // query_data. It relies on being handed the very page that this maker built.
        add_page_on_first_show(title, make, [](QWidget *page) { static_cast<Page *>(page)->query_data(); });
    };
    // The makers run long after this function has returned, so they capture these copies by value.
    const QString code = fund_code;
    const FundPrimaryClassification type = fund_primary_type;
    add(QStringLiteral("单位净值走势"), [this, code, type] {
        auto *page = new FundUnitNetValueTrendWidget(code, type);
        // Remembered so that the cumulative tab can ask this page for its download and hear of its
        // failure.
        unit_page_ = page;
        return page;
    });
    // The cumulative tab reads the days the first tab downloads: it is told of that download's
    // failure, and asks for it again (unless it is on its way) when none are stored.
    add(QStringLiteral("累计收益率走势"), [this, code, type] {
        auto *page = new FundCumulativeNetValueTrendWidget(code, type);
        connect(page, &FundCumulativeNetValueTrendWidget::unit_history_wanted, this, [this] {
            // Checked when the signal arrives, not when it is connected. A download that is
            // running or still being stored is left to finish rather than started again.
            if (unit_page_ && !unit_page_->downloading() && !unit_page_->storing())
                unit_page_->query_data();
        });
        // The first tab is shown while the window is being built, so the unit page normally exists
        // by the time this one is made. The connection is made once, here.
        if (unit_page_)
            connect(unit_page_, &FundUnitNetValueTrendWidget::history_failed, page,
                    &FundCumulativeNetValueTrendWidget::unit_history_failed);
        return page;
    });
    add(QStringLiteral("基金业绩"), [code] { return new FundPerformanceWidget(code); });
    add(QStringLiteral("基金分析"), [code] { return new FundAnalysisWidget(code); });
    add(QStringLiteral("基金概况"), [code] { return new FundOverviewWidget(code); });
    add(QStringLiteral("基金持仓"), [code] { return new FundStockHoldWidget(code); });
    add(QStringLiteral("债券持仓"), [code] { return new FundBondHoldWidget(code); });
    add(QStringLiteral("行业配置"), [code] { return new FundIndustryHoldWidget(code); });
    add(QStringLiteral("资产配置"), [code] { return new FundIndividualHoldWidget(code); });
    add(QStringLiteral("分红送配"), [code] { return new fund_detail::FundDividendWidget(code); });
    add(QStringLiteral("基金拆分"), [code] { return new fund_detail::FundSplitWidget(code); });
    add(QStringLiteral("基金经理"), [code] { return new fund_detail::FundManagerWidget(code); });
    add(QStringLiteral("基金公告"), [code] { return new FundAnnouncementWidget(code); });
}

void FundDetailWidget::query_data()
{
    // Fills the header only; the pages load their own data.
    query_fund_overview();
}

void FundDetailWidget::query_fund_overview()
{
    FundDetailBundle bundle;
    // A stored rating row decides which query is used, for exchange traded and other funds alike.
    const bool rated = !OptionConfig::query_fund_rating_by_fund_code(fund_code).isEmpty();
    if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        bundle = rated ? OptionConfig::query_exchange_fund_overview_detail(fund_code)
                       : OptionConfig::query_exchange_fund_overview_detail_without_rating(fund_code);
    } else if (rated) {
        // For a fund that is not exchange traded the choice falls in steps: with a rating, the
        // full detail; without one but with a stored net value, the detail without rating; with
        // neither, just the archive and the overview.
        bundle = OptionConfig::query_open_fund_overview_detail(fund_code);
    } else if (!OptionConfig::query_fund_net_value_by_code(fund_code).isEmpty()) {
        bundle = OptionConfig::query_open_fund_overview_detail_without_rating(fund_code);
    } else {
        bundle = OptionConfig::query_fund_archive_and_overview(fund_code);
    }
    // An empty bundle changes nothing, so the header keeps its "--" texts.
    if (!bundle.isEmpty())
        handle_fund_basic_info(bundle);
}

void FundDetailWidget::handle_fund_basic_info(const FundDetailBundle &fund_info)
{
    using detail_window::set_colored_number;
    using detail_window::value_text;

    // Each part of the bundle is optional and is handled on its own; one that is absent leaves its
    // labels as they were.
    if (const auto archive = fund_info.get<OpenFundArchive>(FundDetailBundle::ARCHIVE_INFO))
        show_archive(this, *archive);

    // Generic because the two net value records are separate types that share these field names.
    auto show_value = [&](const auto &value) {
        lb_net_value_date->setText(QStringLiteral("(") + value_text(value.today_date) + QStringLiteral(")"));
        set_colored_number(lb_net_value, value.last_day_net_value);
        set_colored_number(lb_cumulative_net_value, value.last_day_cumulative_net_value);
        set_colored_number(lb_daily_growth_value, value.daily_growth_value);
        set_colored_number(lb_daily_growth_rate, value.daily_growth_rate, true);
    };
    // Both record types are stored under the same key, so the type asked for has to follow the
    // same fund classification that chose the query.
    if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        if (const auto value = fund_info.get<ExchangeTradedFundNetValue>(FundDetailBundle::NET_VALUE_INFO))
            show_value(*value);
    } else if (const auto value = fund_info.get<FundNetValue>(FundDetailBundle::NET_VALUE_INFO)) {
        show_value(*value);
    }

    if (const auto overview = fund_info.get<FundOverView>(FundDetailBundle::OVERVIEW_INFO))
        show_overview(*overview);

    // Both ratings come from one summary record, so they are updated together or not at all.
    if (const auto rating = fund_info.get<FundRatingSummary>(FundDetailBundle::RATING_INFO)) {
        lb_chenxing->setText(detail_window::rating_stars(rating->chenxing_securities));
        lb_zhaoshang->setText(detail_window::rating_stars(rating->zhaoshang_securities));
    }
}
