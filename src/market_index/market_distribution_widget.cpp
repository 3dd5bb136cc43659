#include "market_index/market_distribution_widget.h"

#include "components/control_style.h"
#include "components/index_card.h"
#include "market_index/card_feeds.h"
#include "market_index/card_turns.h"
#include "market_index/market_cards.h"

#include <QGridLayout>
#include <QLabel>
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
    : BasicWidget(parent), parent_widget(host), turns_(new CardTurns(SectionCount, CARDS_PER_TURN, this)),
      feeds_(new CardFeeds(this, turns_, SectionCount))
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
    return feeds_->view(index);
}

void MarketDistributionWidget::init_ui()
{
    feeds_->add_board_routes(Industry, {[this](const Rows &rows) { handle_industry_cards(rows); },
                                        [this](const Rows &rows) { handle_industry_em_cards(rows); },
                                        [this](const Rows &rows) { handle_industry_capital_ths_cards(rows); },
                                        [this](const Rows &rows) { handle_concept_ths_cards(rows); }});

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
        feeds_->cover(tab.section, scroll);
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
    feeds_->refresh();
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
