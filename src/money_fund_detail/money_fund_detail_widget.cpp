#include "money_fund_detail_widget.h"

#include "earnings_per_ten_thousand_units_trend_widget.h"
#include "seven_day_annualized_yield_trend_widget.h"

#include "fund_detail/detail_window_parts.h"
#include "fund_detail/fund_overview_widget.h"
#include "options/fund_detail_bundle.h"
#include "options/option_config.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QHBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(first);
    layout->addWidget(second);
    return layout;
}

QVBoxLayout *lines(QLayout *first, QLayout *second)
{
    auto *layout = new QVBoxLayout;
    layout->addLayout(first);
    layout->addLayout(second);
    return layout;
}

QVBoxLayout *lines(QWidget *first, QWidget *second)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(first);
    layout->addWidget(second);
    return layout;
}

} // namespace

MoneyFundDetailWidget::MoneyFundDetailWidget(const QString &fund_code_)
    : QDialog(nullptr), fund_code(fund_code_)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("基金详情"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/images/fund_archive.png")));
    detail_window::place_on_primary_screen(this, 0.7, 0.7);
    init_ui();
}

void MoneyFundDetailWidget::init_ui()
{
    using detail_window::plain_label;

    lb_fund_abbr = plain_label();
    lb_fund_abbr->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold;"));
    lb_fund_code = plain_label();
    lb_fund_code->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold; color:#0F62FE;"));
    lb_fund_type = plain_label();
    auto *layout_name = new QHBoxLayout;
    layout_name->addWidget(lb_fund_abbr);
    layout_name->addWidget(lb_fund_code);
    layout_name->addWidget(lb_fund_type);
    layout_name->addStretch();

    lb_ten_thousand_income_date = plain_label(QStringLiteral("--"));
    lb_ten_thousand_income = plain_label(QStringLiteral("0"));
    lb_7_days_annualized_yield = plain_label(QStringLiteral("0"));
    lb_14_days_annualized_yield = plain_label(QStringLiteral("0"));
    lb_28_days_annualized_yield = plain_label(QStringLiteral("0"));
    lb_invest_scale = plain_label(QStringLiteral("资产规模:"));
    lb_establishment_date = plain_label(QStringLiteral("成立日期:"));
    lb_fund_manager = plain_label(QStringLiteral("基金经理:"));
    lb_fund_company = plain_label(QStringLiteral("基金公司:"));
    lb_chenxing = plain_label();
    lb_jajx = plain_label();
    const QString star_style = QStringLiteral("font-size:14px; color:#FFB600;");
    lb_chenxing->setStyleSheet(star_style);
    lb_jajx->setStyleSheet(star_style);

    const QList<QLayout *> groups = {
        [&] {
            auto *layout = new QVBoxLayout;
            layout->addLayout(pair(new QLabel(QStringLiteral("每万份收益")), lb_ten_thousand_income_date));
            layout->addWidget(lb_ten_thousand_income);
            return static_cast<QLayout *>(layout);
        }(),
        lines(new QLabel(QStringLiteral("7日年化")), lb_7_days_annualized_yield),
        lines(new QLabel(QStringLiteral("14日年化")), lb_14_days_annualized_yield),
        lines(new QLabel(QStringLiteral("28日年化")), lb_28_days_annualized_yield),
        lines(lb_invest_scale, lb_establishment_date),
        lines(lb_fund_manager, lb_fund_company),
        lines(pair(new QLabel(QStringLiteral("晨星评级:")), lb_chenxing),
              pair(new QLabel(QStringLiteral("济安金信:")), lb_jajx)),
    };
    auto *layout_fund_main_info = new QHBoxLayout;
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0)
            layout_fund_main_info->addWidget(separator());
        layout_fund_main_info->addLayout(groups.at(i));
    }

    tabs_view = new QTabWidget(this);
    tabs_view->setTabsClosable(false);
    auto *earnings = new MoneyFundEarningsPerTenThousandUnitsTrendWidget(fund_code);
    auto *yield = new MoneyFundSevenDayAnnualizedYieldTrendWidget(fund_code);
    auto *overview = new FundOverviewWidget(fund_code);
    tabs_view->addTab(earnings, QStringLiteral("基金收益走势"));
    tabs_view->addTab(yield, QStringLiteral("7日年化收益率走势"));
    tabs_view->addTab(overview, QStringLiteral("基金概况"));
    page_loaders_ = {[earnings] { earnings->query_data(); }, [yield] { yield->query_data(); },
                     [overview] { overview->query_data(); }};
    connect(tabs_view, &QTabWidget::currentChanged, this,
            &MoneyFundDetailWidget::on_tab_view_current_changed);
    tabs_view->setStyleSheet(detail_window::tab_style());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layout_name);
    layout->addLayout(layout_fund_main_info);
    layout->addWidget(tabs_view);
}

void MoneyFundDetailWidget::on_tab_view_current_changed(int)
{
    const int index = tabs_view->currentIndex();
    if (index >= 0 && index < static_cast<int>(page_loaders_.size()))
        page_loaders_[index]();
}

void MoneyFundDetailWidget::query_data()
{
    query_fund_overview();
}

void MoneyFundDetailWidget::query_fund_overview()
{
    const FundDetailBundle bundle = OptionConfig::query_money_fund_overview_detail(fund_code);
    if (!bundle.isEmpty())
        handle_fund_basic_info(bundle);
}

void MoneyFundDetailWidget::handle_fund_basic_info(const FundDetailBundle &fund_info)
{
    using detail_window::set_colored_number;
    using detail_window::value_text;

    // A section whose record is absent is skipped; null fields show as empty texts.
    if (const auto archive = fund_info.get<OpenFundArchive>(FundDetailBundle::ARCHIVE_INFO)) {
        const QString abbr = value_text(archive->fund_abbr);
        const QString code = value_text(archive->fund_code);
        setWindowTitle(QStringLiteral("基金详情-") + abbr + QStringLiteral("(") + code + QStringLiteral(")"));
        lb_fund_abbr->setText(abbr);
        lb_fund_code->setText(QStringLiteral("(") + code + QStringLiteral(")"));
        lb_fund_type->setText(value_text(archive->fund_type));
    }
    if (const auto earnings = fund_info.get<MoneyFundRealTimeEarnings>(FundDetailBundle::NET_VALUE_INFO)) {
        lb_ten_thousand_income_date->setText(QStringLiteral("(") + value_text(earnings->today_date) +
                                             QStringLiteral(")"));
        set_colored_number(lb_ten_thousand_income, earnings->last_day_earnings_per_ten_thousand_units);
        set_colored_number(lb_7_days_annualized_yield, earnings->last_day_seven_day_annualized_yield);
    }
    if (const auto rank = fund_info.get<MoneyFundRank>(FundDetailBundle::RANK_INFO)) {
        set_colored_number(lb_14_days_annualized_yield, rank->annualized_yield_14_days, true);
        set_colored_number(lb_28_days_annualized_yield, rank->annualized_yield_28_days, true);
    }
    if (const auto overview = fund_info.get<FundOverView>(FundDetailBundle::OVERVIEW_INFO)) {
        lb_establishment_date->setText(QStringLiteral("成立日期:") +
                                       value_text(overview->establishment_date));
        lb_invest_scale->setText(QStringLiteral("资产规模:") + value_text(overview->asset_size));
        lb_fund_manager->setText(QStringLiteral("基金经理:") + value_text(overview->fund_manager));
        lb_fund_company->setText(QStringLiteral("基金公司:") + value_text(overview->fund_company));
    }
    if (const auto rating = fund_info.get<FundRatingSummary>(FundDetailBundle::RATING_INFO)) {
        lb_chenxing->setText(detail_window::rating_stars(rating->chenxing_securities));
        lb_jajx->setText(detail_window::rating_stars(rating->jianjinxing_securities));
    }
}
