#pragma once

#include "fund_detail/detail_window_parts.h"

#include <QDialog>
#include <QString>

class FundDetailBundle;
class QLabel;

// The modal detail window of a money-market fund: a header from the local database and three
// tabs (earnings trend, 7-day yield trend, overview). Opening: construct, query_data() (fills the
// header), exec(), discard. The two trend tabs load from their constructors; every later change
// of the current tab loads the page that became current.
class MoneyFundDetailWidget : public QDialog, public detail_window::WindowHeader
{
    Q_OBJECT

public:
    explicit MoneyFundDetailWidget(const QString &fund_code);

    void query_data();
    void query_fund_overview();
    void handle_fund_basic_info(const FundDetailBundle &fund_info);

    QString fund_code;

    QLabel *lb_ten_thousand_income_date = nullptr;
    QLabel *lb_ten_thousand_income = nullptr;
    QLabel *lb_7_days_annualized_yield = nullptr;
    QLabel *lb_14_days_annualized_yield = nullptr;
    QLabel *lb_28_days_annualized_yield = nullptr;
    QLabel *lb_jajx = nullptr;

private:
    void init_ui();
};
