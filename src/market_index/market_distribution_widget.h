#pragma once

#include "components/basic_widget.h"
#include "services/market.h"

#include <QList>

class CardFeeds;
class CardTurns;
class FeedView;
class IndexCardWidget;
class PageHost;
class QGridLayout;
class QLabel;
class QTabWidget;

// The tab "市场行情": the three sector boards at full size, 90 cards each (15 rows of 6) in tabs
// along the bottom: "涨跌幅" (two routes), "主力净流入" and "概念". Progress and failures go to the
// status bar; a tab all of whose routes failed says so over its cards as well, and a click there asks
// its routes again (CardFeeds, FeedView). The page comes up at once and its cards are built a row at a time
// in later turns (the tab in view first); replies that come first are shown once their tab's cards are built.
class MarketDistributionWidget : public BasicWidget
{
    Q_OBJECT

public:
    static constexpr int CARD_COUNT = 90;
    static constexpr int COLUMNS = 6;

    explicit MarketDistributionWidget(PageHost *host, QWidget *parent = nullptr);

    // Sends the four sector requests; a request of the same feed still in flight is abandoned and
    // replies of an earlier refresh are dropped.
    void refresh();

    // Whether all 270 cards have been built (cards_built() is emitted when the last one is).
    bool all_cards_built() const;

    // The load of the tab at `index` (its cards covered in place).
    FeedView *feed_view(int index) const;

    PageHost *parent_widget = nullptr;

    QTabWidget *tabs_industry = nullptr;
    QLabel *label_industry_src = nullptr;
    QLabel *label_industry_capital_src = nullptr;
    QLabel *label_concept_src = nullptr;
    QList<IndexCardWidget *> industry_cards;
    QList<IndexCardWidget *> industry_capital_inflow_cards;
    QList<IndexCardWidget *> concept_cards;

signals:
    // The last card has been built, and every reply kept for it shown.
    void cards_built();

private:
    // The tabs, in their order; each one's cards are built and filled together.
    enum Section { Industry, IndustryCapital, Concept, SectionCount };

    using Rows = QList<services::BoardRow>;

    void init_ui();
    void load_style();
    // Queues the tab's cards, captioned prefix + 1..90, for the grid (card i at row i / COLUMNS,
    // column i % COLUMNS), listed in `cards` as they are built.
    void queue_cards(Section section, QList<IndexCardWidget *> &cards, QGridLayout *grid,
                     const QString &prefix, bool value_rate);

    void handle_industry_cards(const Rows &industry_list);
    void handle_industry_em_cards(const Rows &industry_list);
    void handle_industry_capital_ths_cards(const Rows &industry_list);
    void handle_concept_ths_cards(const Rows &industry_list);

    CardTurns *turns_ = nullptr;
    CardFeeds *feeds_ = nullptr;
};
