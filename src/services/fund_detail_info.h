#pragma once

#include "services/failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QNetworkReply;
class QObject;

// The detail window's information pages: a fund's basic information, its managers, dividends and
// splits, analysis, performance and announcements.
//
// A failure whose text is empty has nothing to tell the user: the reply held no list where one was
// due, or a row of the wrong type (or, where a call says so, a body that is no JSON object). The page
// keeps what it shows then.
namespace services {

// Three texts of the basic information; a member that is missing or null is "--", any other value
// its display text.
struct FundBasicInfo
{
    QString invest_target;
    QString invest_strategy;
    QString compare_base;
};

// The basic information of `fund_code`. Fails when the reply fails its check or its `data` is not
// an object.
QNetworkReply *fetch_fund_basic_info(const QString &fund_code, QObject *context, Handler<FundBasicInfo> done,
                                     FailureHandler failed);

// The current manager's profile: "name" and "resume" as their display
// texts ("None" when missing), "avatar" only when it is a text. Fails (with an empty text) when the
// body is no JSON object; a `data` that is no object is a Records failure.
struct FundManagerProfile
{
    QString avatar;
    QString name;
    QString resume;
};
QNetworkReply *fetch_fund_manager_profile(const QString &fund_code, QObject *context,
                                          Handler<FundManagerProfile> done, FailureHandler failed);

// The facts of the fund's first manager. Texts as display texts
// ("None" when missing).
struct FundManagerFacts
{
    // Days of experience: a number cut to its whole part, or a text holding a whole number;
    // nothing when the member is missing.
    std::optional<long long> experience_days;
    QString company;
    QString total_assets;
    QString best_returns;
    // The best return as a number (0 when it does not read as one); nothing when it is missing.
    std::optional<double> best_returns_value;
};
// Answers nothing for an empty list. Fails (with an empty text) when the body is no JSON object,
// `data` is no list, its first element no object, or its days present but not readable.
QNetworkReply *fetch_fund_manager_facts(const QString &fund_code, QObject *context,
                                        Handler<std::optional<FundManagerFacts>> done, FailureHandler failed);

// One fund the current manager runs.
struct ManagedFund
{
    QString fund_code;
    QString fund_abbr;
    // The first rank entry's past_3_month, past_6_month, past_year, past_2_year and this_year as
    // display texts; empty when the row has no rank object.
    QStringList ranks;
};
// Fails with an empty text when the body is no JSON object or `data` no list. Rows that are no
// objects are left out.
QNetworkReply *fetch_manager_current_funds(const QString &fund_code, QObject *context,
                                           Handler<QList<ManagedFund>> done, FailureHandler failed);

// One cash dividend of the fund. Dates as display texts.
struct FundDividend
{
    QString record_date;
    QString ex_dividend_date;
    std::optional<QString> dividend; // the amount per share; nothing when it is no number
    QString payment_date;
};
// Fails (quietly) when `data` is no list. Rows that are no objects are left out.
QNetworkReply *fetch_fund_dividends(const QString &fund_code, QObject *context,
                                    Handler<QList<FundDividend>> done, FailureHandler failed);

// One share split of the fund. Texts as display texts.
struct FundSplit
{
    QString fund_code;
    QString fund_abbr;
    QString split_conversion_date;
    QString split_type;
    std::optional<double> split_conversion; // nothing when it is no number
    QVariantMap row;                        // the row object as received
};
// A missing list is no rows. Fails quietly when `data` is no list. Rows that are no objects are
// left out.
QNetworkReply *fetch_fund_splits(const QString &fund_code, QObject *context, Handler<QList<FundSplit>> done,
                                 FailureHandler failed);

// The announcement lists of a fund.
enum class AnnouncementCategory { All, Dividend, Report, Personnel };
struct FundAnnouncement
{
    std::optional<QString> title;     // "公告标题" when it is a text
    std::optional<QString> date;      // "公告日期" when it is a text
    std::optional<QString> report_id; // "报告ID" when it is a text or an integer
};
// Rows that are no objects are left out. Every category but All comes newest first (by the date
// text, a stable order). A missing list is no rows; `data` that is no list fails quietly.
QNetworkReply *fetch_fund_announcements(AnnouncementCategory category, const QString &fund_code,
                                        QObject *context, Handler<QList<FundAnnouncement>> done,
                                        FailureHandler failed);

// One period of the fund's risk analysis. Rows that are no objects are left out.
struct FundRiskAnalysis
{
    std::optional<QString> period; // "周期" when it is a text
    // The peer ranks: a number cut to its whole part, or a text holding a whole number.
    std::optional<long long> risk_income_rank;
    std::optional<long long> risk_fluctuation_rank;
    // Volatility, Sharpe ratio and drawdown: nothing when missing, "", the number 0 or not a number.
    std::optional<double> volatility;
    std::optional<double> sharpe_ratio;
    std::optional<double> max_drawdown;
};
QNetworkReply *fetch_fund_risk_analysis(const QString &fund_code, QObject *context,
                                        Handler<QList<FundRiskAnalysis>> done, FailureHandler failed);

// One holding period of the fund's profit probability.
struct FundProfitProbability
{
    std::optional<QString> holding_period;      // "持有时长" when it is a text
    std::optional<QString> average_income;      // display text; nothing when missing
    std::optional<double> average_income_value; // nothing when missing or no number
    std::optional<QString> probability;         // display text; nothing when missing
    std::optional<double> probability_value;    // nothing when missing or no number
};
// Fails quietly when `data` is no list. Rows that are no objects are left out.
QNetworkReply *fetch_fund_profit_probability(const QString &fund_code, QObject *context,
                                             Handler<QList<FundProfitProbability>> done,
                                             FailureHandler failed);

// One row of the fund's performance. Rows that are no objects are left out.
struct FundAchievement
{
    std::optional<QString> kind;         // "业绩类型" when it is a text
    QString period;                      // "周期" as its display text
    std::optional<double> period_return; // nothing when it is no number
    std::optional<double> max_drawdown;  // nothing when it is no number
    std::optional<QString> peer_rank;    // nothing when missing, "" or the number 0
    QVariantMap row;                     // the row object as received
};
QNetworkReply *fetch_fund_achievements(const QString &fund_code, QObject *context,
                                       Handler<QList<FundAchievement>> done, FailureHandler failed);

} // namespace services
