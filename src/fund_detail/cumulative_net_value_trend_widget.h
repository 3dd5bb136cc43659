#pragma once

#include "common/data_class.h"
#include "common/fund_type.h"
#include "common/request_generation.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QChart;
class QChartView;
class QLineSeries;
class QTreeWidget;

// The second tab of the fund detail window, "累计收益率走势": the fund's stored daily growth rates
// (newest first) and a chart of the fund's cumulative return against the CSI 300 index, both as
// the change in % since the first day of the range.
//
// query_data() lists the stored history and, while no index rows are held, downloads the index
// (one request at a time); the index reply cuts the series to the listed days and, for an
// open-end fund, downloads and stores the cumulative history, which is then drawn. When the index
// rows are held but nothing was drawn for the listed days (the history arrived later), query_data()
// runs that step again. Every drawing cuts the index rows to its own first and last day.
class FundCumulativeNetValueTrendWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundCumulativeNetValueTrendWidget(
        const QString &fund_code,
        FundPrimaryClassification fund_type = FundPrimaryClassification::OpenEndFund,
        QWidget *parent = nullptr);

    // One record of a drawing: the day and the cumulative net value as stored.
    struct Record
    {
        QString net_value_date;
        QVariant cumulative_net_value;
    };

    void query_data();
    void handle_fund_history_net_value_for_chart(QList<Record> data_list);

    // The page's parts (read by tests).
    QString fund_code;
    FundPrimaryClassification fund_primary_type;
    QString compare_index = QStringLiteral("sh000300");
    nlohmann::ordered_json compare_index_hist = nlohmann::ordered_json::array();
    nlohmann::ordered_json compare_index_list = nlohmann::ordered_json::array();
    std::optional<QString> start_net_value_date;
    std::optional<QString> end_net_value_date;
    QButtonGroup *group_fund_type = nullptr;
    QTreeWidget *table_net_value = nullptr;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    QLineSeries *_upper_series = nullptr;
    QLineSeries *_compare_series = nullptr;

    // The drawing itself: the fund's records oldest first and index rows of the same days.
    void set_chart_data_v2(const QList<Record> &net_value_list, const nlohmann::ordered_json &index_rows);

private:
    void init_ui();
    void build_empty_trend_chart();
    void query_fund_history_unit_net_value_for_table(const QString &duration = QStringLiteral("all"));
    void query_fund_history_cumulative_net_value(const QString &duration = QStringLiteral("all"));
    void query_exchange_fund_history_net_value();
    void handle_compare_index_hist();
    void on_fund_type_button_clicked(QAbstractButton *button);

    void fetch_query_stock_zh_index_daily(const QString &symbol);
    void fetch_fund_cumulative_net_value(const QString &code);
    bool update_cumulative_net_value_history_local_db(const QString &code,
                                                      const nlohmann::ordered_json &rows);

    bool index_in_flight_ = false;
    // Whether a drawing was made since the listed days last changed.
    bool drawn_for_window_ = false;
    RequestGeneration cumulative_generation_;
};
