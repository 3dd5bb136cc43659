/*
 * Turns service records into the rows of fund list tables. make_rows walks the records, make_row
 * walks the columns and lets each column's fill function write its cell, and the fills share one
 * PageRows for row numbers, followed codes, fonts and optional width measurements. The helpers
 * before them handle the follow mark, missing values and the reading of numbers from text, on
 * which the sign colours and star ratings rest.
 */
#include "components/fund_list_cells.h"

#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/star_rating.h"
#include "options/followed_set.h"

#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>
#include <limits>
#include <optional>

namespace fund_list {

QSet<QString> followed_codes()
{
    return FollowedSet::signed_in_codes();
}

QString pending_change_text(bool follow)
{
    return follow ? QStringLiteral("正在添加关注…") : QStringLiteral("正在取消关注…");
}

QString outdated_heading()
{
    return QStringLiteral("关注状态可能不是最新");
}

QString outdated_mark_text(const QString &reason)
{
    return outdated_heading() + QStringLiteral("：") + reason +
           QStringLiteral("\n在「我关注的基金」中可重新读取。");
}

QString outdated_reason(const services::Failure &failure, const QString &transfer)
{
    // The failure's own detail wins and `transfer` only stands in when that is empty. A detail
    // already contained in the text is not appended, so the reason does not say the same thing
    // twice.
    const QString &detail = failure.detail.isEmpty() ? transfer : failure.detail;
    if (detail.isEmpty() || failure.text.contains(detail))
        return failure.text;
    return failure.text + detail;
}

void show_follow_mark(QTreeWidgetItem *item, bool followed, const QString &fund_code)
{
    static const QIcon star(QStringLiteral(":/assets/images/star.png"));
    if (followed) {
        item->setIcon(0, star);
        item->setTextAlignment(0, Qt::AlignCenter);
    } else if (item->data(0, Qt::DecorationRole).isValid()) {
        item->setData(0, Qt::DecorationRole, QVariant());
    }
    item->setData(0, Qt::UserRole + 1, followed ? QStringLiteral("followed") : QStringLiteral("unfollowed"));
    // A change of the fund on its way, from any page, says so on its mark.
    const bool marked = item->data(0, Qt::ToolTipRole).isValid();
    // With no change pending and no tooltip on the mark there is nothing to set or clear, so most
    // of the work per row, including the code look-up, is skipped.
    if (!FollowedSet::any_pending() && !marked)
        return;
    const std::optional<bool> pending =
        FollowedSet::pending_change(fund_code.isEmpty() ? DelegatedTable::row_fund_code(item) : fund_code);
    // This tests whether a change exists, not its direction: a pending unfollow holds false and
    // still gets its text.
    if (pending)
        item->setToolTip(0, pending_change_text(*pending));
    else if (marked)
        item->setData(0, Qt::ToolTipRole, QVariant());
}

// Only a code that arrived as text is stored on the row and looked up in `followed`. Any other
// value leaves the row unfollowed, and the empty code passed on makes show_follow_mark ask the row
// itself for one.
bool set_follow_mark(QTreeWidgetItem *item, const services::ListRecord &record, const QSet<QString> &followed)
{
    const services::ListValue &code = record.value("fund_code");
    if (code.is_text())
        item->setData(0, Qt::UserRole, code.text);
    const bool is_followed = code.is_text() && followed.contains(code.text);
    show_follow_mark(item, is_followed, code.is_text() ? code.text : QString());
    return is_followed;
}

QString left_out_text(qsizetype count)
{
    return QStringLiteral("已略去%1条无法读取的记录.").arg(count);
}

QString dashes()
{
    return QStringLiteral("--");
}

// A null value gives an empty cell, while a value that cannot be shown in a cell gives dashes, so
// the two cases stay distinguishable.
QString plain_text(const services::ListRecord &record, const char *field)
{
    const services::ListValue &value = record.value(field);
    if (value.is_null())
        return {};
    return value.is_cell_value() ? value.text : dashes();
}

void set_bold(QTreeWidgetItem *item, int column, const QString &text)
{
    item->setText(column, text);
    QFont font = item->font(column);
    font.setBold(true);
    item->setFont(column, font);
}

namespace {

// Moves `i` past the ASCII digits of `text` that stand from there; how many there were.
qsizetype skip_digits(const QString &text, qsizetype &i)
{
    const qsizetype from = i;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    return i - from;
}

// Whether `text` is a decimal number: an optional sign, digits with an optional fraction (or a
// fraction alone), an optional exponent.
bool is_decimal(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = skip_digits(text, i);
    if (i < n && text.at(i) == u'.') {
        ++i;
        digits += skip_digits(text, i);
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, while "." and "+" fail
    // here.
    if (digits == 0)
        return false;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        if (skip_digits(text, i) == 0)
            return false;
    }
    // Anything left over rejects the text: for "12%" the scan stops at 2 of 3 characters.
    return i == n;
}

} // namespace

std::optional<double> read_float(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (is_decimal(trimmed)) {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (ok)
            return value;
        // Out of range: the sign still tells the colour.
        return trimmed.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity();
    }
    // The words, in any letter case, with an optional sign.
    const bool negative = trimmed.startsWith(u'-');
    // Just one sign is removed, so "+-inf" leaves "-inf", matches no word and ends as nullopt. The
    // view points into `trimmed`, which must outlive it.
    const QStringView word =
        negative || trimmed.startsWith(u'+') ? QStringView(trimmed).mid(1) : QStringView(trimmed);
    if (word.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (word.compare(u"inf", Qt::CaseInsensitive) == 0 || word.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return std::nullopt;
}

namespace {

QColor colour_of(std::optional<double> value)
{
    static const QColor white(QStringLiteral("white"));
    static const QColor green(QStringLiteral("green"));
    static const QColor red(QStringLiteral("red"));
    if (!value)
        return white;
    // Only values below zero are green. Zero is red, and so is NaN, because its comparison with 0
    // is false. "-0.35" therefore gives green, while "--" is no number and has already returned
    // white.
    return *value < 0 ? green : red;
}

} // namespace

QColor sign_colour(const services::ListValue &value)
{
    if (value.is_number())
        return colour_of(value.number);
    if (value.is_text())
        return colour_of(read_float(value.text));
    return colour_of(std::nullopt);
}

QColor sign_colour(const QString &text)
{
    return colour_of(read_float(text));
}

QColor yellow()
{
    static const QColor colour(QStringLiteral("yellow"));
    return colour;
}

QColor rating_colour()
{
    static const QColor colour(QStringLiteral("#FFB600"));
    return colour;
}

// A value that is neither a number nor readable text reaches star_rating::count as an empty
// optional, so the rating for missing data is decided there.
int parse_rating(const services::ListValue &value)
{
    std::optional<double> number;
    if (value.is_number())
        number = value.number;
    else if (value.is_text())
        number = read_float(value.text);
    return star_rating::count(number);
}

const QStringList &rating_stars()
{
    return star_rating::texts();
}

void resize_columns(QTreeWidget *table)
{
    // A list table (FittedListTable) measures only the few widest rows of each column.
    for (int column = 0; column < table->columnCount(); ++column)
        table->resizeColumnToContents(column);
}

// Reads the followed codes and formats the total once for the whole page instead of once per row.
// Without a table widths_ stays null and the setters below write the cells without measuring them.
PageRows::PageRows(int first_index, long long total, const FittedListTable *table)
    : followed_(followed_codes()), first_index_(first_index), total_(QString::number(total)),
      yellow_(fund_list::yellow())
{
    bold_.setBold(true);
    if (table)
        widths_ = std::make_unique<FittedListTable::RowWidths>(table->row_widths());
}

QString PageRows::number(qsizetype index) const
{
    // first_index_ counts from zero across pages and `index` within this page: with first_index_
    // 20, the first row shows 21, and its rank out of 135 reads "21/135".
    return QString::number(first_index_ + index + 1);
}

QString PageRows::rank(qsizetype index) const
{
    return number(index) + u'/' + total_;
}

void PageRows::set_text(QTreeWidgetItem *item, int column, const QString &text) const
{
    item->setText(column, text);
    if (widths_)
        widths_->text(item, column, text);
}

void PageRows::set_bold(QTreeWidgetItem *item, int column, const QString &text) const
{
    item->setText(column, text);
    item->setFont(column, bold_);
    // The bold font goes along because bold text is wider than the same text in the default font.
    if (widths_)
        widths_->text(item, column, text, &bold_);
}

// Puts `newer` or `older` in front of the headers whose column is marked as dated and leaves the
// rest as they are. The texts keep the order of `columns`, as do the numbers from widths(), so
// both line up by index.
QStringList headers(const Columns &columns, const QString &newer, const QString &older)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (const Column &column : columns) {
        const QString header = QString::fromUtf8(column.header);
        texts.append(column.dated == Dated::Newer   ? newer + header
                     : column.dated == Dated::Older ? older + header
                                                    : header);
    }
    return texts;
}

QList<int> widths(const Columns &columns)
{
    QList<int> list;
    list.reserve(columns.size());
    for (const Column &column : columns)
        list.append(column.width);
    return list;
}

// Each fill gets its own column index and field name, so one fill function can serve several
// columns. The row is created without a parent, so the caller owns it until it is put into a
// table.
QTreeWidgetItem *make_row(const Columns &columns, const services::ListRecord &record, const RowContext &row)
{
    auto *item = new CustomTreeWidgetItem();
    FittedListTable::RowWidths *widths = row.page.widths();
    for (int i = 0; i < columns.size(); ++i) {
        columns.at(i).fill(item, i, record, columns.at(i).field, row);
        // A fill that set the cell itself: its width is read from the row.
        if (widths)
            widths->read(item, i);
    }
    return item;
}

QList<QTreeWidgetItem *> make_rows(const Columns &columns, const QList<services::ListRecord> &records,
                                   const PageRows &page)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(records.size());
    // The position in `records` becomes the row index that fill_number and fill_rank count from,
    // so the rows must be shown in this order for the numbers to run on.
    for (qsizetype i = 0; i < records.size(); ++i)
        items.append(make_row(columns, records.at(i), {page, i}));
    return items;
}

// set_follow_mark writes to column 0 whatever `column` is, while the width is reported for
// `column`, so this fill belongs to the first column. The cell has no text; the measurement gets
// an empty string and the followed state instead.
void fill_follow_mark(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *,
                      const RowContext &row)
{
    const bool followed = set_follow_mark(item, record, row.page.followed());
    if (FittedListTable::RowWidths *widths = row.page.widths())
        widths->text(item, column, QString(), nullptr, followed);
}

void fill_number(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
                 const RowContext &row)
{
    row.page.set_text(item, column, row.page.number(row.index));
}

void fill_rank(QTreeWidgetItem *item, int column, const services::ListRecord &, const char *,
               const RowContext &row)
{
    row.page.set_text(item, column, row.page.rank(row.index));
}

void fill_yellow(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                 const RowContext &row)
{
    row.page.set_text(item, column, plain_text(record, field));
    item->setForeground(column, row.page.yellow());
}

QString code_text(const services::ListRecord &record, const char *field)
{
    // A number is no fund code (its leading zeros are lost): "--", as the ledger shows it.
    const services::ListValue &value = record.value(field);
    return value.is_number() ? dashes() : plain_text(record, field);
}

void fill_code(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
               const RowContext &row)
{
    row.page.set_text(item, column, code_text(record, field));
    item->setForeground(column, row.page.yellow());
}

void fill_plain(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                const RowContext &row)
{
    row.page.set_text(item, column, plain_text(record, field));
}

void fill_rating(QTreeWidgetItem *item, int column, const services::ListRecord &record, const char *field,
                 const RowContext &row)
{
    // One brush for every row: a brush made of the colour for each cell would be allocated anew.
    static const QBrush rating_brush(rating_colour());
    // The parsed rating is used directly as an index, so star_rating::count must stay within the
    // list that star_rating::texts returns.
    row.page.set_text(item, column, rating_stars().at(parse_rating(record.value(field))));
    item->setForeground(column, rating_brush);
}

} // namespace fund_list
