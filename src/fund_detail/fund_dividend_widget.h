#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;
class QTreeWidget;
class QTreeWidgetItem;
class ViewLoad;

namespace fund_detail {

// The detail window's tab "分红送配": the fund's cash dividends and its dividend announcements
// (newest first). A click on an announcement opens its page on the announcement site. A failed
// load is told over its own list, with a click that loads that list again.
class FundDividendWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundDividendWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();
    void handle_fund_dividend_list(const QList<services::FundDividend> &dividend_list);
    void handle_fund_announcement_dividend_em(const QList<services::FundAnnouncement> &announcement_list);

    QString fund_code;
    QTreeWidget *table = nullptr;
    QTreeWidget *tw_announcement = nullptr;
    ViewLoad *dividends_view_load = nullptr;     // over the dividends
    ViewLoad *announcements_view_load = nullptr; // over the announcements

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void init_ui();
    void request_query_fund_dividend(const QString &code);
    void request_query_fund_announcement_dividend_em(const QString &code);
    void on_tw_announcement_item_clicked(QTreeWidgetItem *item);

    RequestGeneration dividend_generation_;
    QPointer<QNetworkReply> dividends_load_; // its load in flight
    RequestGeneration announcement_generation_;
    QPointer<QNetworkReply> announcements_load_; // its load in flight
};

} // namespace fund_detail
