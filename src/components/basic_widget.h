#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// Base of every content page: paints a black background and declares the signals through which a
// page reports to the main window's status bar. Pages add their own constructor and refresh().
//
// The status line speaks for what is in view. Every text a page says is its own (a page inside
// another, whose texts it forwards with forward_status(), keeps its own), and stands for the
// newest load of the view it names (say_status(); a text said with a plain emit names the page
// itself): a newer text of the same view replaces it, and withdraw_status() takes it back when a
// newer load of that view starts. status_in_view() gives what the status line of a page shows: the
// newest text of the pages in view in it, where a page's text said before the page inside it now in
// view was turned to is no longer current (an outcome said on one page of a ledger is not kept over
// the next page the user turns to).
class BasicWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BasicWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The nearest page holding `widget` within its window, `widget` itself included (null: none).
    static BasicWidget *of(QWidget *widget);

    // Says `text` on the status line for `view`, a view of this page: it replaces what the view
    // said before (null: the page itself, as a plain emit of status_bar_text_changed does).
    void say_status(const QString &text, const void *view = nullptr);
    // The text of `view` goes: a newer load of it has started.
    void withdraw_status(const void *view);
    // Makes `child`, a page inside this one, speak through this page's signals; its texts stay its own.
    void forward_status(BasicWidget *child);

    // What the status line shows for this page (see above); none when no page in view has said a text.
    std::optional<QString> status_in_view() const;

signals:
    void status_bar_text_changed(const QString &text);
    void status_bar_progress_updated(const QString &label, int percent);
    void status_bar_progress_finished();
    // What status_in_view() gives may have changed without a new text: a page inside this one was
    // turned to or away from, or a text was withdrawn.
    void status_view_changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Said
    {
        QString text;
        quint64 serial = 0;
    };
    void record(const QString &text);
    // The nearest page holding this one (null: none, this page is a page of the main window).
    BasicWidget *holder() const;
    bool in_holder_view() const;

    QList<QPointer<BasicWidget>> inner_; // the pages whose texts this one forwards
    QHash<const void *, Said> said_;     // by view
    const void *saying_for_ = nullptr;   // the view of the text being said
    bool forwarding_ = false;            // a text of a page inside is passing through
    bool in_view_ = false;               // in view within its holder, as last shown or hidden
    quint64 turned_to_ = 0;              // when it last came into view within its holder
};
