#pragma once

#include "common/request_generation.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>
#include <optional>

class QChart;
class QChartView;

// Donut of one ledger's market value by fund: the ten largest holdings and one slice for the rest.
class FundRatioWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundRatioWidget(QWidget *parent = nullptr);

    // Stores the ledger; a reply still on its way for another ledger is dropped when it arrives.
    void set_ledger_id(qlonglong ledger_id);
    // Asks for the ledger's holdings (nothing without a ledger id other than 0).
    void refresh();

    struct Slice
    {
        QString label; // plain text: "name (12.3%)"
        double value = 0;
        QString colour;
    };
    // The slices for the holding rows, largest first, the rest summed in "其他基金"; empty with
    // `error` set when a row is not an object or its `market_value` is not a number.
    static std::optional<QList<Slice>> slices_for(const nlohmann::ordered_json &holdings,
                                                  QString *error = nullptr);

    std::optional<qlonglong> ledger_id;
    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;

private:
    void init_ui();
    void fetch_fund_holdings();
    void update_pie_chart(const QList<Slice> &slices);

    RequestGeneration generation_;
};
