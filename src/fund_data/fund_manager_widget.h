#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/directory.h"

#include <QNetworkReply>
#include <QPointer>

class LoadRound;
class PageHost;
class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace fund_data {

class DirectoryList;
struct ListTexts;

// The page "基金经理": every fund manager with the funds the manager runs (a tree), 30 managers a
// page as the user scrolls, or the managers of one initial letter, one company or one name search.
class FundManagerWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundManagerWidget(PageHost *host, QWidget *parent = nullptr);

    // Asks for the company names and for page 1 of all managers (the filters stay as they are).
    void refresh();

    // The experience text of a day count: "200天", "1年", "2年又270天"; "--" when it is no number.
    static QString experience_text(const services::Value &days);

    QComboBox *letter_combo() const { return combo_alpha; }
    QComboBox *company_combo() const { return combo_company; }
    QLineEdit *search_edit() const { return edit_search; }
    QTreeWidget *table() const { return manager_table; }
    DirectoryList *list() const { return list_; }

private:
    void init_ui();
    void load_style();
    QTreeWidget *build_manager_list_table();
    void set_table_data(const services::RecordList &manager_dict, const ListTexts &texts);
    void on_combo_company_current_text_changed(const QString &text);
    void on_combo_alpha_current_text_changed(const QString &text);
    void on_edit_search_return_pressed();
    void on_action_refresh();
    void back_to_pages();
    void request_fund_company_name_list_for_manager();
    void handle_fund_company_name_list(const services::NameList &names);

    QComboBox *combo_company = nullptr;
    QLineEdit *edit_search = nullptr;
    QComboBox *combo_alpha = nullptr;
    QTreeWidget *manager_table = nullptr;
    DirectoryList *list_ = nullptr;
    LoadRound *round_ = nullptr; // one box for the choosers and the list
    RequestGeneration companies_generation_;
    QPointer<QNetworkReply> companies_load_; // aborted when a refresh asks again
};

} // namespace fund_data
