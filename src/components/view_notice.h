#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QEvent;
class QMouseEvent;
class QObject;
class QWidget;

// A notice laid over a view in place of the figures it has not got: "载入中…" while its load
// runs, or the failure of its last load with a way to load again (a click on the notice asks for
// it, where somebody listens). It covers the view (a scroll area's viewport, so it never scrolls
// with the rows) and follows its size; hidden, it leaves the view as it is. A view whose rows are
// outdated by a change while their reload runs is covered the same way (show_outdated()): none of
// its figures is readable as current, whatever its row count and scroll position; its rows stay
// below, so the chosen row is chosen again once the reload is read. Clicks on the notice reach no
// row below it.
class ViewNotice : public QLabel
{
    Q_OBJECT

public:
    enum class State { None, Loading, Outdated, Failed };

    explicit ViewNotice(QWidget *view);

    // The notice of `view` (made the first time), and the one showing on it (else null).
    static ViewNotice *of(QWidget *view);
    static ViewNotice *shown_on(QWidget *view);

    // The view's figures are on their way (`text`, "载入中…" by default).
    void show_loading(const QString &text = loading_text());
    // The view's rows are outdated by a change and its reload runs: "载入中…" over the whole view.
    void show_outdated();
    // The view's load failed: `heading` ("载入失败, 请刷新"), the failure's own text under it, and
    // (where a reload listens) the line that says a click loads again.
    void show_failed(const QString &heading, const QString &reason = QString());
    // show_failed() with the click line said or not (`reloads`), whoever listens.
    void show_failed(const QString &heading, const QString &reason, bool reloads);
    // A notice over a view of one line (a chooser): its texts on one line, a failure's reason in the
    // tool tip.
    void set_one_line(bool one_line);
    // A one-line notice over a view whose width its layout fixes (a chooser of a set width): a
    // failure's line is the longest of its forms that fits the view's width whole
    // ("载入失败, 请刷新 (点击此处重新载入)", "载入失败 (点击此处重新载入)", "载入失败(点击此处重新载入)",
    // "载入失败, 点击重新载入", "(点击此处重新载入)", "载入失败"). Otherwise the line is said whole
    // and the view is sized for it by its owner.
    void set_fitted(bool fitted);
    // The view's reload failed: show_failed(reload_failed_text()).
    void show_reload_failed();
    // The view shows its own figures again.
    void clear();

    State state() const { return state_; }
    static QString loading_text();
    // The headings of a failed first load and of a failed load of a view that had figures.
    static QString load_failed_text();
    static QString reload_failed_text();

signals:
    // The notice of a failure was clicked.
    void reload_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void set_state(State state, const QString &text);
    void cover();

    QWidget *view_ = nullptr;
    QAbstractScrollArea *area_ = nullptr; // the view when it scrolls
    State state_ = State::None;
    bool one_line_ = false;
    bool fitted_ = false;
    QStringList one_line_forms_; // a failure's one-line forms, longest first
};
