#pragma once

#include "common/request_generation.h"
#include "services/failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QChartView;
class QTreeWidget;
class ViewLoad;

namespace holding_view {
class ShareBarChart;
}

// One row of a holdings reply as the tab keeps it.
struct HoldingRow
{
    long long id = 0;
    QStringList cells; // the table cells after the position column
    QString category;  // the bar's category (stock, bond or industry name)
    QVariant share;    // share of net value as received (text or number)
    QString period;    // the report the row belongs to (season text or quarter-end date)
};

// The frame of the detail window's holdings tabs: stocks (FundStockHoldWidget), bonds
// (FundBondHoldWidget) and industries (FundIndustryHoldWidget).
//
// The common body of the stock, bond and industry holdings tabs: a year choice (one request per
// year, whose reply carries every report of that year) and a quarter choice that filters the rows
// already received; the ten largest shares of the chosen quarter are shown in a bar chart and a
// table.
//
// A reply is applied to the year it was requested for; a reply that a newer request superseded
// is dropped. A reply's list is read whole before it replaces what is shown: a reply with a row
// that cannot be read leaves the page as it was. A failure is told over the chart and the table
// (whatever they held is not the chosen year's), with a click that asks for the year again; it also
// shows one box "错误:", except a body that is not JSON and a failure with nothing to tell.
class HoldingYearPage : public QWidget
{
    Q_OBJECT

public:
    // What one tab names and reads.
    struct Texts
    {
        QString label;          // "查询指定年度的基金持仓："
        QString chart_title;    // "股票持仓占比"
        QString category_title; // "股票名称"
        QStringList headers;    // table header labels
    };

    ~HoldingYearPage() override;

    // Loads the year shown in the year list.
    void query_data();

    const QString &fund_code() const { return fund_code_; }
    const QList<HoldingRow> &hold_list() const { return hold_list_; }
    // The rows shown (ten at most, largest share first).
    const QList<HoldingRow> &shown_rows() const { return shown_rows_; }
    QComboBox *combo_year() const { return combo_year_; }
    QComboBox *combo_quarter() const { return combo_quarter_; }
    QTreeWidget *table() const { return table_; }
    QChartView *chart_view() const { return chart_view_; }
    // The chart and the table, and the view_load over them.
    QWidget *figures() const { return figures_; }
    ViewLoad *view_load() const { return view_load_; }
    const holding_view::ShareBarChart &bar_chart() const { return *bars_; }

protected:
    HoldingYearPage(const QString &fund_code, Texts texts, QWidget *parent);

    using RowsHandler = std::function<void(const QList<HoldingRow> &)>;
    // Asks the service for the rows of `year` (with this page as the call's context); the rows go to
    // `done`, a failure to `failed`.
    virtual void fetch_year(int year, RowsHandler done, services::FailureHandler failed) = 0;
    // The period text rows of `quarter_entry` ("3季度") in `year` carry; empty when none.
    virtual QString period_of(int year, const QString &quarter_entry) const = 0;

private:
    void init_ui();
    void request_year(int year);
    void handle_reply(int year, const QList<HoldingRow> &rows);
    void build_combo_quarter_items(int year);
    void on_combo_year_current_index_changed(int index);
    void on_combo_quarter_current_index_changed(int index);
    void query_quarter_data(int year, const QString &quarter_entry);

    QString fund_code_;
    Texts texts_;
    QList<HoldingRow> hold_list_;
    QList<HoldingRow> shown_rows_;
    RequestGeneration generation_;

    QComboBox *combo_year_ = nullptr;
    QComboBox *combo_quarter_ = nullptr;
    QChartView *chart_view_ = nullptr;
    QTreeWidget *table_ = nullptr;
    QWidget *figures_ = nullptr;
    ViewLoad *view_load_ = nullptr;
    std::unique_ptr<holding_view::ShareBarChart> bars_;
};
