#pragma once

#include "common/request_generation.h"
#include "market_index/market_feed.h"
#include "services/market.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class BasicWidget;
class CardTurns;
class FeedView;
class QNetworkReply;
class QWidget;

// The feeds of a page of cards (市场首页's board, 市场行情) by section: a group of cards or a board
// tab, fed by one route or more. A refresh asks every section's routes, in the order they were
// added (the replies of an earlier refresh are dropped, a route's request still in flight is
// abandoned); a click on a failed section asks its own again (FeedView, which tells each section's
// load). Each route goes through the market pages' request frame (market_feed); its records are
// shown on the section's cards once they are built (CardTurns), in the order the replies came.
class CardFeeds : public QObject
{
public:
    using Quotes = QList<services::IndexQuote>;
    using Rows = QList<services::BoardRow>;
    template <class Records>
    using Call = QNetworkReply *(*)(QObject *, services::Handler<Records>, services::FailureHandler);
    using QuoteFill = std::function<void(const Quotes &)>;
    using RowFill = std::function<void(const Rows &)>;

    // The fillers of the sector boards' four routes.
    struct BoardFills
    {
        RowFill summary;      // 涨跌幅, route 1
        RowFill names;        // 涨跌幅, route 2
        RowFill fund_flow;    // 主力净流入
        RowFill concept_flow; // 概念
    };

    CardFeeds(BasicWidget *page, CardTurns *turns, int sections);

    // A route of `section` through the request frame: progress under `progress_text`, a failure on
    // the status line behind `error_msg` (none when it is empty), its records to `fill`.
    void add_route(int section, Call<Quotes> call, QuoteFill fill, const QString &progress_text,
                   const QString &error_msg);
    void add_route(int section, Call<Rows> call, RowFill fill, const QString &progress_text,
                   const QString &error_msg);
    // A fund-flow route of `section` (`kind` "行业" or "概念"; no progress of its own).
    void add_fund_flow(int section, market_feed::FundFlowCall call, const QString &kind, RowFill fill);
    // The sector boards' routes, the same on every page that shows them: "涨跌幅" (two routes) in
    // section `first`, "主力净流入" in the next, "概念" in the one after.
    void add_board_routes(int first, const BoardFills &fills);

    // The section's cards are in `view`, which its load covers in place (once its routes are added).
    void cover(int section, QWidget *view);
    // The load of the section (null before cover()).
    FeedView *view(int section) const;

    // Asks every section's routes.
    void refresh();
    // Asks the routes of one section: the others keep their figures and their requests.
    void load(int section);

private:
    // Sends a route of load `stamp` of `view`.
    using Send = std::function<void(FeedView *view, int stamp)>;
    struct Section
    {
        FeedView *view = nullptr;
        QList<Send> routes;
    };

    template <class Records>
    void add_frame_route(int section, Call<Records> call, std::function<void(const Records &)> fill,
                         const QString &progress_text, const QString &error_msg);
    // A new slot of the request in flight of one route.
    int new_slot();

    BasicWidget *page_;
    CardTurns *turns_;
    std::vector<Section> sections_;
    QList<QPointer<QNetworkReply>> in_flight_;
    RequestGeneration generation_;
};
