#pragma once

#include "components/basic_widget.h"
#include "services/directory.h"

class PageHost;
class QComboBox;
class QTreeWidget;

namespace fund_data {
class DirectoryList;
}

// The page "基金公司": the fund companies as the service ranks them, page by page as the user
// scrolls, or the companies of one initial letter.
class FundCompanyWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundCompanyWidget(PageHost *host, QWidget *parent = nullptr);

    // Back to the paged list from page 1 (the letter selector stays as it is).
    void refresh();

    QComboBox *letter_combo() const { return combo_alpha; }
    QTreeWidget *table() const { return company_table; }
    fund_data::DirectoryList *list() const { return list_; }

private:
    void init_ui();
    void load_style();
    QTreeWidget *build_company_list_table();
    void set_table_data(const services::RecordList &company_list, int start);
    void on_combo_alpha_current_text_changed(const QString &text);
    void on_action_refresh();

    QComboBox *combo_alpha = nullptr;
    QTreeWidget *company_table = nullptr;
    fund_data::DirectoryList *list_ = nullptr;
};
