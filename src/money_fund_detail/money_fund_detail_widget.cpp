/*
 * Builds the detail window of one money-market fund: a row of key figures above three tabs. The
 * figures come from one stored bundle of records, read by query_data; the constructor does not
 * call it, so they stay at "--" until a caller does. The tabs load on their own: the earnings page
 * starts its download while it is constructed, and its signals drive the yield page, which shows
 * days from the same download. A reload asked for on the yield page goes back to the earnings
 * page, so one page does all the downloading.
 */
#include "money_fund_detail_widget.h"

#include "earnings_per_ten_thousand_units_trend_widget.h"
#include "seven_day_annualized_yield_trend_widget.h"

#include "fund_detail/detail_window_parts.h"
#include "fund_detail/fund_overview_widget.h"
#include "options/fund_detail_bundle.h"
#include "options/option_config.h"

#include <QLabel>
#include <QTabWidget>

// The dialog is made without a parent, so no other widget owns it. init_ui runs here because
// query_data writes into labels that exist only after it.
MoneyFundDetailWidget::MoneyFundDetailWidget(const QString &fund_code_)
    : QDialog(nullptr), fund_code(fund_code_)
{
    set_up_window(this, 0.7);
    init_ui();
}

void MoneyFundDetailWidget::init_ui()
{
    using detail_window::column;
    using detail_window::plain_label;
    using detail_window::row;

    create_header(this, QString());
    // Until their rows fill them, the figures show none: a fund without its rows in the local
    // database has no earnings or yield of 0.
    lb_ten_thousand_income_date = plain_label(QStringLiteral("--"));
    lb_ten_thousand_income = plain_label(QStringLiteral("--"));
    lb_7_days_annualized_yield = plain_label(QStringLiteral("--"));
    lb_14_days_annualized_yield = plain_label(QStringLiteral("--"));
    lb_28_days_annualized_yield = plain_label(QStringLiteral("--"));
    lb_jajx = detail_window::rating_label();

    // The three pages are made without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    auto *earnings = new MoneyFundEarningsPerTenThousandUnitsTrendWidget(fund_code);
    auto *yield = new MoneyFundSevenDayAnnualizedYieldTrendWidget(fund_code);
    auto *overview = new FundOverviewWidget(fund_code);
    // The yield tab reads the days the earnings tab downloads: it says that the download runs (the
    // first one already, sent as the earnings tab was made), tells its failure too, and its click
    // asks for that download again.
    if (earnings->downloading())
        yield->download_started();
    // This covers later downloads only: the constructor's own history_requested was emitted before
    // anything could be connected.
    connect(earnings, &MoneyFundEarningsPerTenThousandUnitsTrendWidget::history_requested, yield,
            [yield] { yield->download_started(); });
    // The signal also comes when writing the days failed, so the yield page leaves its loading
    // state either way. The current tab is looked up when the signal arrives, not when connecting.
    connect(earnings, &MoneyFundEarningsPerTenThousandUnitsTrendWidget::history_stored, yield,
            [this, yield] { yield->download_done(tabs_view->currentWidget() == yield); });
    connect(earnings, &MoneyFundEarningsPerTenThousandUnitsTrendWidget::history_failed, yield,
            [yield](const services::Failure &failure) { yield->download_failed(failure); });
    // If a download is still running, query_data only shows the stored days again and starts no
    // second one.
    connect(yield, &MoneyFundTrendPage::reload_requested, earnings,
            &MoneyFundEarningsPerTenThousandUnitsTrendWidget::query_data);
    tabs_view->addTab(earnings, QStringLiteral("基金收益走势"));
    tabs_view->addTab(yield, QStringLiteral("7日年化收益率走势"));
    tabs_view->addTab(overview, QStringLiteral("基金概况"));
    // The entries follow the order of the addTab calls: 0 earnings, 1 yield, 2 overview. A tab
    // added or moved above needs the same change here.
    tab_loaders_ = {[earnings] { earnings->query_data(); }, [yield] { yield->query_data(); },
                    [overview] { overview->query_data(); }};
    // Connected after the tabs are added, because adding the first tab to an empty QTabWidget
    // already emits currentChanged.
    connect(tabs_view, &QTabWidget::currentChanged, this,
            [this](int tab_index) { on_tab_view_current_changed(tab_index); });

    lay_out_window(this,
                   {
                       column(row(new QLabel(QStringLiteral("每万份收益")), lb_ten_thousand_income_date),
                              lb_ten_thousand_income),
                       column(new QLabel(QStringLiteral("7日年化")), lb_7_days_annualized_yield),
                       column(new QLabel(QStringLiteral("14日年化")), lb_14_days_annualized_yield),
                       column(new QLabel(QStringLiteral("28日年化")), lb_28_days_annualized_yield),
                   },
                   QStringLiteral("济安金信:"), lb_jajx);
}

void MoneyFundDetailWidget::query_data()
{
    query_fund_overview();
}

void MoneyFundDetailWidget::query_fund_overview()
{
    // An empty bundle leaves the labels as they are.
    const FundDetailBundle bundle = OptionConfig::query_money_fund_overview_detail(fund_code);
    if (!bundle.isEmpty())
        handle_fund_basic_info(bundle);
}

// Each record fills its own labels independently of the others. A fund with a net value record but
// no rank record, for example, gets its 7-day yield while the 14-day and 28-day ones keep their
// "--".
void MoneyFundDetailWidget::handle_fund_basic_info(const FundDetailBundle &fund_info)
{
    using detail_window::set_colored_number;
    using detail_window::value_text;

    // A section whose record is absent is skipped; null fields show as empty texts.
    if (const auto archive = fund_info.get<OpenFundArchive>(FundDetailBundle::ARCHIVE_INFO))
        show_archive(this, *archive);
    if (const auto earnings = fund_info.get<MoneyFundRealTimeEarnings>(FundDetailBundle::NET_VALUE_INFO)) {
        lb_ten_thousand_income_date->setText(QStringLiteral("(") + value_text(earnings->today_date) +
                                             QStringLiteral(")"));
        // Earnings that are no figure are stored as NULL and shown as "--".
        const QVariant &income = earnings->last_day_earnings_per_ten_thousand_units;
        // Only a null becomes "--"; a stored 0 is not null and is passed on as a figure.
        set_colored_number(lb_ten_thousand_income, income.isNull() ? QVariant(QStringLiteral("--")) : income);
        set_colored_number(lb_7_days_annualized_yield, earnings->last_day_seven_day_annualized_yield, true);
    }
    if (const auto rank = fund_info.get<MoneyFundRank>(FundDetailBundle::RANK_INFO)) {
        set_colored_number(lb_14_days_annualized_yield, rank->annualized_yield_14_days, true);
        set_colored_number(lb_28_days_annualized_yield, rank->annualized_yield_28_days, true);
    }
    if (const auto overview = fund_info.get<FundOverView>(FundDetailBundle::OVERVIEW_INFO))
        show_overview(*overview);
    if (const auto rating = fund_info.get<FundRatingSummary>(FundDetailBundle::RATING_INFO)) {
        lb_chenxing->setText(detail_window::rating_stars(rating->chenxing_securities));
        lb_jajx->setText(detail_window::rating_stars(rating->jianjinxing_securities));
    }
}
