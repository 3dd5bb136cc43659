#pragma once

#include "ledger_module_widget.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

class QChart;
class QChartView;

// Donut of one ledger's market value by fund: the ten largest holdings and one slice for the rest.
class FundRatioWidget : public LedgerModuleWidget
{
    Q_OBJECT

public:
    explicit FundRatioWidget(QWidget *parent = nullptr);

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

    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;

private:
    void init_ui();
    void fetch_fund_holdings();
    void update_pie_chart(const QList<Slice> &slices);
};
