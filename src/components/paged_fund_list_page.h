#pragma once

#include "common/fund_type.h"
#include "common/table_list_mode.h"
#include "components/basic_widget.h"
#include "components/fund_list_cells.h"
#include "components/page_loader.h"
#include "services/fund_lists.h"

#include <QList>
#include <QString>
#include <QStringList>

class DelegatedTable;
class PageHost;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QNetworkReply;
class QTreeWidgetItem;
class ViewLoad;

// The frame of the fund list pages that load the service's list page by page: the rankings
// ("开放式基金排行", "货币型基金排行", "场内交易基金排行") and the net values ("开放式基金净值",
// "货币型基金收益", "场内交易基金净值", through NetValueListPage). A filter bar (fund-type buttons or a
// title, "只显示我关注的基金" and "刷新"), the fund list table with the page's columns, the paging by
// scrolling, the list request with its progress and its failure box.
//
// Paging goes through PageLoader, the loader of the directory lists too: a start from page 1 (refresh,
// a type button, the check box) clears the table without letting the scroll bar ask for anything and
// asks for no further page until page 1 of that load has arrived; a reply of a superseded load is
// dropped; a page that fails (one box) or comes back empty (silent) leaves the position where it was,
// so scrolling asks for it again. While page 1 of a load is on its way the emptied list says so
// ("载入中…"); a failed page 1 is said in the list's place (ViewLoad: the heading, the failure with
// its reason, and a click that loads again), a failed next page below the rows (a click asks for it
// again); the status line ends with the failure and its reason, and says the reply text
// ("请求基金排行数据完毕.") only for a reply that came whole and readable.
//
// A row without a readable fund code (a six-digit text) is shown like the others, its code cell empty,
// as received, or "--" for a number (fund_list::code_text); the table can neither follow nor open it.
// The stars follow the program's followed set, and "只显示我关注的基金" reloads when a change made on
// any page adds a fund to it or takes one shown out of it. A reply whose page, page size, page count
// or count the list cannot hold (below 1 or 0, or rows numbered beyond int) is refused with the parse
// text. A ranking reply without a page size sets it back to Settings::PAGE_SIZE.
//
// A page says which service call lists its current selection (list_call), its columns (one table of
// header, width, record field and fill) and what its records change in the headers
// (_handle_table_header); the numbers of the reply (page_idx, page_size, page_count,
// total_fund_count) are set before the rows are filled.
class PagedFundListPage : public BasicWidget
{
    Q_OBJECT

public:
    using Records = QList<services::ListRecord>;

    // The texts of a list's request and reply, and how a failure is shown.
    struct Texts
    {
        QString start;          // status text when a request is sent
        QString progress;       // progress label
        QString done;           // status text when a reply arrives
        QString network;        // network error (the whole text)
        QString status;         // HTTP status absent or not 200 (the whole text)
        QString parse;          // prefix of an unreadable body
        QString envelope;       // prefix of a `code` other than 200, before `message`
        bool error_box = false; // MsgBox::error_box; else a critical box titled "异常"

        // The texts of a list of `subject` ("基金排行" gives "开始请求基金排行数据...",
        // "查询基金排行:", "查询基金排行失败." and so on).
        static Texts about(const QString &subject, bool error_box);
        // The failure texts of the service call.
        services::FundListTexts failures() const;
    };

    // Empties the table and asks for page 1 of the current selection.
    void refresh();

    DelegatedTable *table() const { return fund_table; }
    QCheckBox *followed_check_box() const { return check_show_followed; }
    // The fund-type buttons (nullptr on pages without them).
    QButtonGroup *fund_type_group() const { return group_fund_type; }
    QString selected_fund_type() const { return selected_fund_type_; }

    // The paging position: the last page shown (0 before page 1 has arrived), the page size, the
    // number of pages and of funds the service reported, and whether a page request is in flight.
    int page_idx() const { return loader_.paging().page(); }
    int page_size() const { return page_size_; }
    int page_count() const { return page_count_; }
    long long total_fund_count() const { return total_fund_count_; }
    bool is_loading() const { return loader_.paging().in_flight(); }
    TableListMode table_list_mode() const { return TableListMode::PageMode; }

    // The style sheet of a fund-type button.
    static QString fund_type_button_style();

protected:
    // The service call of a list: one page of it, for a page of the list.
    using ListCall = services::FundListCall;

    // `columns` (which outlive the page) are the table's columns.
    PagedFundListPage(PageHost *host, QWidget *parent, int near_end_margin, const Texts &texts,
                      const fund_list::Columns &columns);

    // Builds the page: the filter bar with `fund_types` as exclusive checkable buttons (the first one
    // checked and selected) or, when there are none, the label `title`; then the table of `kind` with
    // `headers` and the columns' initial widths. Called once by the page's constructor.
    void init_ui(const QStringList &fund_types, const QString &title, FundPrimaryClassification kind,
                 const QStringList &headers);

    // The service call that lists the current selection (the selected fund type goes with the request).
    virtual ListCall list_call() const = 0;
    // Shows the records of an accepted, current reply: they go to _handle_table_header, then to
    // _set_table_data.
    void show_rows(const Records &records);
    // What the records of a reply change in the headers (nothing here).
    virtual void _handle_table_header(const Records &fund_list);
    // Fills the records of a reply into the table, a row per record by the columns.
    virtual void _set_table_data(const Records &fund_list);

    // "true" when the check box is checked, else "false".
    QString only_show_followed() const;

    void _on_fund_type_button_clicked(QAbstractButton *btn);
    void _on_check_show_followed_state_changed(int check_status);
    void _on_table_vscroll_bar_value_changed(int value);
    void _on_item_pressed() {}
    void _update_query_progress(qint64 received, qint64 total);

    PageHost *host_ = nullptr;
    DelegatedTable *fund_table = nullptr;
    QCheckBox *check_show_followed = nullptr;
    QButtonGroup *group_fund_type = nullptr;
    QString selected_fund_type_;
    Texts texts_;

private:
    QHBoxLayout *build_filter_layout(const QStringList &fund_types, const QString &title);
    QNetworkReply *send(const PagingController::Request &request);
    void show_page(const services::FundListPage &page);

protected:
    const fund_list::Columns &columns_;

private:
    PageLoader loader_;
    ViewLoad *notice_ = nullptr; // the list's load: its sign and its failure in place
    int page_size_;
    int page_count_ = 0;
    long long total_fund_count_ = 0;
};
