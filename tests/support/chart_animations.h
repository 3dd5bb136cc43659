#pragma once

// The animations a chart runs as it draws a change (its series and axes moving to their new places),
// for tests that act in their midst or wait for their end rather than for a time. Qt Charts keeps each
// animation on the graphics item it moves (a child of that item, not of the chart), so they are found
// through the chart's items in its scene; those of an area series move its bounding lines, items
// outside the scene, and are seen through AnimationFrames.

#include "event_turns.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QChart>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QList>
#include <QTimer>
#include <QtTest>

// Every animation of `chart` (running or not).
inline QList<QAbstractAnimation *> chart_animations(QChart *chart)
{
    QList<QAbstractAnimation *> animations;
    if (!chart->scene())
        return animations;
    for (QGraphicsItem *item : chart->scene()->items()) {
        if (item != chart && !chart->isAncestorOf(item))
            continue;
        if (QGraphicsObject *object = item->toGraphicsObject()) {
            for (QAbstractAnimation *animation :
                 object->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly)) {
                if (!animations.contains(animation))
                    animations.append(animation);
            }
        }
    }
    return animations;
}

// Whether an animation of `chart` is in its midst: running, and moved on from its start (a frame of
// it has been drawn), so that what comes now comes while it runs.
inline bool chart_animating(QChart *chart)
{
    for (const QAbstractAnimation *animation : chart_animations(chart)) {
        if (animation->state() == QAbstractAnimation::Running && animation->currentTime() > 0)
            return true;
    }
    return false;
}

// Whether every animation of `chart` has ended, once what was queued has run (an animation starts
// from a queued call after the change it draws).
inline bool chart_animations_ended(QChart *chart)
{
    if (!queued_work_done(2))
        return false;
    for (const QAbstractAnimation *animation : chart_animations(chart)) {
        if (animation->state() != QAbstractAnimation::Stopped)
            return false;
    }
    return true;
}

// Drives the animations of this thread in place of Qt's own driver, as that one does (a frame every
// 16 ms), for as long as it exists, and tells whether one runs and has drawn a frame since it began.
// Every animation of the thread counts: for a window whose only animations are its charts'.
class AnimationFrames : public QAnimationDriver
{
public:
    AnimationFrames()
    {
        ticks_.setTimerType(Qt::PreciseTimer);
        ticks_.setInterval(16);
        QObject::connect(&ticks_, &QTimer::timeout, this, [this] {
            advance();
            ++frames_;
        });
        install();
    }
    ~AnimationFrames() override { uninstall(); }

    // Whether an animation is in its midst: running, with a frame of it drawn.
    bool in_midst() const { return isRunning() && frames_ > 0; }

protected:
    void start() override
    {
        frames_ = 0;
        QAnimationDriver::start();
        ticks_.start();
    }
    void stop() override
    {
        ticks_.stop();
        QAnimationDriver::stop();
    }

private:
    QTimer ticks_;
    int frames_ = 0;
};
