#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/directory.h"

#include <QNetworkReply>
#include <QPointer>

class LoadRound;
class DelegatedTable;
class PageHost;
class QComboBox;
class QTreeWidgetItem;

namespace fund_data {
class DirectoryList;
class FundRowBuilder;
} // namespace fund_data

// The page "基金评级": the agencies' ratings of every fund, page by page as the user scrolls, or the
// funds of one company and/or one type whole. A row without a readable fund code is shown, and is
// neither followed nor opened; an element that is no row is left out, with one status line naming
// how many were.
class FundRagingWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundRagingWidget(PageHost *host, QWidget *parent = nullptr);

    // Asks for the company and type lists again (both choosers back on their all entries) and for
    // page 1 of the whole list.
    void refresh();

    // The star text of a rating value: n black stars then 5 - n white ones; "☆☆☆☆☆" for anything
    // that is no rating from 0 to 5.
    static QString rating_text(const services::Value &value);
    // The fee with two decimals; "--" when it is absent or no number.
    static QString fee_text(const services::Value &value);

    QComboBox *company_combo() const { return combo_company; }
    QComboBox *type_combo() const { return combo_type; }
    DelegatedTable *table() const { return table_; }
    fund_data::DirectoryList *list() const { return list_; }

private:
    void init_ui();
    void load_style();
    DelegatedTable *build_rating_list_table();
    void filter_funds();
    void on_action_refresh();
    void request_get_company_type();
    void handle_get_company_type_response(const services::RatingChoices &lists);
    void set_table_data_v2(const services::RecordList &rating_list, int start);
    void set_table_data(const services::RecordList &rating_list);
    void fill_row(QTreeWidgetItem *item, const services::Record &row, int number) const;

    QComboBox *combo_company = nullptr;
    QComboBox *combo_type = nullptr;
    DelegatedTable *table_ = nullptr;
    fund_data::DirectoryList *list_ = nullptr;
    LoadRound *round_ = nullptr; // one box for the choosers and the list
    RequestGeneration lists_generation_;
    QPointer<QNetworkReply> lists_load_; // aborted when a refresh asks again
};
