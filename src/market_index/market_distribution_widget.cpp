#include "market_index/market_distribution_widget.h"

#include "components/control_style.h"
#include "components/index_card.h"
#include "market_index/card_turns.h"
#include "market_index/feed_view.h"
#include "market_index/market_cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Cards built in one turn of the event loop: a row of a board.
constexpr int CARDS_PER_TURN = MarketDistributionWidget::COLUMNS;

} // namespace

MarketDistributionWidget::MarketDistributionWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), parent_widget(host), turns_(new CardTurns(SectionCount, CARDS_PER_TURN, this))
{
    connect(turns_, &CardTurns::all_cards_built, this, &MarketDistributionWidget::cards_built);
    // The page's style sheet comes first, before the cards: a sheet set later restyles all 270
    // cards (each with four labels) once more.
    load_style();
    init_ui();
}

bool MarketDistributionWidget::all_cards_built() const
{
    return turns_->all_built();
}

FeedView *MarketDistributionWidget::feed_view(int index) const
{
    return index >= 0 && index < SectionCount ? feeds_[index] : nullptr;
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
        Section section;
        QList<IndexCardWidget *> *cards;
        QString prefix;
        bool value_rate;
        QLabel **route;
    };
    const Tab tabs[] = {
        {QStringLiteral("涨跌幅"), QStringLiteral("板块涨跌幅"), Industry, &industry_cards,
         QStringLiteral("行业"), true, &label_industry_src},
        {QStringLiteral("主力净流入"), QStringLiteral("主力净流入"), IndustryCapital,
         &industry_capital_inflow_cards, QStringLiteral("主力"), false, &label_industry_capital_src},
        {QStringLiteral("概念"), QStringLiteral("概念资金流入"), Concept, &concept_cards,
         QStringLiteral("概念"), true, &label_concept_src},
    };
    for (const Tab &tab : tabs) {
        auto *title = new QLabel(tab.title);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color:yellow;"));
        auto *container = new QWidget(this);
        auto *scroll = new QScrollArea;
        // No border, drawn as a frame shape rather than a style sheet of its own: a style sheet here
        // would restyle the 90 cards once more.
        scroll->setFrameShape(QFrame::NoFrame);
        // A board longer (or wider) than the tab shows its scroll bar: the cards below the fold
        // are seen to be there, and reached without the wheel.
        scroll->setObjectName(QStringLiteral("board_scroll"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The tables' thin grey bars, readable on the page's black.
        ControlStyle::apply_vscroll_style(scroll->verticalScrollBar());
        ControlStyle::apply_hscroll_style(scroll->horizontalScrollBar());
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
        // The cards go in later, a row at a time, straight into their place on the styled page
        // (once the page is in its tab and shown): every step above that moves a widget into the
        // page restyles all that it holds, and would restyle the 90 cards each time.
        auto *grid = new QGridLayout(container);
        queue_cards(tab.section, *tab.cards, grid, tab.prefix, tab.value_rate);
        // Its failure covers the board's scrolled part (the cards are inside it, below the notice).
        const Section section = tab.section;
        feeds_[section] =
            new FeedView(scroll, section == Industry ? 2 : 1, [this, section]() { load_section(section); });
    }
    tabs_industry->setCurrentIndex(0);
    // A tab turned to before its cards are built has them built next.
    connect(tabs_industry, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < SectionCount)
            turns_->prefer(index);
    });
    turns_->start();

    auto *layout = new QVBoxLayout;
    layout->addWidget(tabs_industry);
    setLayout(layout);
}

void MarketDistributionWidget::load_style()
{
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background:black;"));
}

void MarketDistributionWidget::queue_cards(Section section, QList<IndexCardWidget *> &cards,
                                           QGridLayout *grid, const QString &prefix, bool value_rate)
{
    cards.clear();
    cards.reserve(CARD_COUNT);
    for (int i = 0; i < CARD_COUNT; ++i) {
        turns_->queue(section, [&cards, grid, caption = prefix + QString::number(i + 1), value_rate, i] {
            auto *card = new IndexCardWidget(caption, 0, value_rate);
            cards.append(card);
            grid->addWidget(card, i / COLUMNS, i % COLUMNS);
            // Styled now, in its place, rather than all cards at once when the page is shown.
            card->ensurePolished();
        });
    }
}

void MarketDistributionWidget::refresh()
{
    generation_.next();
    for (int section = 0; section < SectionCount; ++section)
        load_section(Section(section));
}

void MarketDistributionWidget::load_section(Section section)
{
    // This tab's routes only: the other tabs keep their figures and their requests, and the tab in
    // view stays.
    feeds_[section]->start();
    switch (section) {
    case Industry:
        request_query_stock_board_industry_summary_ths();
        request_query_stock_board_industry_name_em();
        break;
    case IndustryCapital:
        fetch_stock_fund_flow_industry();
        break;
    case Concept:
        fetch_stock_fund_flow_concept();
        break;
    case SectionCount:
        break;
    }
}

void MarketDistributionWidget::send_get_request(const QString &feed, Section section, BoardCall call,
                                                Filler filler, const QString &progress_text,
                                                const QString &error_msg)
{
    FeedView *view = feeds_[section];
    const int stamp = view->stamp();
    market_feed::send_frame_request(
        this, generation_, in_flight_[feed], call, progress_text, error_msg,
        [this, section, filler, view, stamp](const Rows &rows) {
            view->answered(stamp);
            turns_->when_built(section, [this, filler, rows] { (this->*filler)(rows); });
        },
        {}, [view, stamp](const services::Failure &failure) { view->failed(stamp, failure); });
}

void MarketDistributionWidget::fetch_fund_flow(const QString &feed, Section section, BoardCall call,
                                               const QString &kind, Filler filler)
{
    FeedView *view = feeds_[section];
    const int stamp = view->stamp();
    market_feed::send_fund_flow_request(
        this, generation_, in_flight_[feed], call, kind,
        [this, section, filler, view, stamp](const Rows &rows) {
            view->answered(stamp);
            turns_->when_built(section, [this, filler, rows] { (this->*filler)(rows); });
        },
        [view, stamp](const services::Failure &failure) { view->failed(stamp, failure); });
}

void MarketDistributionWidget::request_query_stock_board_industry_summary_ths()
{
    send_get_request(QStringLiteral("industry_summary"), Industry, services::fetch_industry_board_summary,
                     &MarketDistributionWidget::handle_industry_cards, QStringLiteral("查询行业板块指数:"),
                     QStringLiteral("查询行业板块"));
}

void MarketDistributionWidget::request_query_stock_board_industry_name_em()
{
    send_get_request(QStringLiteral("industry_names"), Industry, services::fetch_industry_board_names,
                     &MarketDistributionWidget::handle_industry_em_cards, QStringLiteral("查询行业板块指数:"),
                     QStringLiteral("查询行业板块"));
}

void MarketDistributionWidget::fetch_stock_fund_flow_industry()
{
    fetch_fund_flow(QStringLiteral("industry_fund_flow"), IndustryCapital, services::fetch_industry_fund_flow,
                    QStringLiteral("行业"), &MarketDistributionWidget::handle_industry_capital_ths_cards);
}

void MarketDistributionWidget::fetch_stock_fund_flow_concept()
{
    fetch_fund_flow(QStringLiteral("concept_fund_flow"), Concept, services::fetch_concept_fund_flow,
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
