#pragma once

#include "common/data_class.h"
#include "fund_detail/detail_window_parts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace services {
struct Failure;
}

class QAbstractButton;
class QAreaSeries;
class QButtonGroup;
class QChart;
class QChartView;
class QTreeWidget;
class ViewLoad;

// What the two trend tabs of the money-market window share: eight period buttons, an area chart
// of one stored series and a table of the stored days (newest first), all read from the local
// database (money_fund_history_earnings). The earnings tab's download fills it: its failure is told
// over the chart and the table of both tabs, with a click (or a period button) that downloads again
// (reload_requested()); the period chosen so is shown once the days are stored.
class MoneyFundTrendPage : public QWidget
{
    Q_OBJECT

public:
    enum class Series { EarningsPerTenThousandUnits, SevenDayAnnualizedYield };

    // Reads the whole stored series: the chart, then the table (period "all"). A read without
    // rows leaves what is shown.
    void query_fund_history_net_value();
    void query_fund_history_net_value_for_table(const QString &duration = QStringLiteral("all"));
    // Both of the above from one read of the stored series.
    void show_stored_history();
    void handle_fund_history_net_value(const QList<MoneyFundHistoryEarnings> &data_list);
    void set_chart_data(const QList<MoneyFundHistoryEarnings> &net_value_list);

    QString fund_code;
    QButtonGroup *group_fund_type = nullptr;
    QTreeWidget *table_net_value = nullptr;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    QAreaSeries *_area_series = nullptr;
    QWidget *figures = nullptr;    // the chart and the table
    ViewLoad *view_load = nullptr; // over them: a failed download and its reload

    // The download of the stored days has started, ended with its days stored (`show`: the stored
    // series is shown again, unless a period chosen since the failure is shown), or failed (`failure`
    // with its reason, as trend_tab::with_reason() gives it).
    void download_started();
    void download_done(bool show);
    void download_failed(const services::Failure &failure, const detail_window::TabBox &box = {});

signals:
    // The view_load of a failed download, or a period button after it, asks for the download again.
    void reload_requested();

protected:
    MoneyFundTrendPage(const QString &fund_code, Series series, QWidget *parent);

private:
    void init_ui();
    void build_empty_trend_chart();
    void fill_table(const QList<MoneyFundHistoryEarnings> &rows);
    void on_fund_type_button_clicked(QAbstractButton *button);

    Series series_;
    QPointer<QAbstractButton> pending_range_; // chosen after a failed download; shown once stored
};
