#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace fund_data {

// The pieces every fund data page puts above its table, each made as a child of `page`.

// The page title: bold yellow 16 px.
QLabel *make_page_title(const QString &text, QWidget *page);
// "刷新" with its icon, named "refresh_button".
QPushButton *make_refresh_button(QWidget *page);
// The letter chooser (70 px, tool tip "按字母查找"): `all` first, then A to Z.
QComboBox *make_letter_combo(const QString &all, QWidget *page);
// The header row: 5 px, `title`, then the room that pushes `tools` to the right in their order.
QHBoxLayout *header_row(QWidget *title, const QList<QWidget *> &tools);
// The page's layout, 5 px margins: `header` above `table`.
void stack_page(QWidget *page, QLayout *header, QWidget *table);
// The dark table style with its scroll bars.
void style_table(QTreeWidget *table);

} // namespace fund_data
