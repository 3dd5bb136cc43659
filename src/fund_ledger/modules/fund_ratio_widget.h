#pragma once

#include "ledger_module_widget.h"

#include "services/ledger_analysis.h"

#include <QList>
#include <QString>

class QChart;
class QChartView;

// Donut of one ledger's market value by fund: the ten largest holdings and one slice for the rest.
class FundRatioWidget : public LedgerModuleWidget
{
    Q_OBJECT

public:
    explicit FundRatioWidget(QWidget *parent = nullptr);

    // Asks for the ledger's holdings (nothing without a ledger id other than 0).
    void refresh() override;

    struct Slice
    {
        QString label; // plain text: "name (12.3%)"
        double value = 0;
        QString colour;
    };
    // The slices for the holdings, largest first, the rest summed in "其他基金". A holding whose
    // market value cannot be read gets no slice and adds to no sum (its other values do not
    // matter here); a missing market value counts as 0.
    static QList<Slice> slices_for(const QList<services::AnalysisHolding> &holdings);
    // Replaces the chart's slices (none: an empty plot). A slice whose label would stand too close
    // to the one before it (a tiny share beside another) shows no label; its legend entry names it.
    void update_pie_chart(const QList<Slice> &slices);
    // The legend under the plot while every entry fits there whole; at the right, one entry a
    // line, when they do not.
    void place_legend();

    QChart *chart = nullptr;
    QChartView *chart_view = nullptr;

protected:
    void clear_view() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void init_ui();
    void fetch_fund_holdings();
};
