#pragma once

#include "common/data_class.h"
#include "common/request_generation.h"
#include "services/failure.h"

#include <QWidget>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkReply;
class QChartView;
class QComboBox;
class QLabel;
class QTreeWidget;
class SegmentedBar;
class ViewLoad;

namespace holding_view {
class ShareBarChart;
}

// The tab "资产配置": how the fund's assets were split by asset type at the end of one quarter, as a
// bar chart, a four-segment percent bar with its legend and a table. Each quarter shown is one
// request for that quarter's end date.
//
// A reply is stamped with the quarter it was requested for, and a reply that a newer request
// superseded is dropped. A failure is told over the figures (whatever they held is not the chosen
// quarter's), with a click that asks for the quarter again, beside its box.
class FundIndividualHoldWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundIndividualHoldWidget(const QString &fund_code, QWidget *parent = nullptr);
    ~FundIndividualHoldWidget() override;

    // Requests the year and quarter shown.
    void query_data();

    // The colour of an asset class: the four known classes have fixed colours, any other name
    // a hue of its own.
    static QColor color_for_asset(const QString &name);

    const QList<FundIndividualHold> &hold_list() const { return hold_list_; }
    const QString &selected_season() const { return selected_season_; }
    QComboBox *combo_year() const { return combo_year_; }
    QComboBox *combo_quarter() const { return combo_quarter_; }
    QTreeWidget *table() const { return table_; }
    QChartView *chart_view() const { return chart_view_; }
    SegmentedBar *percent_bar() const { return percent_bar_; }
    const holding_view::ShareBarChart &bar_chart() const { return *bars_; }
    // The chart, the percent bar with its legend and the table, and the view_load over them.
    QWidget *figures() const { return figures_; }
    ViewLoad *view_load() const { return view_load_; }
    // The legend values of "股票", "债券", "现金", "其他".
    QStringList legend_values() const;

private:
    void init_ui();
    void build_combo_quarter_items(int year);
    void on_combo_year_current_index_changed(int index);
    void on_combo_quarter_current_index_changed(int index);
    void request_quarter(const QString &quarter);
    void handle_reply(const QList<FundIndividualHold> &rows);
    void query_quarter_data(const QList<FundIndividualHold> &rows);
    void build_table_data(const QList<FundIndividualHold> &rows);
    void update_chart_data(const QList<FundIndividualHold> &rows);
    void set_percent_bar_data(const QList<FundIndividualHold> &rows);
    void clear_view();

    QString fund_code_;
    QList<FundIndividualHold> hold_list_;
    QString selected_season_;
    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // its load in flight

    QComboBox *combo_year_ = nullptr;
    QComboBox *combo_quarter_ = nullptr;
    QChartView *chart_view_ = nullptr;
    QTreeWidget *table_ = nullptr;
    SegmentedBar *percent_bar_ = nullptr;
    QLabel *stock_value_ = nullptr;
    QLabel *bond_value_ = nullptr;
    QLabel *money_value_ = nullptr;
    QLabel *other_value_ = nullptr;
    QWidget *figures_ = nullptr;
    ViewLoad *view_load_ = nullptr;
    std::unique_ptr<holding_view::ShareBarChart> bars_;
};
