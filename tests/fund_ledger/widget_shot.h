#pragma once

// Pictures of widgets for looking at them by eye; nothing is checked.

#include <QString>
#include <QTest>
#include <QWidget>

// With TAMREL_SHOT_DIR set, saves a picture of `widget` there as `name`.png.
inline void save_shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    widget->show();
    // Let the chart animations finish: the picture is for the eye (nothing is checked), and an animation
    // has no end to wait for.
    QTest::qWait(1500);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
