/*
 * Gives widgets a handful of fixed looks by handing each one a complete Qt style sheet. Nothing is
 * stored here and the functions do not call each other: each returns at once on a null widget and
 * otherwise passes its whole text to setStyleSheet. That call replaces the widget's previous
 * sheet, so two of these looks cannot be combined on one widget; the later call wins. Qt also
 * applies a sheet to the widget's descendants, so one set on a container reaches the matching
 * controls inside it.
 */
#include "components/control_style.h"

#include <QWidget>

void ControlStyle::apply_title_style(QWidget *widget)
{
    if (!widget)
        return;
    // These declarations have no selector, so they hold for the widget whatever its class, and for
    // its child widgets too.
    widget->setStyleSheet(
        QStringLiteral("font-size:16px; font-weight:bold; color:yellow; background-color:black;"));
}

// The rules select by class, so the sheet works on the scroll bar itself or on a widget that
// contains it. The `:vertical` condition leaves horizontal bars under the same widget alone.
void ControlStyle::apply_vscroll_style(QWidget *widget)
{
    if (!widget)
        return;
    // The 4px radius is half of the 8px width, which rounds the ends fully. `min-height` stops the
    // handle from shrinking below 80px when the content is long. The line buttons have no height
    // and so take no room, and the page areas repeat the groove's colour.
    widget->setStyleSheet(
        QStringLiteral("QScrollBar:vertical {"
                       " border: none; border-radius: 4px; width: 8px;"
                       " background-color: rgba(211, 226, 226, 100); margin: 2px 0 2px 0;"
                       "}"
                       "QScrollBar::handle:vertical {"
                       " border: none; border-radius: 4px; background-color: rgb(183, 195, 195);"
                       " height: 60px; margin: 0px 0px 0px 0px; min-height: 80px;"
                       "}"
                       "QScrollBar::add-line:vertical {"
                       " border: none; height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;"
                       "}"
                       "QScrollBar::sub-line:vertical {"
                       " border: none; height: 0px; subcontrol-position: top; subcontrol-origin: margin;"
                       "}"
                       "QScrollBar::down-arrow:vertical { border: none; }"
                       "QScrollBar::up-arrow:vertical { border: none; }"
                       "QScrollBar::add-page:vertical { background-color: rgba(211, 226, 226, 100); }"
                       "QScrollBar::sub-page:vertical { background-color: rgba(211, 226, 226, 100); }"));
}

// The vertical look turned on its side, with width and height exchanged; a change to one usually
// needs the same change in the other. Called on the same scroll area after apply_vscroll_style, it
// would drop the vertical look, so set each on its own bar when both are wanted.
void ControlStyle::apply_hscroll_style(QWidget *widget)
{
    if (!widget)
        return;
    widget->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal {"
                       " border: none; border-radius: 4px; height: 8px;"
                       " background-color: rgba(211, 226, 226, 100); margin: 0 2px 0 2px;"
                       "}"
                       "QScrollBar::handle:horizontal {"
                       " border: none; border-radius: 4px; background-color: rgb(183, 195, 195);"
                       " width: 60px; margin: 0px 0px 0px 0px; min-width: 80px;"
                       "}"
                       "QScrollBar::add-line:horizontal {"
                       " border: none; width: 0px; subcontrol-position: right; subcontrol-origin: margin;"
                       "}"
                       "QScrollBar::sub-line:horizontal {"
                       " border: none; width: 0px; subcontrol-position: left; subcontrol-origin: margin;"
                       "}"
                       "QScrollBar::down-arrow:horizontal { border: none; }"
                       "QScrollBar::up-arrow:horizontal { border: none; }"
                       "QScrollBar::add-page:horizontal { background-color: rgba(211, 226, 226, 100); }"
                       "QScrollBar::sub-page:horizontal { background-color: rgba(211, 226, 226, 100); }"));
}

void ControlStyle::apply_checkbox_style(QWidget *widget)
{
    if (!widget)
        return;
    // The order of the indicator rules matters: a box that is both checked and disabled matches
    // both rules with equal weight, and the later one wins. It therefore turns grey but keeps its
    // tick, because the disabled rule sets no image.
    widget->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #ffffff; spacing: 8px; outline: none; }"
        "QCheckBox:hover { color: #dddddd; }"
        "QCheckBox::indicator {"
        " width: 12px; height: 12px; border-radius: 4px; border: 2px solid #aaaaaa;"
        " background-color: transparent;"
        "}"
        "QCheckBox::indicator:hover { border: 2px solid #ffffff; }"
        // A styled indicator draws no tick of its own: the checked one shows ours.
        "QCheckBox::indicator:checked { background-color: #ffffff; border: 2px solid #ffffff;"
        " image: url(:/assets/images/check_tick.png); }"
        "QCheckBox::indicator:disabled { background-color: #555555; border: 1px solid #777777; }"
        "QCheckBox:disabled { color: #888888; }"));
}

void ControlStyle::apply_table_style(QWidget *widget)
{
    if (!widget)
        return;
    // A QTreeWidget matches both the QTreeWidget and the QTreeView rules, while a plain QTreeView
    // gets only the latter. Items and branches carry the same bottom border, so the line between
    // rows also runs through the indent. The header is a child of the tree, which is how its
    // section rules reach it.
    widget->setStyleSheet(QStringLiteral(
        "QTreeWidget {"
        " font-size: 12px; font-family: 微软雅黑; border-style: outset; color: #ffffff;"
        " border-radius: 5px; padding: 1px 2px; border-bottom: 1px solid #404040;"
        "}"
        "QTreeView { background: #000000; gridline-color: #404040; font-size: 12px; }"
        "QTreeView::item {"
        " height: 25px; padding: 2px; border-left: transparent; border-top: transparent;"
        " border-right: transparent; border-bottom: 1px solid #404040;"
        "}"
        "QTreeView::branch {"
        " border-bottom: 1px solid #404040; border-right: transparent; border-left: transparent;"
        " border-top: transparent;"
        "}"
        "QTreeView::item::hover { height: 25px; padding: 2px; background-color: #001C21; }"
        "QTreeView::item::selected {"
        " height: 25px; padding: 2px; background-color: #001C21; color: #ffffff;"
        "}"
        "QHeaderView::section {"
        " background-color: #001C21; color: #cccccc; padding: 6px 4px; border: 1px solid #022E2F;"
        " font-size: 12px; font-family: 微软雅黑; text-align: center;"
        "}"
        "QHeaderView::section:first { border-left: 1px solid #022E2F; }"));
}
