#pragma once

class QWidget;

// Shared style sheets: each operation replaces the widget's own sheet with a fixed one.
class ControlStyle
{
public:
    ControlStyle() = delete;

    static void apply_title_style(QWidget *widget);
    static void apply_vscroll_style(QWidget *widget);
    static void apply_hscroll_style(QWidget *widget);
    static void apply_checkbox_style(QWidget *widget);
    static void apply_table_style(QWidget *widget);
};
