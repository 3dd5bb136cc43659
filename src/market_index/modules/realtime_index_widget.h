#pragma once

#include "components/basic_widget.h"
#include "services/market.h"

#include <QHash>
#include <QList>
#include <QString>

class CardFeeds;
class CardTurns;
class FeedView;
class IndexCardWidget;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QTabWidget;
class QVBoxLayout;

// 实时大盘指数控件: the real-time board of the market overview page. Index cards of the A-share
// (4 x 3), Hong Kong and US markets (a row of 3 each), each market fed by two routes, and three
// sector tabs of 12 cards ("涨跌幅" by two routes, "主力净流入", "概念"). Progress and failures go
// out on the page's status-bar signals; a group of cards or a tab all of whose routes failed says so
// in place as well, and a click on it asks that group's routes again (CardFeeds, FeedView); ">>" asks the
// host for the distribution page.
//
// The board is made with its sections and tabs but without its cards; the 54 cards are then built
// a few at a time in later turns of the event loop (the A-share, Hong Kong and US cards first, then
// the tab in view, a tab chosen meanwhile at once), so neither the page's construction nor any turn
// after it holds the window long, and each card is styled once, in its place. Until a section's
// cards are all there its card fields and lists are incomplete (nullptr, shorter lists); a reply
// that arrives for such a section is kept and shown on its cards, in the order the replies came,
// as soon as they are built.
class RealtimeIndexWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit RealtimeIndexWidget(QWidget *parent = nullptr);

    // Index name as a feed row carries it -> card field name.
    static const QHash<QString, QString> A_SHARE_INDEX_MAP;
    static const QHash<QString, QString> HK_INDEX_MAP;
    static const QHash<QString, QString> USA_INDEX_MAP;

    // Sends the ten requests (six index feeds, two industry-board routes, two fund flows). A
    // request of the same feed still in flight is abandoned; replies of an earlier refresh are
    // dropped.
    void refresh();

    // The load of the cards of the A-share, Hong Kong and US groups and of the tabs, in this order
    // (0..5): what each says in place.
    FeedView *feed_view(int section) const;

    // The card stored under a field name of the maps ("card_szzs", ...); nullptr for another name
    // and for a card not built yet.
    IndexCardWidget *card(const QString &field) const;

    // Whether all 54 cards have been built (cards_built() is emitted when the last one is).
    bool all_cards_built() const;
    QWidget *parent_widget = nullptr;

    IndexCardWidget *card_szzs = nullptr;
    IndexCardWidget *card_szcz = nullptr;
    IndexCardWidget *card_cybz = nullptr;
    IndexCardWidget *card_bz50 = nullptr;
    IndexCardWidget *card_kc50 = nullptr;
    IndexCardWidget *card_sz50 = nullptr;
    IndexCardWidget *card_sz100 = nullptr;
    IndexCardWidget *card_hs300 = nullptr;
    IndexCardWidget *card_zz500 = nullptr;
    IndexCardWidget *card_zz1000 = nullptr;
    IndexCardWidget *card_gzzs = nullptr;
    IndexCardWidget *card_qzzs = nullptr;
    IndexCardWidget *card_hszs = nullptr;
    IndexCardWidget *card_hsgqzs = nullptr;
    IndexCardWidget *card_hskjzs = nullptr;
    IndexCardWidget *card_dqs = nullptr;
    IndexCardWidget *card_nsdk = nullptr;
    IndexCardWidget *card_bp500 = nullptr;

    QLabel *label_mainland_src = nullptr;
    QLabel *label_hk_src = nullptr;
    QLabel *label_usa_src = nullptr;

    QList<IndexCardWidget *> industry_cards;
    QList<IndexCardWidget *> industry_capital_inflow_cards;
    QList<IndexCardWidget *> concept_cards;

    QLabel *label_industry_src = nullptr;
    QLabel *label_industry_capital_src = nullptr;
    QLabel *label_concept_src = nullptr;

    QTabWidget *tabs_industry = nullptr;

signals:
    // ">>" was pressed: the host shows the market distribution page.
    void more_industry_requested();
    // The last of the board's cards has been built, and every reply kept for it shown.
    void cards_built();

private:
    using Quotes = QList<services::IndexQuote>;
    using Rows = QList<services::BoardRow>;

    // The parts of the board whose cards are built together and filled by the same feeds.
    enum Section { AShare, HongKong, Usa, Industry, IndustryCapital, Concept, SectionCount };

    // A card still to be built: its caption, where it is kept (a named field or a tab's list) and
    // where it goes (a grid cell, or the end of a row when `row` is -1).
    struct PendingCard
    {
        Section section;
        QString caption;
        bool value_rate;
        IndexCardWidget **field;
        QString field_name;
        QList<IndexCardWidget *> *list;
        QGridLayout *grid;
        QBoxLayout *box;
        int row;
        int column;
    };

    void init_ui();
    void load_style();
    QVBoxLayout *build_index_cards();
    QGridLayout *build_industry_cards();
    QGridLayout *build_industry_capital_inflow_cards();
    QGridLayout *build_concept_cards();
    QGridLayout *queue_board_cards(Section section, QList<IndexCardWidget *> &cards, const QString &prefix,
                                   bool value_rate);

    // Queues the card for a later turn.
    void queue_card(const PendingCard &pending);
    // The routes of every section, in the order a refresh asks them.
    void add_routes();

    void handle_zh_index_cards(const Quotes &index_list);
    void handle_zh_index_sina_cards(const Quotes &index_list);
    void handle_hk_index_cards(const Quotes &index_list);
    void handle_hk_index_em_cards(const Quotes &index_dict);
    void handle_usa_index_cards(const Quotes &index_list);
    void handle_usa_index_em_cards(const Quotes &index_dict);
    void handle_industry_cards(const Rows &industry_list);
    void handle_industry_em_cards(const Rows &industry_list);
    void handle_industry_capital_ths_cards(const Rows &industry_list);
    void handle_concept_ths_cards(const Rows &industry_list);

    // The quotes of an index market on their cards (`titles` renames them). Returns how many cards
    // were written.
    int fill_index_rows(const Quotes &index_list, const QHash<QString, QString> &map,
                        const QHash<QString, QString> *titles);

    void on_btn_more_industry_clicked();

    QHash<QString, IndexCardWidget *> cards_by_field_;
    // The widget each section's cards are in.
    QWidget *section_views_[SectionCount] = {};
    CardTurns *turns_ = nullptr;
    CardFeeds *feeds_ = nullptr;
};
