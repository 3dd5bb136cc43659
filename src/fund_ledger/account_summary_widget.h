#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/ledger.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class FundArchiveLookup;
class QChart;
class QChartView;
class QDateTimeAxis;
class QGridLayout;
class QLabel;
class QLineEdit;
class QLineSeries;
class QNetworkReply;
class QTabWidget;
class QTreeWidget;
class QValueAxis;
class QWidget;
class ViewLoad;

// "账户汇总": totals over every ledger of the signed-in user, one card per ledger, every fund held in
// any ledger (searchable), the account's daily yield rate and the asset map.
//
// Each view has its load (ViewLoad): the totals and the cards that of the statistics, the list and
// the asset map that of the funds (one reply feeds both), the chart its own. Each covers its view
// while it runs and tells its failure there with its reason (a time-out, a cut, the HTTP status), with
// a click that reads the summary again; one failure comes in one box at most, which keeps the call's
// own text.
//
// refresh() sends the statistics, all-funds and yield-trend requests; each kind carries its own
// generation, so only the reply of the latest request of a kind is shown, and a new request of a
// kind aborts the one of that kind it replaces (never one of another kind). A reload the program
// makes itself after a change (refresh_after_change()) clears the figures from before the change
// until the new ones are read, and tells a failure on the page only (the status line, "--" and
// "重新载入失败, 请刷新" in place of the list, the map and the chart), never in a box over whatever
// page the user is on.
class AccountSummaryWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit AccountSummaryWidget(QWidget *parent = nullptr);
    ~AccountSummaryWidget() override;

    void refresh();
    // The reload after a change made elsewhere (see above).
    void refresh_after_change();
    // A change made elsewhere has made the figures outdated: they are cleared ("--", the list, the
    // map and the chart under their "载入中…" sign) until the next load reads them.
    void mark_outdated();
    // The ledger list was not read again under "刷新" (`reason`), nor were these figures: they are
    // cleared and the list, the map and the chart say so in place; a click on any runs `retry`.
    void refresh_failed(const QString &reason, std::function<void()> retry);

    // One record per fund row of the tree.
    struct FundRecord
    {
        QString ledger_name;
        QString fund_code;
        QString fund_name;
        QString fund_type;
        double market_value = 0;
        double total_profit = 0;
        double profit_rate = 0;
        double yesterday_profit = 0;
        double yesterday_profit_rate = 0;
    };
    QList<FundRecord> all_funds;

    QWidget *totals_view = nullptr; // the five totals above the tabs
    QLabel *market_value_value = nullptr;
    QLabel *profit_value = nullptr;
    QLabel *profit_rate_value = nullptr;
    QLabel *yesterday_profit_value = nullptr;
    QLabel *yesterday_profit_rate_value = nullptr;
    QTabWidget *tab_widget = nullptr;
    QGridLayout *grid_layout = nullptr;
    QLineEdit *search_edit = nullptr;
    QTreeWidget *funds_table = nullptr;
    QWidget *profit_trend_tab = nullptr;
    QWidget *asset_map_tab = nullptr;
    QWidget *asset_map_widget = nullptr;
    QLineSeries *line_series = nullptr;
    QChart *trend_chart = nullptr;
    QDateTimeAxis *date_axis = nullptr;
    QValueAxis *value_axis = nullptr;
    QChartView *trend_chart_view = nullptr;

    // Fills from a reply's records (the replies call them; public for the benchmarks).
    void update_summary(const services::LedgerTotals &summary);
    void update_ledger_cards(const QList<services::LedgerCard> &ledgers);
    void update_profit_trend(const QList<services::YieldPoint> &yield_trend);
    void update_funds_table(const QList<services::LedgerHoldings> &ledgers);
    void filter_funds();

    // What the asset map was last given (holdings with a market value above 0).
    QList<services::LedgerHolding> asset_map_holdings;

    void on_view_archive();

private:
    void init_ui();
    void init_profit_trend_tab();
    void init_asset_map_tab();
    // The signed-in user's id; empty when nobody is signed in.
    QString user_id() const;
    // Shows a failure: over `view` in place (its ViewLoad), a box as well when the user asked for
    // the load and looks at the page, and the same text on the status bar; where `with_reason` is
    // given, the box says `text` and the view and the status bar `with_reason`.
    void report(const QString &text, bool asked, ViewLoad *view_load, const QString &with_reason = {});
    // The asset map shows nothing of an earlier reply (its holdings and blocks go).
    void clear_asset_map();
    // The loads of each kind; `asked`: by the user (refresh()), else after a change.
    void fetch_statistics(bool asked = true);
    // After a failed statistics reply: every header figure "--", uncoloured, and no ledger card.
    void clear_statistics();
    void fetch_funds(bool asked = true);
    void fetch_yield_trend(bool asked = true);
    void on_context_menu(const QPoint &pos);
    void show_fund_detail_dialog(const QString &fund_code);

    RequestGeneration statistics_generation_;
    QPointer<QNetworkReply> statistics_load_; // its load in flight
    RequestGeneration funds_generation_;
    QPointer<QNetworkReply> funds_load_; // its load in flight
    RequestGeneration trend_generation_;
    QPointer<QNetworkReply> trend_load_; // its load in flight
    FundArchiveLookup *archive_lookup_ = nullptr;
    // The loads of the totals and the ledger cards (both of the statistics), of the funds list and
    // of the trend chart: each says on its own view that it runs, until it ends.
    ViewLoad *totals_view_load_ = nullptr;
    ViewLoad *cards_view_load_ = nullptr;
    ViewLoad *funds_view_load_ = nullptr;
    ViewLoad *map_view_load_ = nullptr;
    ViewLoad *trend_view_load_ = nullptr;
};
