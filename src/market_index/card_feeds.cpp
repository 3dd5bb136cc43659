/*
 * Sends a page's market requests section by section and hands each reply to the function that
 * fills its cards. Adding a route only stores a closure; load() opens a load on the section's
 * FeedView and runs the closures with its stamp. A reply is reported to the FeedView, then its
 * fill goes to CardTurns, which keeps it while cards are unbuilt. Routes go in first, then
 * cover(), then refresh(), as a section without a view is skipped.
 */
#include "market_index/card_feeds.h"

#include "components/basic_widget.h"
#include "market_index/card_turns.h"
#include "market_index/feed_view.h"

#include <QNetworkReply>
#include <QWidget>

#include <algorithm>
#include <utility>

CardFeeds::CardFeeds(BasicWidget *page, CardTurns *turns, int sections)
    : QObject(page), page_(page), turns_(turns), sections_(std::size_t(std::max(0, sections)))
{
}

int CardFeeds::new_slot()
{
    // Routes keep the index, not a reference, because the list may move its elements as it grows;
    // slots are never removed, so an index stays valid.
    in_flight_.append(QPointer<QNetworkReply>());
    return int(in_flight_.size()) - 1;
}

template <class Records>
void CardFeeds::add_frame_route(int section, Call<Records> call, std::function<void(const Records &)> fill,
                                const QString &progress_text, const QString &error_msg)
{
    const int slot = new_slot();
    sections_.at(std::size_t(section))
        .routes.append([this, section, slot, call, fill, progress_text, error_msg](FeedView *view,
                                                                                   int stamp) {
            market_feed::send_frame_request(
                page_, generation_, in_flight_[slot], call, progress_text, error_msg,
                [this, section, fill, view, stamp](const Records &records) {
                    view->answered(stamp);
                    // The fill may run in a later turn, after this handler has returned, so the
                    // closure holds its own copy of the records.
                    turns_->when_built(section, [fill, records] { fill(records); });
                },
                {}, [view, stamp](const services::Failure &failure) { view->failed(stamp, failure); }, view);
        });
}

void CardFeeds::add_route(int section, Call<Quotes> call, QuoteFill fill, const QString &progress_text,
                          const QString &error_msg)
{
    add_frame_route(section, call, std::move(fill), progress_text, error_msg);
}

void CardFeeds::add_route(int section, Call<Rows> call, RowFill fill, const QString &progress_text,
                          const QString &error_msg)
{
    add_frame_route(section, call, std::move(fill), progress_text, error_msg);
}

void CardFeeds::add_fund_flow(int section, market_feed::FundFlowCall call, const QString &kind, RowFill fill)
{
    const int slot = new_slot();
    sections_.at(std::size_t(section))
        .routes.append([this, section, slot, call, kind, fill](FeedView *view, int stamp) {
            market_feed::send_fund_flow_request(
                page_, generation_, in_flight_[slot], call, kind,
                [this, section, fill, view, stamp](const Rows &rows) {
                    view->answered(stamp);
                    turns_->when_built(section, [fill, rows] { fill(rows); });
                },
                [view, stamp](const services::Failure &failure) { view->failed(stamp, failure); }, view);
        });
}

void CardFeeds::add_board_routes(int first, const BoardFills &fills)
{
    // Two routes share section `first`, so a single failure (1 < 2 in FeedView) puts up no notice.
    // With `first` = 2 the sections are 2, 3 and 4, and at() throws if the constructor was given
    // fewer than 5.
    add_route(first, services::fetch_industry_board_summary, fills.summary,
              QStringLiteral("查询行业板块指数:"), QStringLiteral("查询行业板块"));
    add_route(first, services::fetch_industry_board_names, fills.names, QStringLiteral("查询行业板块指数:"),
              QStringLiteral("查询行业板块"));
    add_fund_flow(first + 1, services::fetch_industry_fund_flow, QStringLiteral("行业"), fills.fund_flow);
    add_fund_flow(first + 2, services::fetch_concept_fund_flow, QStringLiteral("概念"), fills.concept_flow);
}

void CardFeeds::cover(int section, QWidget *view)
{
    Section &part = sections_.at(std::size_t(section));
    // The route count is fixed here: a route added later would be sent but not counted, and the
    // failure notice could appear while it still runs.
    part.view = new FeedView(view, int(part.routes.size()), [this, section]() { load(section); });
}

FeedView *CardFeeds::view(int section) const
{
    return section >= 0 && std::size_t(section) < sections_.size() ? sections_[std::size_t(section)].view
                                                                   : nullptr;
}

void CardFeeds::refresh()
{
    // Advanced once, before the first request, so the whole round shares it; load() alone leaves
    // it unchanged for the other sections' requests.
    generation_.next();
    for (int section = 0; section < int(sections_.size()); ++section)
        load(section);
}

void CardFeeds::load(int section)
{
    const Section &part = sections_.at(std::size_t(section));
    if (!part.view)
        return;
    const int stamp = part.view->start();
    for (const Send &send : part.routes)
        send(part.view, stamp);
}
