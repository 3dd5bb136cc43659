#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;

class CustomIndicator;
class QLabel;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class ViewLoad;

// A titled gauge card: the title, a description line and a 0..100 gauge between two end words.
class IndicatorCard : public QWidget
{
    Q_OBJECT

public:
    IndicatorCard(const QString &title, const QString &desc, const QString &low_word,
                  const QString &high_word, const QColor &color_bg = QColor(255, 182, 193),
                  const QColor &color_active = QColor(255, 0, 0));

    void set_value(int value);
    void set_desc(const QString &desc);

    QLabel *label_desc = nullptr;
    CustomIndicator *indicator = nullptr;
};

// The tab "基金分析" of the fund detail window: two peer-rank gauges and the volatility, Sharpe
// ratio and drawdown of the period chosen ("近1年", "近3年", "近5年"), and beside them the profit
// probability by holding period. A period button shows the row whose "周期" is its own text. Only
// the newest reply of each read is shown; a failed read is told over its table, with a click that
// reads it again.
class FundAnalysisWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundAnalysisWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();
    void handle_fund_risk(const services::FundRiskAnalysis &risk_info);
    void handle_fund_profit(const QList<services::FundProfitProbability> &profit_list);

    // The holding years named in the summary: for a text ending in "年" its first run of digits
    // ("近3年" 3, "满10年" 10; empty when it has none); any other text as it stands.
    static QString holding_years(const QString &holding_period);
    // A table value: two decimals and "%" for a figure; "--" for none.
    static QString risk_value_text(const std::optional<double> &value);

    QString fund_code;
    QList<services::FundRiskAnalysis> risk_list; // rows of the last successful risk reply
    IndicatorCard *card_risk_income = nullptr;
    IndicatorCard *card_risk_fluctuation = nullptr;
    QTreeWidget *table_risk = nullptr;
    QToolButton *btn_1_year = nullptr;
    QToolButton *btn_3_year = nullptr;
    QToolButton *btn_5_year = nullptr;
    QLabel *label_year = nullptr;
    QLabel *label_probability = nullptr;
    QTreeWidget *table_profit = nullptr;
    QWidget *risk_figures = nullptr;      // the gauges and the risk table
    ViewLoad *risk_view_load = nullptr;   // over the risk figures
    ViewLoad *profit_view_load = nullptr; // over the profit table

private:
    void init_ui();
    QVBoxLayout *build_data_analysis_widget();
    QVBoxLayout *build_profit_probability();
    void on_risk_tool_button_clicked(int index);
    void request_query_fund_individual_analysis_xq_df(const QString &code);
    void request_query_fund_individual_profit_probability_xq(const QString &code);
    // The row of risk_list whose "周期" is `period`; nullptr when there is none.
    const services::FundRiskAnalysis *risk_row(const QString &period) const;
    QToolButton *period_button(int index) const;

    RequestGeneration risk_generation_;
    QPointer<QNetworkReply> risk_load_; // its load in flight
    RequestGeneration profit_generation_;
    QPointer<QNetworkReply> profit_load_; // its load in flight
};
