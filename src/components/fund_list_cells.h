#pragma once

#include "components/fitted_list_table.h"
#include "services/failure.h"
#include "services/fund_lists.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

class QTreeWidget;
class QTreeWidgetItem;

// What the paged fund lists (rankings, net values) share when they turn list records into table
// rows: the column tables, the follow mark of column 0, bold and coloured cells, the rating stars
// and the column fitting after a fill.
namespace fund_list {

// The fund codes the signed-in user follows (FollowedSet, the program's one followed set; empty
// without a user).
QSet<QString> followed_codes();

// The follow mark of column 0: the star icon, centred, and "followed" at Qt::UserRole + 1 for a
// followed fund; no icon and "unfollowed" otherwise. While a change of `fund_code` (empty: the
// row's, DelegatedTable::row_fund_code) is on its way
// (FollowedSet::pending_change), from whichever page, the mark's tool tip says which
// (pending_change_text). Redrawn on the rows a table shows when the followed set or the changes on
// their way change.
void show_follow_mark(QTreeWidgetItem *item, bool followed, const QString &fund_code = QString());

// What a follow (`follow`) or unfollow on its way is called on its fund's mark and menu entry.
QString pending_change_text(bool follow);

// While the local followed list may not be the service's (FollowedSet::outdated(): its read failed),
// every follow mark says so: "关注状态可能不是最新", then `reason` and where the list is read again.
QString outdated_heading();
QString outdated_mark_text(const QString &reason);
// The reason a failed read of the followed list gives the marks: the failure's text, and the
// readable reason of its transfer (`transfer`, services::transfer_reason(): "服务器内部错误（HTTP
// 500）", a time-out, a cut) where the text does not say it.
QString outdated_reason(const services::Failure &failure, const QString &transfer);

// Column 0 of a row: the record's fund code text at Qt::UserRole (all the fund list table reads of
// the record), "followed"/"unfollowed" at Qt::UserRole + 1, and for a followed fund the star icon,
// centred. A row without a fund code text (null, a number) keeps nothing at Qt::UserRole and is
// unfollowed. Whether the fund is followed.
bool set_follow_mark(QTreeWidgetItem *item, const services::ListRecord &record,
                     const QSet<QString> &followed);

// The status line after `count` elements of a list that are no rows (no objects) were left out.
QString left_out_text(qsizetype count);

// The placeholder of a missing figure or a value of the wrong kind.
QString dashes();

// The text of a field for a plain cell: texts unchanged, numbers by the display rule of the service
// values, an absent or null value as an empty text, a value of the wrong kind (an object, a list or
// true/false) as "--".
QString plain_text(const services::ListRecord &record, const char *field);

// Sets `text` on `column` and makes the cell's font bold.
void set_bold(QTreeWidgetItem *item, int column, const QString &text);

// A text read as a floating-point number: blanks around it allowed, an optional sign, digits with an
// optional fraction and exponent, or nan/inf/infinity in any letter case.
std::optional<double> read_float(const QString &text);

// Colour of a signed value: no value (null) white; a number, or a text that reads as one, green below
// zero and red otherwise (NaN included); a text that does not read as a number white.
QColor sign_colour(const services::ListValue &value);
QColor sign_colour(const QString &text);

// The named colours of the lists.
QColor yellow();
QColor rating_colour();

// The star rating of a value: absent, empty or not a number gives 0; a number is cut toward zero and
// clamped to 0..5 (star_rating::count).
int parse_rating(const services::ListValue &value);
// "☆☆☆☆☆" .. "★★★★★", indexed by the rating 0..5.
const QStringList &rating_stars();

// Fits every column to its header and to the widest text of all its rows (a FittedListTable
// measures only the few widest of them).
void resize_columns(QTreeWidget *table);

// Starts the rows of one page of a list whose first four columns are the follow mark, the row
// number, the fund code and the fund's short name (both yellow), and makes its bold cells. The
// followed funds are read once per page, brush and font made once. For a FittedListTable, the
// width of every cell is estimated as the row is made (widths()), so the column fit after the rows
// are added reads none of them again.
class PageRows
{
public:
    // `first_index`: how many rows come before the page's first row. `total`: the number of funds of
    // the whole list. `table`: the table the rows are for, when the fit is to take their widths.
    explicit PageRows(int first_index, long long total = 0, const FittedListTable *table = nullptr);

    // The number of the `index`-th row of the page, as shown in column 1: its place in the list.
    QString number(qsizetype index) const;
    // "<number>/<total>": the rank of the `index`-th row.
    QString rank(qsizetype index) const;
    // Sets the text of a cell of a new row (its width noted).
    void set_text(QTreeWidgetItem *item, int column, const QString &text) const;
    // set_bold() for a new row (its width noted).
    void set_bold(QTreeWidgetItem *item, int column, const QString &text) const;
    const QSet<QString> &followed() const { return followed_; }
    const QBrush &yellow() const { return yellow_; }
    // The widths of the cells made so far (nullptr without a table).
    FittedListTable::RowWidths *widths() const { return widths_.get(); }

private:
    QSet<QString> followed_;
    int first_index_;
    QString total_;
    QBrush yellow_;
    QFont bold_;
    std::unique_ptr<FittedListTable::RowWidths> widths_;
};

// The row being filled: its page and its place in the page.
struct RowContext
{
    const PageRows &page;
    qsizetype index;
};

// Fills cell `column` of a new row from `record`.
using Fill = void (*)(QTreeWidgetItem *item, int column, const services::ListRecord &record,
                      const char *field, const RowContext &row);

// Which of a reply's two dates heads a column.
enum class Dated { No, Newer, Older };

// One column of a list: its header (after its date, for a dated column), its initial width (0: the
// table's own), the record field it shows and how.
struct Column
{
    const char *header;
    int width;
    const char *field;
    Fill fill;
    Dated dated = Dated::No;
};
using Columns = QList<Column>;

// The header texts, dated columns headed by `newer` or `older` before their text.
QStringList headers(const Columns &columns, const QString &newer = QString(),
                    const QString &older = QString());
// The initial widths, in column order.
QList<int> widths(const Columns &columns);
// A new row of the record, every column filled (and its widths noted, where the page notes them).
QTreeWidgetItem *make_row(const Columns &columns, const services::ListRecord &record, const RowContext &row);
// A new row of each record, in order.
QList<QTreeWidgetItem *> make_rows(const Columns &columns, const QList<services::ListRecord> &records,
                                   const PageRows &page);
// Adds `rows` made by `page` to `table` with `add` and fits the columns to the widest text of all
// rows, taking the widths noted while the rows were made.
template <class Add> void add_fitted(FittedListTable *table, const PageRows &page, Add add)
{
    if (FittedListTable::RowWidths *widths = page.widths())
        table->add_measured_rows(*widths, add);
    else
        add();
    resize_columns(table);
}

// The fills every list shares.
void fill_follow_mark(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *,
                      const RowContext &row);
void fill_number(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
                 const RowContext &row);
void fill_rank(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
               const RowContext &row);
// The text of a fund code cell: plain_text(), but "--" for a number (no fund code: its leading zeros
// are lost), as the ledger shows a code it cannot use.
QString code_text(const services::ListRecord &record, const char *field);
// code_text() in yellow.
void fill_code(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
               const RowContext &row);
// plain_text() in yellow (the short name).
void fill_yellow(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                 const RowContext &row);
void fill_plain(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                const RowContext &);
// The rating's stars in the rating colour.
void fill_rating(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                 const RowContext &);

} // namespace fund_list
