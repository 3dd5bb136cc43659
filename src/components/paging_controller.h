#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The paging position of one list that loads its rows page by page as the user scrolls. The list
// owns its rows; the controller owns the position and decides which page may be asked for next:
//
// - reload() resets the position and asks for page 1 of a new load (a new generation); no further
//   page is asked for until page 1 of that load has arrived;
// - next_page() asks for the following page only near the end of the scroll range, only while no
//   page request is in flight and only while the last page applied is below the page count the
//   service gave (a reply without a page count ends the list);
// - page_arrived() applies a reply of the current load (a reply without a page number counts as the
//   page requested); a reply of a superseded load is refused, and the caller drops it;
// - page_failed() ends the request and leaves the position where it was before it; next_page()
//   without a scroll position asks for that page again (a click on the list's failed next page);
//
// A reply whose paging numbers the list cannot hold (fault()) is no page: the caller shows it as a
// malformed reply and ends the request with page_failed().
//
//   const auto request = paging_.reload();
//   send(request.page, [this, g = request.generation](reply) {
//       if (!paging_.page_arrived(g, reply.page, reply.page_count)) return; // superseded
//       append(reply.rows);
//   }, [this, g = request.generation](failure) { if (paging_.page_failed(g)) show(failure); });
class PagingController
{
public:
    struct Request
    {
        int generation = 0;
        int page = 1;
    };

    // The paging numbers of a page reply as the service sent them (absent: not sent), and the rows
    // it holds.
    struct Numbers
    {
        std::optional<long long> page;
        std::optional<long long> page_size;
        std::optional<long long> page_count;
        std::optional<long long> count; // the rows of the whole list
        qsizetype rows = 0;
    };

    // How close to the end of the scroll range (in scroll-bar units) counts as "near the end".
    explicit PagingController(int near_end_margin = 0) : near_end_margin_(near_end_margin) {}

    // Starts a new load: the position goes back to nothing loaded and page 1 is in flight. The page
    // count of the last load stays known until a reply of this one replaces it.
    Request reload();

    // The next page to ask for after the scroll bar moved to `value` of `maximum`, when one may be
    // asked for now; it is then in flight.
    std::optional<Request> next_page(int value, int maximum);
    // The next page to ask for wherever the scroll bar stands (the user asks for it again after it
    // failed), when one may be asked for now; it is then in flight.
    std::optional<Request> next_page();

    // A reply of the request with `generation` arrived. False when a newer load superseded it (drop
    // the reply unseen). `page` is the reply's page number, if it carries one; `page_count` the
    // number of pages, if it carries one.
    bool page_arrived(int generation, std::optional<int> page = std::nullopt,
                      std::optional<int> page_count = std::nullopt);

    // The request with `generation` failed. False when it was superseded (show nothing). The
    // position stays where it was before the request.
    bool page_failed(int generation);

    // Why the list cannot hold the numbers of a reply to the request in flight ("result 字段 page
    // 超出范围", `payload` naming the reply's member), or an empty text when it can: a page and a
    // page size from 1, a page count and a count from 0, and row numbers ((page - 1) x page size +
    // rows, the page in force being the reply's or the one asked for, the page size the reply's or
    // `page_size`) within int.
    QString fault(const Numbers &numbers, int page_size,
                  const QString &payload = QStringLiteral("result")) const;

    int generation() const { return generation_; }
    // The last page applied in this load (0 before page 1 has arrived).
    int page() const { return page_; }
    // The number of pages the last reply gave (also across a reload, until a reply replaces it).
    std::optional<int> page_count() const { return page_count_; }
    bool in_flight() const { return requested_page_ != 0; }
    // The page in flight (0: none).
    int requested_page() const { return requested_page_; }
    // Whether a further page exists: the last page applied is below the page count.
    bool has_more() const { return page_ > 0 && page_count_ && page_ < *page_count_; }

private:
    int near_end_margin_ = 0;
    int generation_ = 0;
    int page_ = 0;
    int requested_page_ = 0; // 0: nothing in flight
    std::optional<int> page_count_;
};
