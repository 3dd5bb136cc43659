#pragma once

#include "components/basic_widget.h"
#include "services/directory.h"

class DelegatedTable;
class PageHost;

namespace fund_data {
class DirectoryList;
}

// The page "基金分红排行": funds ranked by the dividends they have paid, page by page as the user
// scrolls; followed funds carry a star.
class FundDividendRankWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit FundDividendRankWidget(PageHost *host, QWidget *parent = nullptr);

    // Empties the table and asks for page 1 (also after a follow or unfollow in the table).
    void refresh();

    DelegatedTable *table() const { return dividend_table; }
    fund_data::DirectoryList *list() const { return list_; }

private:
    void init_ui();
    void load_style();
    DelegatedTable *build_dividend_list_table();
    void set_table_data(const services::RecordList &dividend_list, int start);

    DelegatedTable *dividend_table = nullptr;
    fund_data::DirectoryList *list_ = nullptr;
};
