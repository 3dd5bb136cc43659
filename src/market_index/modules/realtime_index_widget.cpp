/*
 * Builds the index and sector board as a frame of labels, layouts and tabs, then leaves the cards
 * to jobs queued on a turn scheduler. Each job stores its card in a named field or a tab's list,
 * and that storage is what the reply handlers later write through. Quotes reach a card in two
 * steps, from the feed's name to a field name and from there to the card, while board rows go to a
 * whole list of cards. The frame must be complete before the scheduler starts, because jobs add
 * their cards to layouts that already belong to a widget.
 */
#include "market_index/modules/realtime_index_widget.h"

#include "components/index_card.h"
#include "market_index/card_feeds.h"
#include "market_index/card_turns.h"
#include "market_index/feed_view.h"
#include "market_index/market_cards.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString TITLE_STYLE = QStringLiteral("font-size: 16px; font-weight: bold; color:yellow;");
const QString ROUTE_STYLE = QStringLiteral("font-size:12px; color:gray;");
// Cards built in one turn of the event loop: two rows of a grid.
constexpr int CARDS_PER_TURN = 6;

// The two route texts are set on a section's label by the reply handlers, so the label tells which
// of the section's feeds filled the cards last.
const QString ROUTE_1 = QStringLiteral("[线路1]");
const QString ROUTE_2 = QStringLiteral("[线路2]");
const QString TAB_STYLE =
    QStringLiteral("QTabBar::tab { color: #c0c0c0; } QTabBar::tab:selected { color: #ffffff; }");

// The label starts with a neutral text that names no route; a handler replaces it once a reply of
// its section has been shown. It has no parent here and gets one from the layout it is put in.
QLabel *route_label()
{
    auto *label = new QLabel(QStringLiteral("线路"));
    label->setStyleSheet(ROUTE_STYLE);
    return label;
}

// The stretch between the two labels keeps the title at the left and the route at the right. The
// row takes over neither label's parentage until it is added to a layout that is installed on a
// widget, so the caller has to place it.
QHBoxLayout *title_row(const QString &title, const QString &style, QLabel *route)
{
    auto *label = new QLabel(title);
    label->setStyleSheet(style);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(route);
    return row;
}

// A section's route label names the route whose figures its cards show: a reply that reached no
// card leaves it as it was, so a label never turns to a route none of whose figures are shown.
void name_route(QLabel *label, const QString &route, bool filled)
{
    if (filled)
        label->setText(route);
}

// The names A-share route 2 accepts, each its own card title.
const QSet<QString> &a_share_route2_names()
{
    // Built once, on the first call, and shared by later calls. Each name here is also a key of
    // A_SHARE_INDEX_MAP, which the route 2 handler relies on to find the card; a name added here
    // needs its entry there too.
    static const QSet<QString> names{
        QStringLiteral("上证指数"), QStringLiteral("深证成指"), QStringLiteral("创业板指"),
        QStringLiteral("科创50"),   QStringLiteral("上证50"),   QStringLiteral("深证100"),
        QStringLiteral("沪深300"),  QStringLiteral("中证500"),  QStringLiteral("中证1000"),
        QStringLiteral("国债指数"), QStringLiteral("基金指数")};
    return names;
}

// Hong Kong route 1 shows the short names.
const QHash<QString, QString> &hk_titles()
{
    // The keys are the names in the feed and the values the titles put on the cards. Only the
    // second differs: "恒生中国企业指数" is shown as "恒生国企指数", the caption its card is built with.
    static const QHash<QString, QString> titles{
        {QStringLiteral("恒生指数"), QStringLiteral("恒生指数")},
        {QStringLiteral("恒生中国企业指数"), QStringLiteral("恒生国企指数")},
        {QStringLiteral("恒生科技指数"), QStringLiteral("恒生科技指数")}};
    return titles;
}

} // namespace

// The values must be spelled exactly like the field names given in build_index_cards(), since
// card() finds a card by that text and not by the member itself. A value that matches no field
// name makes its quotes drop out without a message.
const QHash<QString, QString> RealtimeIndexWidget::A_SHARE_INDEX_MAP{
    {QStringLiteral("上证指数"), QStringLiteral("card_szzs")},
    {QStringLiteral("深证成指"), QStringLiteral("card_szcz")},
    {QStringLiteral("创业板指"), QStringLiteral("card_cybz")},
    {QStringLiteral("基金指数"), QStringLiteral("card_bz50")},
    {QStringLiteral("科创50"), QStringLiteral("card_kc50")},
    {QStringLiteral("上证50"), QStringLiteral("card_sz50")},
    {QStringLiteral("深证100"), QStringLiteral("card_sz100")},
    {QStringLiteral("沪深300"), QStringLiteral("card_hs300")},
    {QStringLiteral("中证500"), QStringLiteral("card_zz500")},
    {QStringLiteral("中证1000"), QStringLiteral("card_zz1000")},
    {QStringLiteral("国债指数"), QStringLiteral("card_gzzs")},
    {QStringLiteral("企债指数"), QStringLiteral("card_qzzs")}};

// Both Hong Kong routes are looked up by these long names; only the title written on the card
// differs between them.
const QHash<QString, QString> RealtimeIndexWidget::HK_INDEX_MAP{
    {QStringLiteral("恒生指数"), QStringLiteral("card_hszs")},
    {QStringLiteral("恒生中国企业指数"), QStringLiteral("card_hsgqzs")},
    {QStringLiteral("恒生科技指数"), QStringLiteral("card_hskjzs")}};

const QHash<QString, QString> RealtimeIndexWidget::USA_INDEX_MAP{
    {QStringLiteral("道琼斯"), QStringLiteral("card_dqs")},
    {QStringLiteral("纳斯达克"), QStringLiteral("card_nsdk")},
    {QStringLiteral("标普500"), QStringLiteral("card_bp500")}};

// The scheduler is created before the feeds, which take it as an argument; this holds because
// turns_ is declared before feeds_ in the class. The signal is connected and the routes are
// registered before init_ui(), whose last step starts the building of cards.
RealtimeIndexWidget::RealtimeIndexWidget(QWidget *parent)
    : BasicWidget(parent), parent_widget(parent), turns_(new CardTurns(SectionCount, CARDS_PER_TURN, this)),
      feeds_(new CardFeeds(this, turns_, SectionCount))
{
    connect(turns_, &CardTurns::all_cards_built, this, &RealtimeIndexWidget::cards_built);
    add_routes();
    init_ui();
    load_style();
}

// A lookup of an unknown or not yet built field gives a null pointer and adds no entry, so callers
// must test the result before they write to it.
IndexCardWidget *RealtimeIndexWidget::card(const QString &field) const
{
    return cards_by_field_.value(field);
}

bool RealtimeIndexWidget::all_cards_built() const
{
    return turns_->all_built();
}

void RealtimeIndexWidget::queue_card(const PendingCard &pending)
{
    // The job runs in a later turn, so it holds its own copy of the description; the table entry
    // it came from is gone by then. The pointers inside the copy lead to members of this widget
    // and to layouts, which must still exist when the job runs.
    turns_->queue(pending.section, [this, pending] {
        auto *card = new IndexCardWidget(pending.caption, 0, pending.value_rate);
        // Index cards have a field and are also entered by name, so that quotes can find them. Tab
        // cards have none and are reached through their list instead.
        if (pending.field) {
            *pending.field = card;
            cards_by_field_.insert(pending.field_name, card);
        }
        // A card's place in the list is the order in which the jobs of its section run, and the
        // list is what the board handlers fill from. Queuing order and grid order therefore have
        // to agree.
        if (pending.list)
            pending.list->append(card);
        // A grid, when given, decides the place by row and column. Without one the card goes to
        // the end of the box, and row and column are not read.
        if (pending.grid)
            pending.grid->addWidget(card, pending.row, pending.column);
        else
            pending.box->addWidget(card);
        // Styled now, in its place, rather than all cards at once when the window is shown.
        card->ensurePolished();
        // A card built under its section's notice stays under it.
        if (FeedView *feed = feeds_->view(pending.section))
            feed->keep_notice_on_top();
    });
}

FeedView *RealtimeIndexWidget::feed_view(int section) const
{
    return feeds_->view(section);
}

void RealtimeIndexWidget::init_ui()
{
    auto *layout = new QVBoxLayout;
    layout->addLayout(build_index_cards());

    auto *board_title = new QLabel(QStringLiteral("板块表现"));
    board_title->setStyleSheet(QStringLiteral("font-size: 16px;font-weight: bold; color:yellow;"));
    auto *btn_more = new QPushButton(QStringLiteral(">>"));
    btn_more->setStyleSheet(QStringLiteral("font-size:12px; color:gray;"));
    connect(btn_more, &QPushButton::clicked, this, &RealtimeIndexWidget::on_btn_more_industry_clicked);
    auto *board_row = new QHBoxLayout;
    board_row->addWidget(board_title);
    board_row->addStretch();
    board_row->addWidget(btn_more);
    layout->addLayout(board_row);

    tabs_industry = new QTabWidget(this);
    struct Tab
    {
        QString title;
        QGridLayout *grid;
        QLabel **route;
    };
    // The entries of a braced list are evaluated from left to right, so the cards are queued tab
    // by tab in this order. It must also match the Section values from Industry on, because the
    // code below turns a tab's index into a section by adding it to Industry.
    const Tab tabs[] = {
        {QStringLiteral("涨跌幅"), build_industry_cards(), &label_industry_src},
        {QStringLiteral("主力净流入"), build_industry_capital_inflow_cards(), &label_industry_capital_src},
        {QStringLiteral("概念"), build_concept_cards(), &label_concept_src},
    };
    // The label is created before the page that shows it, and its address in the table makes the
    // new label land in the matching member, where the handlers expect it.
    for (const Tab &tab : tabs) {
        *tab.route = route_label();
        auto *page = new QWidget(tabs_industry);
        auto *page_layout = new QVBoxLayout(page);
        // Adding the grid to the page's layout gives it an owner before any card is put in it. The
        // factors 99 and 1 leave nearly all the extra height to the cards.
        page_layout->addLayout(tab.grid, 99);
        page_layout->addWidget(*tab.route, 1, Qt::AlignRight);
        // The first page added becomes the current one and emits currentChanged. The handler is
        // connected only after the loop, so this does not build the first tab's cards during
        // construction.
        tabs_industry->addTab(page, tab.title);
        // The count already includes the page just added, hence the minus one: after the first tab
        // it is 1, giving Industry + 0, and after the third it is 3, giving Industry + 2, which is
        // Concept.
        section_views_[Industry + tabs_industry->count() - 1] = page;
    }
    tabs_industry->setCurrentIndex(0);
    // A tab turned to before its cards are built gets them at once.
    connect(tabs_industry, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is current, and the range check keeps that from being taken
        // for the Usa section, whose value is just below Industry. Tab 1 gives Industry + 1, which
        // is IndustryCapital.
        if (index >= 0 && index < 3)
            turns_->build_now(Industry + index);
    });
    // Every tab stays in sight: no scroll arrows that could hide "概念" on a narrow column (the page's
    // column is kept wide enough for the whole tab bar).
    tabs_industry->setUsesScrollButtons(false);
    tabs_industry->tabBar()->setElideMode(Qt::ElideNone);
    // Tab titles stand out from the page's black (on the tab bar only: the cards keep their sheets).
    tabs_industry->tabBar()->setStyleSheet(TAB_STYLE);
    layout->addWidget(tabs_industry);
    setLayout(layout);
    // By now each of the six sections has its widget: the three markets got theirs in
    // build_index_cards() and the three tabs in the loop above. An earlier call would hand over
    // null pointers.
    for (int section = 0; section < SectionCount; ++section)
        feeds_->cover(section, section_views_[section]);
    // Started last, when the layouts the jobs add to are installed on their widgets. A card then
    // has its parent as soon as it is added, which the polishing in queue_card() needs to pick up
    // the inherited style.
    turns_->start();
}

void RealtimeIndexWidget::load_style()
{
    setAutoFillBackground(false);
    // The rule has no selector, so it reaches the child widgets as well, the cards built later
    // included, unless a sheet of their own sets another background.
    setStyleSheet(QStringLiteral("background:black;"));
}

QVBoxLayout *RealtimeIndexWidget::build_index_cards()
{
    // Ties a caption to the member that will hold the card and to the text under which card()
    // finds it. The second and third parts must name the same field.
    struct Entry
    {
        QString caption;
        IndexCardWidget **field;
        QString field_name;
    };
    // The position in this table is the position on the board, three cards to a row: "沪深300" has
    // index 7, so it goes to row 7 / 3 = 2 and column 7 % 3 = 1, both counted from 0.
    const Entry a_share[] = {
        {QStringLiteral("上证指数"), &card_szzs, QStringLiteral("card_szzs")},
        {QStringLiteral("深证成指"), &card_szcz, QStringLiteral("card_szcz")},
        {QStringLiteral("创业板指"), &card_cybz, QStringLiteral("card_cybz")},
        {QStringLiteral("北证50"), &card_bz50, QStringLiteral("card_bz50")},
        {QStringLiteral("科创50"), &card_kc50, QStringLiteral("card_kc50")},
        {QStringLiteral("上证50"), &card_sz50, QStringLiteral("card_sz50")},
        {QStringLiteral("深证100"), &card_sz100, QStringLiteral("card_sz100")},
        {QStringLiteral("沪深300"), &card_hs300, QStringLiteral("card_hs300")},
        {QStringLiteral("中证500"), &card_zz500, QStringLiteral("card_zz500")},
        {QStringLiteral("中证1000"), &card_zz1000, QStringLiteral("card_zz1000")},
        {QStringLiteral("国债指数"), &card_gzzs, QStringLiteral("card_gzzs")},
        {QStringLiteral("企债指数"), &card_qzzs, QStringLiteral("card_qzzs")},
    };
    const Entry hk[] = {
        {QStringLiteral("恒生指数"), &card_hszs, QStringLiteral("card_hszs")},
        {QStringLiteral("恒生国企指数"), &card_hsgqzs, QStringLiteral("card_hsgqzs")},
        {QStringLiteral("恒生科技指数"), &card_hskjzs, QStringLiteral("card_hskjzs")},
    };
    const Entry usa[] = {
        {QStringLiteral("道琼斯"), &card_dqs, QStringLiteral("card_dqs")},
        {QStringLiteral("纳斯达克"), &card_nsdk, QStringLiteral("card_nsdk")},
        {QStringLiteral("标普500"), &card_bp500, QStringLiteral("card_bp500")},
    };
    // The cards are queued in the order they are built: the A-share grid, then Hong Kong, then US.
    auto queue = [this](Section section, const Entry &entry, QGridLayout *grid, QBoxLayout *box, int i) {
        // An index card is kept in its field and not in a list, hence the null list. Exactly one
        // of grid and box is given by the callers below.
        queue_card(
            {section, entry.caption, false, entry.field, entry.field_name, nullptr, grid, box, i / 3, i % 3});
    };

    // Each market's cards sit in a widget of their own, which their failure covers.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    section_views_[AShare] = new QWidget(this);
    section_views_[AShare]->setLayout(grid);
    label_mainland_src = route_label();
    auto *a_share_title = title_row(QStringLiteral("A股"), TITLE_STYLE, label_mainland_src);
    int i = 0;
    for (const Entry &entry : a_share)
        queue(AShare, entry, grid, nullptr, i++);

    auto *hk_row = new QHBoxLayout;
    hk_row->setContentsMargins(0, 0, 0, 0);
    section_views_[HongKong] = new QWidget(this);
    section_views_[HongKong]->setLayout(hk_row);
    label_hk_src = route_label();
    auto *hk_title = title_row(QStringLiteral("港股"), TITLE_STYLE, label_hk_src);
    // The -1 has no effect on the place: with no grid, the card is appended to the row, so the
    // order of the table is the order from left to right.
    for (const Entry &entry : hk)
        queue(HongKong, entry, nullptr, hk_row, -1);

    auto *usa_row = new QHBoxLayout;
    usa_row->setContentsMargins(0, 0, 0, 0);
    section_views_[Usa] = new QWidget(this);
    section_views_[Usa]->setLayout(usa_row);
    label_usa_src = route_label();
    auto *usa_title =
        title_row(QStringLiteral("美股"), QStringLiteral("font-size: 16px;font-weight: bold; color:yellow;"),
                  label_usa_src);
    for (const Entry &entry : usa)
        queue(Usa, entry, nullptr, usa_row, -1);

    auto *layout = new QVBoxLayout;
    layout->addLayout(a_share_title);
    layout->addWidget(section_views_[AShare]);
    layout->addLayout(hk_title);
    layout->addWidget(section_views_[HongKong]);
    layout->addLayout(usa_title);
    layout->addWidget(section_views_[Usa]);
    return layout;
}

// Only queues the twelve cards and returns the still empty grid, which the caller must install.
// The jobs keep the address of the list, so it has to be one that lives as long as the widget,
// such as the members passed here.
QGridLayout *RealtimeIndexWidget::queue_board_cards(Section section, QList<IndexCardWidget *> &cards,
                                                    const QString &prefix, bool value_rate)
{
    auto *grid = new QGridLayout;
    cards.clear();
    cards.reserve(12);
    for (int i = 0; i < 12; ++i) {
        // Captions count from 1 and cells from 0: i = 0 gives "行业1" in the top left cell, i = 11
        // gives "行业12" in row 3, column 2.
        queue_card({section, prefix + QString::number(i + 1), value_rate, nullptr, QString(), &cards, grid,
                    nullptr, i / 3, i % 3});
    }
    return grid;
}

QGridLayout *RealtimeIndexWidget::build_industry_cards()
{
    return queue_board_cards(Industry, industry_cards, QStringLiteral("行业"), true);
}

QGridLayout *RealtimeIndexWidget::build_industry_capital_inflow_cards()
{
    return queue_board_cards(IndustryCapital, industry_capital_inflow_cards, QStringLiteral("主力"), false);
}

QGridLayout *RealtimeIndexWidget::build_concept_cards()
{
    return queue_board_cards(Concept, concept_cards, QStringLiteral("概念"), true);
}

void RealtimeIndexWidget::refresh()
{
    feeds_->refresh();
}

void RealtimeIndexWidget::add_routes()
{
    // Each market by two routes, route 1 asked first; the A-share routes have no failure text of
    // their own for the status line.
    using Filler = void (RealtimeIndexWidget::*)(const Quotes &);
    struct Route
    {
        Section section;
        CardFeeds::Call<Quotes> call;
        Filler filler;
        QString progress_text;
        QString error_msg;
    };
    // For each market the order of the two entries is the order of its routes, and each filler
    // sets the route text that belongs to its entry. Swapping two entries means swapping the texts
    // in the handlers as well.
    const Route routes[] = {
        {AShare, services::fetch_zh_index_spot, &RealtimeIndexWidget::handle_zh_index_cards,
         QStringLiteral("查询A股指数(线路一):"), QString()},
        {AShare, services::fetch_zh_index_sina, &RealtimeIndexWidget::handle_zh_index_sina_cards,
         QStringLiteral("查询A股指数(线路二):"), QString()},
        {HongKong, services::fetch_hk_index_spot, &RealtimeIndexWidget::handle_hk_index_cards,
         QStringLiteral("查询港股指数:"), QStringLiteral("查询港股指数")},
        {HongKong, services::fetch_hk_index_em, &RealtimeIndexWidget::handle_hk_index_em_cards,
         QStringLiteral("查询港股指数:"), QStringLiteral("查询港股指数")},
        {Usa, services::fetch_usa_index_spot, &RealtimeIndexWidget::handle_usa_index_cards,
         QStringLiteral("查询美股指数:"), QStringLiteral("查询美股指数")},
        {Usa, services::fetch_usa_index_em, &RealtimeIndexWidget::handle_usa_index_em_cards,
         QStringLiteral("查询美股指数:"), QStringLiteral("查询美股指数")},
    };
    // The table is local, so the handler copies the member pointer out of it instead of referring
    // to the entry, which no longer exists when a reply arrives.
    for (const Route &route : routes) {
        feeds_->add_route(
            route.section, route.call,
            [this, filler = route.filler](const Quotes &quotes) { (this->*filler)(quotes); },
            route.progress_text, route.error_msg);
    }
    // The four handlers are told apart by position only. The first two both fill the cards of the
    // Industry tab, the third those of IndustryCapital and the fourth those of Concept.
    feeds_->add_board_routes(Industry, {[this](const Rows &rows) { handle_industry_cards(rows); },
                                        [this](const Rows &rows) { handle_industry_em_cards(rows); },
                                        [this](const Rows &rows) { handle_industry_capital_ths_cards(rows); },
                                        [this](const Rows &rows) { handle_concept_ths_cards(rows); }});
}

// Walks the quotes and not the cards: a card without a quote keeps its old figures, and a quote
// without a card is skipped. If a name comes twice, the later quote stays on the card and both are
// counted, so the callers only test for more than zero.
int RealtimeIndexWidget::fill_index_rows(const Quotes &index_list, const QHash<QString, QString> &map,
                                         const QHash<QString, QString> *titles)
{
    int filled = 0;
    for (const services::IndexQuote &quote : index_list) {
        IndexCardWidget *target = map.contains(quote.name) ? card(map.value(quote.name)) : nullptr;
        if (!target)
            continue;
        // "-" (no figure yet) is absent like any other text that is not a number.
        target->set_figures(titles ? titles->value(quote.name, quote.name) : quote.name, quote.price,
                            quote.change, quote.percent);
        ++filled;
    }
    return filled;
}

void RealtimeIndexWidget::handle_zh_index_cards(const Quotes &index_list)
{
    name_route(label_mainland_src, ROUTE_1, fill_index_rows(index_list, A_SHARE_INDEX_MAP, nullptr) > 0);
}

// Has its own loop because route 2 accepts fewer names than the map holds: "企债指数" has a card but
// is not in the set, so a quote of that name is passed over here and its card keeps what route 1
// gave it.
void RealtimeIndexWidget::handle_zh_index_sina_cards(const Quotes &index_list)
{
    int filled = 0;
    for (const services::IndexQuote &quote : index_list) {
        if (!a_share_route2_names().contains(quote.name))
            continue;
        IndexCardWidget *target = card(A_SHARE_INDEX_MAP.value(quote.name));
        if (!target)
            continue;
        target->set_figures(quote.name, quote.price, quote.change, quote.percent);
        ++filled;
    }
    name_route(label_mainland_src, ROUTE_2, filled > 0);
}

void RealtimeIndexWidget::handle_hk_index_cards(const Quotes &index_list)
{
    // Passes the title table because this route shows the short names; the card is still found by
    // the long name, before the title is chosen.
    name_route(label_hk_src, ROUTE_1, fill_index_rows(index_list, HK_INDEX_MAP, &hk_titles()) > 0);
}

void RealtimeIndexWidget::handle_hk_index_em_cards(const Quotes &index_dict)
{
    name_route(label_hk_src, ROUTE_2, fill_index_rows(index_dict, HK_INDEX_MAP, nullptr) > 0);
}

void RealtimeIndexWidget::handle_usa_index_cards(const Quotes &index_list)
{
    name_route(label_usa_src, ROUTE_1, fill_index_rows(index_list, USA_INDEX_MAP, nullptr) > 0);
}

void RealtimeIndexWidget::handle_usa_index_em_cards(const Quotes &index_dict)
{
    name_route(label_usa_src, ROUTE_2, fill_index_rows(index_dict, USA_INDEX_MAP, nullptr) > 0);
}

void RealtimeIndexWidget::handle_industry_cards(const Rows &industry_list)
{
    // Both routes of this tab write to the same cards, so the figures and the label are those of
    // the reply that filled them last. The same rows serve as both list arguments, in the order
    // received.
    name_route(label_industry_src, ROUTE_1,
               market_cards::fill_board_halves(industry_cards, industry_list, industry_list));
}

void RealtimeIndexWidget::handle_industry_em_cards(const Rows &industry_list)
{
    name_route(label_industry_src, ROUTE_2,
               market_cards::fill_board_halves(industry_cards, industry_list, industry_list));
}

// The fund-flow tabs have one route each: their label names it from the first reply on.
void RealtimeIndexWidget::handle_industry_capital_ths_cards(const Rows &industry_list)
{
    label_industry_capital_src->setText(ROUTE_1);
    // Unlike on the industry tab, the two list arguments differ: the first is a descending sort of
    // the rows, the second the rows as received. The result is not used, as the label has been set
    // already.
    market_cards::fill_board_halves(industry_capital_inflow_cards,
                                    market_cards::sorted_descending(industry_list), industry_list);
}

void RealtimeIndexWidget::handle_concept_ths_cards(const Rows &industry_list)
{
    label_concept_src->setText(ROUTE_1);
    market_cards::fill_board_halves(concept_cards, market_cards::sorted_descending(industry_list),
                                    industry_list);
}

void RealtimeIndexWidget::on_btn_more_industry_clicked()
{
    // The widget does not open the page itself; it only passes the click on, and whoever hosts it
    // has to connect to the signal.
    emit more_industry_requested();
}
