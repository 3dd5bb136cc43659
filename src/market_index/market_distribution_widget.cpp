#include "market_index/market_distribution_widget.h"

#include "components/index_card.h"
#include "market_index/market_cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

MarketDistributionWidget::MarketDistributionWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), parent_widget(host)
{
    // The page's style sheet comes first, before the cards: a sheet set later restyles all 270
    // cards (each with four labels) once more.
    load_style();
    init_ui();
}

void MarketDistributionWidget::init_ui()
{
    tabs_industry = new QTabWidget(this);
    tabs_industry->setTabPosition(QTabWidget::South);
    tabs_industry->setTabShape(QTabWidget::Triangular);
    // Tab titles stand out from the page's black (on the tab bar only: the cards keep their sheets).
    tabs_industry->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { color: #c0c0c0; } QTabBar::tab:selected { color: #ffffff; }"));

    struct Tab
    {
        QString tab_text;
        QString title;
        QGridLayout *(MarketDistributionWidget::*build)();
        QLabel **route;
    };
    const Tab tabs[] = {
        {QStringLiteral("涨跌幅"), QStringLiteral("板块涨跌幅"),
         &MarketDistributionWidget::build_industry_cards, &label_industry_src},
        {QStringLiteral("主力净流入"), QStringLiteral("主力净流入"),
         &MarketDistributionWidget::build_industry_capital_inflow_cards, &label_industry_capital_src},
        {QStringLiteral("概念"), QStringLiteral("概念资金流入"),
         &MarketDistributionWidget::build_concept_cards, &label_concept_src},
    };
    for (const Tab &tab : tabs) {
        auto *title = new QLabel(tab.title);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color:yellow;"));
        auto *container = new QWidget(this);
        auto *scroll = new QScrollArea;
        // No border, drawn as a frame shape rather than a style sheet of its own: a style sheet here
        // would restyle the 90 cards once more.
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(container);
        scroll->setWidgetResizable(true);
        *tab.route = new QLabel(QStringLiteral("线路"));
        (*tab.route)->setStyleSheet(QStringLiteral("font-size:12px; color:gray;"));
        auto *page = new QWidget(tabs_industry);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(title, 1);
        layout->addWidget(scroll, 99);
        layout->addWidget(*tab.route, 1, Qt::AlignRight);
        tabs_industry->addTab(page, tab.tab_text);
        // The cards go in last, straight into their place on the styled page: every step above
        // that moves a widget into the page restyles all that it holds, and would restyle the 90
        // cards each time.
        container->setLayout((this->*tab.build)());
    }
    tabs_industry->setCurrentIndex(0);

    auto *layout = new QVBoxLayout;
    layout->addWidget(tabs_industry);
    setLayout(layout);
}

void MarketDistributionWidget::load_style()
{
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background:black;"));
}

QGridLayout *MarketDistributionWidget::build_industry_cards()
{
    return market_cards::build_card_grid(industry_cards, QStringLiteral("行业"), CARD_COUNT, COLUMNS, true);
}

QGridLayout *MarketDistributionWidget::build_industry_capital_inflow_cards()
{
    return market_cards::build_card_grid(industry_capital_inflow_cards, QStringLiteral("主力"), CARD_COUNT,
                                         COLUMNS, false);
}

QGridLayout *MarketDistributionWidget::build_concept_cards()
{
    return market_cards::build_card_grid(concept_cards, QStringLiteral("概念"), CARD_COUNT, COLUMNS, true);
}

void MarketDistributionWidget::refresh()
{
    generation_.next();
    request_query_stock_board_industry_summary_ths();
    request_query_stock_board_industry_name_em();
    fetch_stock_fund_flow_industry();
    fetch_stock_fund_flow_concept();
}

void MarketDistributionWidget::send_get_request(const QString &feed, BoardCall call, Filler filler,
                                                const QString &progress_text, const QString &error_msg)
{
    market_feed::send_frame_request(this, generation_, in_flight_[feed], call, progress_text, error_msg,
                                    [this, filler](const Rows &rows) { (this->*filler)(rows); });
}

void MarketDistributionWidget::fetch_fund_flow(const QString &feed, BoardCall call, const QString &kind,
                                               Filler filler)
{
    market_feed::send_fund_flow_request(this, generation_, in_flight_[feed], call, kind,
                                        [this, filler](const Rows &rows) { (this->*filler)(rows); });
}

void MarketDistributionWidget::request_query_stock_board_industry_summary_ths()
{
    send_get_request(QStringLiteral("industry_summary"), services::fetch_industry_board_summary,
                     &MarketDistributionWidget::handle_industry_cards, QStringLiteral("查询行业板块指数:"),
                     QStringLiteral("查询行业板块"));
}

void MarketDistributionWidget::request_query_stock_board_industry_name_em()
{
    send_get_request(QStringLiteral("industry_names"), services::fetch_industry_board_names,
                     &MarketDistributionWidget::handle_industry_em_cards, QStringLiteral("查询行业板块指数:"),
                     QStringLiteral("查询行业板块"));
}

void MarketDistributionWidget::fetch_stock_fund_flow_industry()
{
    fetch_fund_flow(QStringLiteral("industry_fund_flow"), services::fetch_industry_fund_flow,
                    QStringLiteral("行业"), &MarketDistributionWidget::handle_industry_capital_ths_cards);
}

void MarketDistributionWidget::fetch_stock_fund_flow_concept()
{
    fetch_fund_flow(QStringLiteral("concept_fund_flow"), services::fetch_concept_fund_flow,
                    QStringLiteral("概念"), &MarketDistributionWidget::handle_concept_ths_cards);
}

namespace {

// The route label of the two-route tab names the route whose figures its cards show: a reply that
// reached no card leaves it as it was, so a label never turns to a route none of whose figures are
// shown.
void name_route(QLabel *label, const QString &route, bool filled)
{
    if (filled)
        label->setText(route);
}

} // namespace

void MarketDistributionWidget::handle_industry_cards(const Rows &industry_list)
{
    name_route(label_industry_src, QStringLiteral("[线路1]"),
               market_cards::fill_board_head(industry_cards, industry_list));
}

void MarketDistributionWidget::handle_industry_em_cards(const Rows &industry_list)
{
    name_route(label_industry_src, QStringLiteral("[线路2]"),
               market_cards::fill_board_head(industry_cards, market_cards::sorted_descending(industry_list)));
}

// The fund-flow tabs have one route each: their label names it from the first reply on.
void MarketDistributionWidget::handle_industry_capital_ths_cards(const Rows &industry_list)
{
    label_industry_capital_src->setText(QStringLiteral("[线路1]"));
    market_cards::fill_board_head(industry_capital_inflow_cards,
                                  market_cards::sorted_descending(industry_list));
}

void MarketDistributionWidget::handle_concept_ths_cards(const Rows &industry_list)
{
    label_concept_src->setText(QStringLiteral("[线路1]"));
    market_cards::fill_board_head(concept_cards, market_cards::sorted_descending(industry_list));
}
