#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;
class QLabel;
class QTreeWidget;
class RemoteImageControl;
class LoadRound;
class ViewLoad;

namespace fund_detail {

// The tab "基金经理" of the fund detail window: the current manager's photo, name and résumé, four
// facts (tenure, company, assets, best return) and the funds the manager runs now. Three reads
// fill their own parts; failures are told in place (over the profile and facts, or over the funds),
// with a click that reads again what failed, and the first of a visit or a click shows a critical
// box titled "异常" (one box for reads that fail together). Only the newest
// reply of each read is shown. The profile and the facts share one view: its sign stays while either
// of their reads runs.
class FundManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundManagerWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();

    // The tenure text of a number of days ("200天", "2年", "1年又35天").
    static QString tenure_text(long long days);

    QString fund_code;
    RemoteImageControl *label_avatar = nullptr;
    QLabel *label_name = nullptr;
    QLabel *label_total_working_time = nullptr;
    QLabel *label_current_company = nullptr;
    QLabel *label_current_total_asset = nullptr;
    QLabel *label_best_income = nullptr;
    QLabel *label_intro = nullptr;
    QTreeWidget *manager_table = nullptr;
    QWidget *intro = nullptr;            // the photo, name, facts and résumé
    ViewLoad *intro_view_load = nullptr; // over them: a failed profile or facts read
    ViewLoad *funds_view_load = nullptr; // over the funds table

private:
    void init_ui();
    QTreeWidget *build_manager_list_table();
    void set_manager_info(const services::FundManagerProfile &manager_info);
    void set_manager_score(const services::FundManagerFacts &manager_info);
    void set_manager_funds(const QList<services::ManagedFund> &fund_list);
    void request_query_fund_manager_basic_info(const QString &code);
    void request_query_get_fund_manager_by_fund_code(const QString &code);
    void request_query_get_fund_manager_current_funds_by_fund_code(const QString &code);
    // The profile or facts read has ended: the view_load over them tells a failure of either, and
    // says the figures are shown once neither runs.
    void intro_read_ended(bool &failed_flag, bool &in_flight, bool shown, const services::Failure *failure);
    void reload_intro();

    LoadRound *round_ = nullptr;   // the three reads' one box
    QWidget *facts_box_ = nullptr; // the four facts
    bool profile_failed_ = false;
    bool facts_failed_ = false;
    bool profile_shown_ = false; // a profile answer is shown
    bool facts_shown_ = false;   // a facts answer is shown
    bool profile_in_flight_ = false;
    bool facts_in_flight_ = false;

    RequestGeneration profile_generation_;
    QPointer<QNetworkReply> profile_load_; // its load in flight
    RequestGeneration manager_generation_;
    QPointer<QNetworkReply> facts_load_; // its load in flight
    RequestGeneration funds_generation_;
    QPointer<QNetworkReply> funds_load_; // its load in flight
};

} // namespace fund_detail
