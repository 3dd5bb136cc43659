#pragma once

// Pictures of widgets for looking at them by eye; nothing is checked.

#include "chart_animations.h"

#include <QChart>
#include <QChartView>
#include <QString>
#include <QTest>
#include <QWidget>

// With TAMREL_SHOT_DIR set, saves a picture of `widget` there as `name`.png, once its charts have
// run their animations to their end.
inline void save_shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    widget->show();
    for (QChartView *view : widget->findChildren<QChartView *>())
        (void)QTest::qWaitFor([view] { return chart_animations_ended(view->chart()); }, 15000);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
