#pragma once

#include <QLabel>
#include <QString>

class QMouseEvent;

// A line above a view of the followed funds while the program's followed list may not be the
// service's (FollowedSet::outdated(): its read failed): "关注状态可能不是最新", the reason, and a
// click that reads the list again (reread_requested(); the view runs its own load, which stores the
// service's list, and the mark goes from every star). While that read runs the line says so; it is
// hidden whenever the list is taken as current.
class OutdatedStarsNotice : public QLabel
{
    Q_OBJECT

public:
    explicit OutdatedStarsNotice(QWidget *parent);

    // A read of the list runs (true) or has ended.
    void set_reading(bool reading);
    bool reading() const { return reading_; }

    static QString click_text();
    static QString reading_text();

signals:
    // The line was clicked while no read runs.
    void reread_requested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Shows the list's state (FollowedSet::outdated()).
    void follow_list();

    bool reading_ = false;
};
