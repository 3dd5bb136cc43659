#pragma once

#include "components/basic_widget.h"
#include "fund_data/directory_list.h"
#include "fund_data/list_columns.h"
#include "services/directory.h"

#include <QStringList>

#include <functional>

class DelegatedTable;
class QNetworkReply;
class QObject;
class QComboBox;
class QTreeWidgetItem;
class ViewLoad;

namespace fund_data {

class FundRowBuilder;

// The frame of the lists filtered by year: the dividend records (FundDividendWidget) and the split
// records (FundSplitWidget).
//
// The common frame of the dividend and split record pages: a title, a year filter ("全部", then
// the current year down to 2020) and the refresh button above a fund list table whose rows come
// page by page as the user scrolls (through DirectoryList), or one year's records whole. Every record is a
// row, in the service's order, a record without a readable fund code too (shown, never followed or
// opened); an element that is no record is left out, with one status line naming how many were.
// The status line says when a load starts ("开始查询基金分红...") and when its reply came
// ("查询基金分红完毕."); a failed load ends it with its failure, and the emptied list says it in
// place (ViewLoad, "载入中…" while a load runs) with a click that loads the chosen year again.
class YearRecordsWidget : public BasicWidget
{
    Q_OBJECT

public:
    struct Config
    {
        QString title;
        ListColumns columns; // after "关注", "序号", "基金代码", "基金简称" (fund_columns)
        services::PageFetch fetch_page;
        std::function<QNetworkReply *(const QString &year, QObject *context,
                                      services::Handler<services::RecordList> done,
                                      services::FailureHandler failed)>
            fetch_year;
        ListTexts texts;
        QString download_label;
        QString render_label;

        // The frame of the records of `subject` ("基金分红"): the title, the empty text (see
        // ListTexts::about) and the progress labels "查询基金分红:" and "渲染基金分红:".
        static Config about(const QString &subject);
    };

    YearRecordsWidget(Config config, QWidget *parent);

    // The records the year filter asks for again: that year's, or all records from page 1.
    void refresh();

    QComboBox *year_combo() const { return combo_record_date; }
    DelegatedTable *table() const { return record_table; }
    DirectoryList *list() const { return list_; }

    // The filter's years: "全部", then `current_year` down to 2020.
    static QStringList year_entries(int current_year);

private:
    void init_ui();
    void load_style();
    void set_table_data(const services::RecordList &records, int start);
    void on_action_refresh();
    void on_combo_record_date_current_text_changed(const QString &text);
    void load_year(const QString &year);
    // All records from page 1.
    void load_all();

    Config config_;
    ListColumns columns_;
    QComboBox *combo_record_date = nullptr;
    DelegatedTable *record_table = nullptr;
    DirectoryList *list_ = nullptr;
    QString start_text_;
    QString done_text_;
    int load_ = 0; // the current load (reload or year), so a superseded one tells nothing
};

} // namespace fund_data
