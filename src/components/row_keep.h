#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// RowKeep: a list keeps its chosen row through the loads that replace its rows. The row the user
// chose last is remembered, and the scroll position as the rows go (the list emptied for a load, or
// rows taken out); they stay remembered across a load that fails or brings other rows. When rows
// come while none is chosen and one of them has the remembered row's key, it is chosen again and the
// list scrolled back to where it was. The way back from a failed load (its notice clicked) therefore
// finds the row chosen before, like any other reload.
class RowKeep : public QObject
{
    Q_OBJECT

public:
    // What makes a row the same row after its list was filled again (by default every column's text).
    using Key = std::function<QString(const QTreeWidgetItem *)>;

    // The keeper of `tree`'s chosen row, made the first time (a `key` given later replaces the first).
    static RowKeep *install(QTreeWidget *tree, Key key = {});
    static RowKeep *on(const QTreeWidget *tree);

    // Every column's text of `item`.
    static QString texts_of(const QTreeWidgetItem *item);
    // A fund list's key: the row's fund code, else every column's text.
    static Key by_fund_code();

    // Whether a chosen row is remembered, waiting for its rows to come back.
    bool remembers() const { return remembered_; }

private:
    explicit RowKeep(QTreeWidget *tree);

    QString key_of(const QTreeWidgetItem *item) const;
    // The row current and selected, else null.
    const QTreeWidgetItem *chosen_row() const;
    // A row was chosen: that one is kept from now on.
    void follow_choice();
    // The rows go: where the list was scrolled to is kept with the row.
    void remember_scroll();
    // Rows `first`..`last` came: the remembered row among them is chosen again, unless one is chosen.
    void restore(int first, int last);

    QPointer<QTreeWidget> tree_;
    Key key_;
    QString chosen_key_;
    int chosen_scroll_ = 0;
    bool remembered_ = false;
};
