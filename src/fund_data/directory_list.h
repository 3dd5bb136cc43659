#pragma once

#include "common/table_list_mode.h"
#include "components/loader_thread.h"
#include "components/page_loader.h"
#include "fund_data/row_feeder.h"
#include "services/directory.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BasicWidget;
class QNetworkReply;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ViewLoad;

namespace fund_data {

// The boxes of one list request: the kind of its failure boxes and the text of its empty result.
struct ListTexts : ListLoadTexts
{
    // The boxes of a query about `subject` ("基金公司"): its empty result "查询基金公司为空.".
    static ListTexts about(const QString &subject);
};

// Emits the progress of a page through its status-bar signals: the percent only when its integer
// value changes, and the end of progress once `received` reaches `total`.
class ProgressReporter
{
public:
    ProgressReporter(BasicWidget *page, QString label) : page_(page), label_(std::move(label)) {}
    void report(qint64 received, qint64 total);

private:
    BasicWidget *page_;
    QString label_;
    int last_percent_ = -1;
};

// The paged list frame of the directory pages: the fund companies (FundCompanyWidget), the fund
// managers (FundManagerWidget), the dividend ranking (FundDividendRankWidget) and the ratings
// (FundRagingWidget), and (inside YearRecordsWidget) the dividend and split records.
//
// A list page's rows loaded from the service: page by page as the user scrolls (PageMode), or one
// filter result whole (SearchMode). The pages go through PageLoader, the loader of the fund list pages
// (PagedFundListPage) too: every load supersedes the loads before it, so a late reply never lands in
// a newer list; a failed page shows one box and leaves the paging position where it was; a page
// without rows shows the box of an empty result; a reload asks for no further page before its page 1
// has arrived. The table says its load in place: "载入中…" while it is empty and its rows are on their
// way, a failed load (page 1 or a filter) with its reason and a click that loads it again, with the
// filter and page it had; a failed next page is marked below the rows, with a click that asks for it
// again. The status line ends with a failure and its reason; a reply text is said only for a reply
// that came.
//
// The page draws the rows (`draw_page`, `draw_filter`); the loader owns the position and the requests.
// A new load (a reload, a filter, show_nothing()) aborts the requests of the loads it replaces, the
// filters on the list's thread included, so a hung one holds no connection the new load needs.
// Rows go into the table through feed(), a slice at a time, so a long result never holds the window
// up; emptying the table drops whatever is still being filled. A filter result can be large: its
// request, reply checks and records are handled on a thread of the list's own (started with the first
// filter, stopped and waited for when the list goes), so the window stays free while it arrives. A
// result longer than a screenful comes in two parts once its reply has passed every check: a page
// that draws rows as they come (Options::rows_as_they_come) shows the first screenful, and its rest
// is read once the table has painted it (so the reading takes no processor from that paint), or
// REST_AFTER_MS after the first part came where no such paint comes. Rows taken out of the table are
// deleted only once the new rows are in.
class DirectoryList : public QObject
{
    Q_OBJECT

public:
    // How long the rest of a filter result waits for the paint of its first screenful at most.
    static constexpr int REST_AFTER_MS = 100;

    struct Options
    {
        services::PageFetch fetch_page; // the paged list
        ListTexts texts;
        QString download_label; // "查询基金公司:"
        int page_size = 100;    // sent until a reply gives its own
        // Status texts: at each reload, at each page reply that came (a failure says itself and its
        // reason instead).
        QString reload_text;
        QString reply_text;
        // A filter result longer than a screenful is drawn from its first rows on, while the rest is
        // still being read: the page fills the table with feed_rows() or feed_groups(), which go on
        // with the rest as it comes. Otherwise the page gets each result whole.
        bool rows_as_they_come = false;
    };

    DirectoryList(BasicWidget *page, QTreeWidget *table, Options options);
    ~DirectoryList() override;

    // Back to the paged list from page 1: the table is emptied and page 1 asked for.
    void reload();
    // Shows one filter result whole: the table is emptied and the filter asked for (`fetch` runs on
    // the list's own thread). `draw` gets the records to keep; a result without data is silent.
    // `on_reply` runs first at every reply of this filter; both run on the window's thread.
    void load_filter(services::ListFetch fetch, const ListTexts &texts,
                     std::function<void(services::RecordList records)> draw,
                     std::function<void()> on_reply = {});

    // Shows the download progress of `reply` under the list's label, for a request of the page
    // that is no load of the list (the names a filter offers).
    void show_download(QNetworkReply *reply);

    // Shows no list: the table is emptied and every load still on its way is dropped, so nothing
    // fills the table until the next load.
    void show_nothing();

    // Empties the table at once (its rows are deleted bit by bit afterwards) and drops the rows of
    // any list still being filled.
    void clear();
    // Fills the table with a list of `count` rows (after any list still being filled): see RowFeeder.
    void feed(int count, RowFeeder::Make make, RowFeeder::Add add);
    // The same for the rows (groups) of `records`: `make` makes the table row of each in turn. The
    // first part of a filter result fills as far as its rows go and waits for the rest.
    using MakeRow = std::function<QTreeWidgetItem *(services::Record &record, int index)>;
    using MakeGroupRow = std::function<QTreeWidgetItem *(QList<services::Record> &group, int index)>;
    void feed_rows(services::RecordList records, MakeRow make, RowFeeder::Add add);
    void feed_groups(services::RecordList records, MakeGroupRow make, RowFeeder::Add add);

    // Draws a page's rows; `start` is the number of rows before this page ((page - 1) x page size).
    std::function<void(const services::RecordList &records, int start)> draw_page;
    // Runs at every page request that is sent (status text with the page numbers).
    std::function<void(int page)> on_page_request;

    TableListMode mode() const
    {
        return pages_.paging_on() ? TableListMode::PageMode : TableListMode::SearchMode;
    }
    int page_size() const { return page_size_; }
    const PagingController &paging() const { return pages_.paging(); }
    QTreeWidget *table() const { return table_; }

private:
    void on_scroll(int value);
    QNetworkReply *request_page(const PagingController::Request &request);
    void handle_page(int generation, const services::RecordList &records);
    // Aborts the filter requests still waiting or on the wire (a newer load replaces them).
    void abort_filters();
    // A reply of the load of `generation` came: the rows taken out before it may go now.
    void loaded(int generation);
    template <class Item>
    void feed_records(services::RecordList records, QList<Item> services::RecordList::*items,
                      std::function<QTreeWidgetItem *(Item &item, int index)> make, RowFeeder::Add add);
    // The rest of the filter result being filled.
    void rest_arrived(services::RecordList rest);
    // Has `rest_` read on the list's thread.
    void read_rest();
    // Notes the table's paints: the first that shows rows of a filter result has its rest read.
    bool eventFilter(QObject *watched, QEvent *event) override;

    BasicWidget *page_;
    QTreeWidget *table_;
    Options options_;
    int page_size_;
    ProgressReporter download_;
    PageLoader pages_;
    RowFeeder feeder_;
    // Filter requests are made from its context (see LoaderThread).
    LoaderThread loader_thread_{this, QStringLiteral("directory_list_loader")};
    // The first part of the filter result being filled, while its rest is read.
    std::shared_ptr<services::RecordList> filling_;
    // The reading of that rest, until the table has painted the first part.
    std::shared_ptr<services::RestOfResult> rest_;
    // The table's load (its sign and its failure in place), and the newest load, asked again by a
    // click on a failure (with the filter and page it had).
    ViewLoad *notice_ = nullptr;
    std::function<void()> load_again_;
};

// The rows of one page with equal `fund_code` merged: the row stands where its code first occurs
// and carries the values of its last occurrence. A row without a text `fund_code` keeps its own
// place.
QList<services::Record> merge_by_fund_code(QList<services::Record> rows);

// A display text of a value: text as is, numbers by their display rule; `absent` for a missing or
// null value; "--" for a value of the wrong kind (an object, a list, true/false).
QString value_text(const services::Value &value, const QString &absent = QStringLiteral("--"));
// A number (or numeric text) in fixed point with `decimals`, in exponent form past the width of a
// table figure (table_figure_chars: "1.0000e+300"); `absent` when it is no number.
QString fixed_text(const services::Value &value, int decimals, const QString &absent = QStringLiteral("--"));

// Adds detached rows to `table` in one call. Rows added below rows already shown repaint only what
// changes in view, not the whole table.
void append_rows(QTreeWidget *table, const QList<QTreeWidgetItem *> &rows);

} // namespace fund_data
