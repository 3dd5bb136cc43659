#pragma once

#include "common/data_class.h"
#include "common/fund_type.h"
#include "common/request_generation.h"
#include "services/fund_history.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QAreaSeries;
class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QDateTime;
class QNetworkReply;
class QTreeWidget;
class ViewLoad;

// The first tab of the fund detail window, "单位净值走势": a fund's unit or cumulative net-value
// history as an area chart and a table (newest first). query_data() downloads the whole history
// of the chosen trend, stores it and shows it; the range buttons redraw from the local database.
// A failed download is told over the chart and the table, with a click that downloads again; a
// range button chosen after it downloads again too (the stored days may be none or outdated) and
// shows its range once the days are stored. The failure box stays, but not over a closed window.
//
// A reply is stored and shown under the trend and classification it was requested with; a reply
// that a newer download of this tab has superseded is dropped. The rows are shown as soon as they
// are read (the chart at once, the table on the next turn, so the window waits for neither long),
// while their days are stored on a thread of their own: a day without a valid date or a
// real number for its net value is listed (its cell "--") but not stored, so a missing value never
// enters the cache as 0, and the log says how many days were left out; the others are stored. A
// failed write shows the batch failure box. A day without a daily growth (null, missing or empty:
// a first day, a day after a suspension) is stored with a NULL growth and listed with "--".
class FundUnitNetValueTrendWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundUnitNetValueTrendWidget(
        const QString &fund_code,
        FundPrimaryClassification fund_type = FundPrimaryClassification::OpenEndFund,
        QWidget *parent = nullptr);

    void query_data();
    // Whether a download's days are still being stored, and whether a download is on its way.
    bool storing() const { return stores_in_flight_ > 0; }
    bool downloading() const;
    void set_table_data(const QList<FundHistoryNetValue> &fund_data_list);
    void set_table_data(const QList<ExchangeFundHistoryNetValue> &fund_data_list);

    // The page's parts (read by the detail window's tests).
    QString fund_code;
    FundPrimaryClassification fund_primary_type;
    QString current_net_value_type = QStringLiteral("unit_net_value");
    QComboBox *combo_trend = nullptr;
    QButtonGroup *group_fund_type = nullptr;
    QTreeWidget *table_net_value = nullptr;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;
    QAreaSeries *_area_series = nullptr;

signals:
    // The newest download failed (the cumulative tab reads the days it stores).
    void history_failed(const services::Failure &failure);

public:
    QWidget *figures = nullptr;    // the chart and the table
    ViewLoad *view_load = nullptr; // over the figures: a failed download and its reload

private:
    struct Point
    {
        QString date;
        std::optional<double> value;
    };

    void init_ui();
    void load_style();
    void build_empty_trend_chart();
    void set_chart_data(const QList<Point> &points);

    void fetch_open_fund_history_net_value(const QString &code, const QString &indicator, bool unit);
    void fetch_exchange_fund_history_net_value(const QString &code, const QString &start_date,
                                               const QString &end_date, bool unit);
    // The handlers of one download: its rows (shown as they come) and its store (ended).
    services::Handler<QList<services::HistoryDay>> rows_handler(int generation, bool unit);
    services::Handler<services::StoredHistory>
    stored_handler(int generation, FundPrimaryClassification classification, bool unit);

    void update_net_value_history_local_db(FundPrimaryClassification classification, bool unit,
                                           const services::StoredHistory &history);
    void handle_fund_net_value_table(const QList<services::HistoryDay> &rows, bool unit);
    void handle_fund_net_value_chart(const QList<services::HistoryDay> &rows, bool unit);

    // A table filled now supersedes the one waiting for its turn.
    void drop_pending_table();

    void on_combo_trend_current_index_changed(int index);
    void on_fund_type_button_clicked(QAbstractButton *button);

    bool is_unit() const { return current_net_value_type == QLatin1String("unit_net_value"); }

    // Drops the download in flight: a superseded download neither stores nor shows its rows.
    void drop_download();
    // A download's failure: told over the figures (and in a box) when it is current.
    void download_failed(int generation, const services::Failure &failure);

    RequestGeneration generation_;
    QPointer<QNetworkReply> download_;
    int stores_in_flight_ = 0;
    // The table of the rows just drawn, filled on the timer's turn (unless a newer fill comes first).
    std::function<void()> pending_table_;
    QTimer table_turn_;
    bool awaiting_rows_ = false;              // the newest download has neither brought its rows nor failed
    QPointer<QAbstractButton> pending_range_; // chosen while storing; read when the store ends
};
