#pragma once

#include "common/request_generation.h"
#include "services/fund_detail_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ViewLoad;

// The tab "基金公告" of the fund detail window: the fund's announcements in four categories (all,
// dividends, periodic reports, personnel changes). Every load empties the list and asks for the
// chosen category; a reply of an earlier load is dropped, so the list never mixes categories.
// A click opens the announcement's page in the browser. A failed load is told over the list, with a
// click that loads the chosen category again.
class FundAnnouncementWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FundAnnouncementWidget(const QString &fund_code, QWidget *parent = nullptr);

    // Reloads the category that is chosen ("全部公告" at first).
    void query_data();
    // Appends one row per announcement, in list order.
    void handle_fund_report_list(const QList<services::FundAnnouncement> &announcement_list);

    // "2024-03-05T09:30:00.000" as "2024-03-05"; another text unchanged.
    static QString announcement_day(const QString &stamp);

    // A list row of an announcement: its title, its day, and the announcement kept for a click.
    static QTreeWidgetItem *announcement_item(const services::FundAnnouncement &row, const QString &title,
                                              const QString &stamp);
    // Adds `items` to `list` in one call, with updates off while it fills.
    static void add_announcement_items(QTreeWidget *list, const QList<QTreeWidgetItem *> &items);
    // An empty announcement list: "标题" and "公告日期" columns, alternating rows, whole-row selection.
    static QTreeWidget *make_announcement_list(QWidget *parent);
    // The announcement an item keeps; an empty one when there is none.
    static services::FundAnnouncement announcement_row(const QTreeWidgetItem *item);

    QString fund_code;
    QTreeWidget *tw_announcement = nullptr;
    QLabel *label_title = nullptr;
    QToolButton *buttons[4] = {};
    ViewLoad *view_load = nullptr; // over the list: a failed load and its reload

private:
    void init_ui();
    void on_tool_button_clicked(int index);
    void on_tw_announcement_item_clicked(QTreeWidgetItem *item);
    void request(int category);

    int category_ = 0;
    RequestGeneration generation_;
    QPointer<QNetworkReply> load_; // its load in flight
};
