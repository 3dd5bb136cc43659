#pragma once

#include "common/request_generation.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class QComboBox;
class QChartView;
class QTreeWidget;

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

// The common body of the stock, bond and industry holdings tabs: a year choice (one request per
// year, whose reply carries every report of that year) and a quarter choice that filters the rows
// already received; the ten largest shares of the chosen quarter are shown in a bar chart and a
// table.
//
// A reply is applied to the year it was requested for; a reply that a newer request superseded
// is dropped. A reply's list is built whole before it replaces what is shown.
class HoldingYearPage : public QWidget
{
    Q_OBJECT

public:
    // What one tab names and reads.
    struct Texts
    {
        QString path;             // "/fund/fund_portfolio_stock_hold"
        QString label;            // "查询指定年度的基金持仓："
        QString chart_title;      // "股票持仓占比"
        QString category_title;   // "股票名称"
        QStringList headers;      // table header labels
        QString status_failure;   // "查询基金持仓失败"
        QString envelope_failure; // "查询远程基金持仓数据失败:"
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
    const holding_view::ShareBarChart &bar_chart() const { return *bars_; }

protected:
    HoldingYearPage(const QString &fund_code, Texts texts, QWidget *parent);

    // One element of the reply as a row; nothing when the element cannot be read (then the
    // whole reply is left unapplied). `problem` names what could not be read when the user is to be
    // told; it stays empty for an element that is dropped without a word.
    virtual std::optional<HoldingRow> row_from_reply(const nlohmann::ordered_json &element,
                                                     QString &problem) const = 0;
    // The period text rows of `quarter_entry` ("3季度") in `year` carry; empty when none.
    virtual QString period_of(int year, const QString &quarter_entry) const = 0;

private:
    void init_ui();
    void request_year(int year);
    void handle_reply(int year, const nlohmann::ordered_json &payload);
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
    std::unique_ptr<holding_view::ShareBarChart> bars_;
};
