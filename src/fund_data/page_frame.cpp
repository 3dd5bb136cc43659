/*
 * Small builders for a page's frame: the title and tools made here go into a header row,
 * stack_page installs that row above the table as the page's layout, and style_table can run
 * separately.
 */
#include "fund_data/page_frame.h"

#include "components/control_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fund_data {

QLabel *make_page_title(const QString &text, QWidget *page)
{
    auto *title = new QLabel(text, page);
    title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold; color:yellow;"));
    return title;
}

QPushButton *make_refresh_button(QWidget *page)
{
    auto *button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), page);
    button->setObjectName(QStringLiteral("refresh_button"));
    return button;
}

QComboBox *make_letter_combo(const QString &all, QWidget *page)
{
    auto *combo = new QComboBox(page);
    combo->setToolTip(QStringLiteral("按字母查找"));
    combo->setFixedWidth(70);
    // The first item added to an empty combo becomes current, so the chooser starts on `all` at
    // index 0; A is index 1 and Z index 26.
    combo->addItem(all);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        combo->addItem(QString(QLatin1Char(letter)));
    return combo;
}

QHBoxLayout *header_row(QWidget *title, const QList<QWidget *> &tools)
{
    // Made without a parent: the caller owns the row until a layout takes it in, as stack_page
    // does.
    auto *header = new QHBoxLayout();
    header->addSpacing(5);
    header->addWidget(title);
    header->addStretch();
    for (QWidget *tool : tools)
        header->addWidget(tool);
    return header;
}

void stack_page(QWidget *page, QLayout *header, QWidget *table)
{
    // Passing `page` installs the layout on it, so call this once per page: Qt refuses a second
    // layout.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(header);
    layout->addWidget(table);
}

void style_table(QTreeWidget *table)
{
    ControlStyle::apply_table_style(table);
    ControlStyle::apply_vscroll_style(table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(table->horizontalScrollBar());
}

} // namespace fund_data
