#pragma once

#include "components/paging_controller.h"
#include "components/view_load.h"
#include "services/failure.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class BasicWidget;
class QNetworkReply;
class QWidget;

// How a paged list tells what went wrong, by ViewLoad's rule: one box for a failure, one for a reply
// without rows, only over the page on screen (else its status line says it); the list's view says it
// in place, a failure with its reason (list_failure.h).
struct ListLoadTexts
{
    QString empty; // the text of a reply without rows ("查询基金公司为空."); empty: such a reply is silent
    // Boxes: error and warning boxes, or simple boxes titled "异常" (critical, warning).
    bool abnormal_boxes = false;
    // The box of a reply without rows is an error box rather than a warning box.
    bool empty_is_error = false;
    // A reply without a result (absent, null or empty) shows the box of a reply without rows too;
    // otherwise it shows nothing.
    bool missing_result_is_empty = false;
    // The text before the reason of a reply whose paging numbers the list cannot hold
    // ("解析基金公司数据异常:"), shown as a failure.
    QString malformed;

    // The boxes of a failure, of an empty reply.
    ViewLoad::Box failure_box() const;
    ViewLoad::Box empty_box() const;
    // Tells a failure of `load`, the list's load (tell_load_failure): `box_text` in the box, where
    // ViewLoad's rule lets one come, `text` (with the reason) in place and on the status line.
    void show_failure(ViewLoad *load, const QString &box_text, const QString &text) const;
    // Tells a reply without rows: the list shows it empty; the text of an empty reply is told by the
    // same rule (ViewLoad::empty).
    void show_empty(ViewLoad *load) const;
};

// The one loader of the lists that load the service's list page by page as the user scrolls: the
// fund list pages (PagedFundListPage) and the directory lists (DirectoryList). The frame says how a
// page is asked for and draws the rows; the loader owns the position (a PagingController), the
// requests and what a reply or a failure does to them:
//
// - reload() empties the list (through `clear`) and asks for page 1 of a new load; no further page
//   is asked for until it has arrived;
// - scrolling near the end of the list asks for the next page while no request is in flight;
// - a new load (reload() or supersede()) aborts the requests of the loads it supersedes that are
//   still waiting or on the wire, so they hold no connection the new load needs; a reply of a
//   superseded load is dropped unseen, its progress too;
// - a current reply first shows the frame's reply status text; a reply with rows moves the position
//   to its page (a reply without a page number counts as the page asked for) and is drawn by the
//   frame; a reply without rows or without a result leaves the position where it was and shows the
//   box of an empty result as `boxes` say; a reply with rows whose paging numbers the list cannot hold
//   (PagingController::fault) and a failure leave the position where it was and show one failure
//   box, so the next scroll asks for the same page again;
// - the list's view (set_view) says its load: "载入中…" while page 1 of a load is on its way, a failed
//   page 1 in place with its reason and a click that loads again; a failed next page is marked below
//   the rows (NextPageFooter: the failure, its reason, a click that asks for the same page again),
//   and the mark goes when that page arrives; the status line ends with the failure and its reason,
//   and the reply text of a load is said only for a reply that came whole and readable;
// - supersede() starts a load that is no page of the list (a filter result shown whole): every page
//   still on its way is dropped and scrolling asks for nothing until the next reload().
class PageLoader : public QObject
{
    Q_OBJECT

public:
    // What a reply of a page holds.
    enum class Content {
        Rows,     // rows to draw
        NoRows,   // a result without rows
        NoResult, // no result at all
    };

    struct Options
    {
        int near_end_margin = 0; // how close to the end of the scroll range asks for the next page
        ListLoadTexts boxes;
        // Status texts: at each reload, at each reply of the current load that came (empty: none; a
        // failure says itself and its reason instead).
        QString reload_text;
        QString reply_text;
    };

    // Sends the request of one page; its answer goes to page_replied() or page_failed() with the
    // request's generation. Returns the reply (for its progress), or nullptr.
    using Send = std::function<QNetworkReply *(const PagingController::Request &request)>;

    PageLoader(BasicWidget *page, Options options, Send send);

    // The list's view (`list`, with `load` its load): where the loads are said (see above).
    void set_view(QWidget *list, ViewLoad *load);
    ViewLoad *view_load() const { return view_load_; }

    // Empties the list (called by reload()).
    std::function<void()> clear;
    // Runs as each page request is sent (a status text with the page numbers).
    std::function<void(int page)> on_request;
    // Shows the download progress of the current load's requests, by the frame's own rule.
    std::function<void(qint64 received, qint64 total)> progress;

    // Empties the list and asks for page 1 of a new load.
    void reload();
    // The list's scroll bar moved to `value` of `maximum`: near the end it asks for the next page.
    void scrolled(int value, int maximum);
    // The failed next page is asked for again (a click on its mark below the rows).
    void ask_next_again();
    // Starts a load that is no page of the list; returns its generation.
    int supersede();
    // Whether `generation` is the current load.
    bool is_current(int generation) const { return generation == paging_.generation(); }

    // A reply of the request of `generation` holding `content`, with the paging numbers it carries;
    // `page_size` is the list's page size in force. True when the frame is to draw its rows: the
    // reply is current, has rows and numbers the list can hold, and the position is at its page now.
    bool page_replied(int generation, Content content, const PagingController::Numbers &numbers = {},
                      int page_size = 1);
    // The request of `generation` failed: told (one failure box by ViewLoad's rule) when it is current.
    void page_failed(int generation, const services::Failure &failure);

    const PagingController &paging() const { return paging_; }
    // Whether the list shows pages (false after supersede() until the next reload()).
    bool paging_on() const { return paging_on_; }

private:
    void request(const PagingController::Request &request);
    // Whether a reply of `generation` is the one the current load waits for.
    bool awaited(int generation) const { return is_current(generation) && paging_.in_flight(); }
    void replied();
    // A page of the current load failed (`page` the page asked for).
    void tell_failed(int page, const QString &box_text, const QString &text);
    // The mark of a failed next page goes.
    void clear_footer();
    // Aborts the requests sent for earlier loads that have not ended (their handlers find them
    // superseded).
    void abort_superseded();

    BasicWidget *page_;
    Options options_;
    Send send_;
    PagingController paging_;
    bool paging_on_ = true;
    QList<QPointer<QNetworkReply>> sent_; // the page requests sent, until the next load
    QPointer<QNetworkReply> in_flight_;   // the page request in flight (its reason, where it fails)
    QPointer<QWidget> list_;
    ViewLoad *view_load_ = nullptr;
};
