#pragma once

#include "components/custom_tree_widget_item.h"
#include "fund_data/directory_list.h"
#include "fund_data/record_row.h"

#include <QBrush>
#include <QFont>
#include <QSet>
#include <QString>

class BasicWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fund_data {

// A row of the fund list tables, its record kept with it.
using FundRow = RecordRow<CustomTreeWidgetItem>;

// Makes the rows of the fund list tables (DelegatedTable): column 0 carries the record under
// Qt::UserRole and "followed"/"unfollowed" under Qt::UserRole + 1, with the star on followed rows.
// The followed funds (the program's followed set) are read once, when the builder is made; the
// table (DelegatedTable) redraws the stars when the set changes. Drawing progress goes to the page.
class FundRowBuilder
{
public:
    FundRowBuilder(BasicWidget *page, const QString &progress_label);

    // A detached row that takes `record`, column 0 set.
    FundRow *fund_row(services::Record record) const;
    bool followed(const QString &fund_code) const { return followed_.contains(fund_code); }
    // Progress after `done` of `total` rows.
    void row_done(qint64 done, qint64 total) { progress_.report(done, total); }

private:
    QSet<QString> followed_;
    ProgressReporter progress_;
};

// The yellow of the lists' highlighted cells.
const QBrush &yellow_brush();
QFont bold_font();
void resize_columns(QTreeWidget *table);

} // namespace fund_data
