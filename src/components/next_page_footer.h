#pragma once

#include "components/view_load.h"

#include <QString>
#include <QWidget>

#include <functional>

// The mark below the rows of a list that loads its pages as the user scrolls, for a next page that
// failed: "第2页载入失败", the failure with its reason and "(点击此处重新载入)", as tall as its text,
// in the list's layout right below the list (over the foot of the list where it has no layout). A
// click asks for the same page again (set_retry()); while it is on its way the mark says "载入中…".
// It goes when that page arrives and when the list loads from page 1 again. The failure itself is
// told by ViewLoad's rule: a box over the page on screen, else the status line, which ends with the
// failure and its reason either way. Rows already shown stay readable above it.
class NextPageFooter : public QWidget
{
    Q_OBJECT

public:
    // The footer of `list` (a list view) on `page` (whose status line and being in view decide how
    // its failure is told), made the first time.
    static NextPageFooter *of(QWidget *list, QWidget *page);
    // The footer of `list`, where it has one (else null).
    static NextPageFooter *on(const QWidget *list);

    // What a click on the failure runs: the same page asked for again.
    void set_retry(std::function<void()> retry);

    // Page `page` failed: `box_text` in its box, `text` (with the reason) in place and on the status
    // line. Returns whether a box was shown.
    bool failed(int page, const QString &box_text, const QString &text,
                const LoadBox &box = LoadBox::error());
    // The page is asked for again: the footer, where it shows, says so.
    void asking();
    // The page arrived, or the list starts again: the footer goes.
    void clear();

    // The footer's load (its notice says the failure).
    ViewLoad *load() const { return load_; }
    // The list below which it stands.
    QWidget *list() const { return list_; }

private:
    NextPageFooter(QWidget *list, QWidget *page);
    // As tall as its notice's text at the list's width; placed over the list's foot without a layout.
    void fit();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *list_ = nullptr;
    ViewLoad *load_ = nullptr;
    bool in_layout_ = false;
};
