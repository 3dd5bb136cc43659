#pragma once

#include "ledger_module_widget.h"

#include "services/ledger_analysis.h"

#include <QList>
#include <QString>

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
    // The slices for the holdings, largest first, the rest summed in "其他基金"; empty with `error`
    // set when a holding's market value was sent but is no number (a missing one counts as 0).
    static std::optional<QList<Slice>> slices_for(const QList<services::AnalysisHolding> &holdings,
                                                  QString *error = nullptr);

    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;

private:
    void init_ui();
    void fetch_fund_holdings();
    void update_pie_chart(const QList<Slice> &slices);
};
