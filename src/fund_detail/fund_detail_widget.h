#pragma once

#include "detail_window_parts.h"

#include "common/fund_type.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class FundDetailBundle;
class FundUnitNetValueTrendWidget;
class QLabel;

// The modal detail window of a fund that is not a money-market fund: a header summarising the
// fund from the local database and thirteen information pages. Opening: construct, query_data()
// (fills the header), exec(), discard. A page is built when its tab is first shown: only the first
// is built and loads during construction; every later change of the current tab loads the page that
// became current (building it on its first visit), again at every visit.
class FundDetailWidget : public QDialog, public detail_window::WindowHeader
{
    Q_OBJECT

public:
    explicit FundDetailWidget(const QString &fund_code,
                              FundPrimaryClassification fund_type = FundPrimaryClassification::OpenEndFund);

    // Fills the header from the local database (once, before the modal run).
    void query_data();
    void query_fund_overview();
    void handle_fund_basic_info(const FundDetailBundle &fund_info);

    QString fund_code;
    FundPrimaryClassification fund_primary_type;

    QLabel *lb_net_value_date = nullptr;
    QLabel *lb_net_value = nullptr;
    QLabel *lb_cumulative_net_value = nullptr;
    QLabel *lb_daily_growth_value = nullptr;
    QLabel *lb_daily_growth_rate = nullptr;
    QLabel *lb_zhaoshang = nullptr;

private:
    void init_ui();
    void add_pages();

    QPointer<FundUnitNetValueTrendWidget> unit_page_; // once built (the first tab, at once)
};
