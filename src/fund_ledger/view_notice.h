#pragma once

#include <QLabel>
#include <QString>

class QAbstractScrollArea;
class QMouseEvent;

// A sign over a view (a tree, a list, a chart) whose rows are not current: "载入中..." across its
// top while the rows of a change's reload are on their way (the rows below stay usable: a holding
// chosen meanwhile stays chosen), "重新载入失败, 请刷新" over the whole view once that reload has
// failed. It goes when the view is filled again.
class ViewNotice : public QLabel
{
public:
    // The sign of `view` (made the first time).
    static ViewNotice *of(QAbstractScrollArea *view);
    // The sign of `view` when it has one showing, else null.
    static ViewNotice *shown_on(QAbstractScrollArea *view);

    static QString loading_text();       // "载入中..."
    static QString reload_failed_text(); // "重新载入失败, 请刷新"

    void show_loading();
    void show_reload_failed();
    // The view shows current rows again.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click on the sign reaches no row below it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    explicit ViewNotice(QAbstractScrollArea *view);
    void show_text(const QString &text, bool whole);
    void fit();

    QAbstractScrollArea *view_;
    bool whole_ = false; // covers the whole view, not only its top
};
