#include "detail_window_parts.h"

#include "common/json_text.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace detail_window {

QString tab_style()
{
    return QStringLiteral(
        "QTabWidget{font-size:12px;}"
        "QTabWidget::pane{border:2px;}"
        "QTabWidget::tab-bar{alignment:left;}"
        "QTabBar::tab{background:#CDCDCF; color:black; border-top-left-radius:3px;"
        " border-top-right-radius:3px; padding:2px 3px; min-width:20ex; max-width:40ex;"
        " min-height:5ex; text-align:left; border-top:2px solid #CDCDCF;}"
        "QTabBar::tab:hover{background:#B8B8BA; color:#000000; border-top:2px solid #929293;}"
        "QTabBar::tab:selected{background:white; color:#0F62FE; border-top:2px solid #0F62FE;"
        " border-color:black;}");
}

QRect placement(const QSize &screen, double width_fraction, double height_fraction)
{
    const int width = static_cast<int>(screen.width() * width_fraction);
    const int height = static_cast<int>(screen.height() * height_fraction);
    const int x = static_cast<int>((screen.width() - width) / 2.0);
    const int y = static_cast<int>((screen.height() - height) / 2.0);
    return QRect(x, y, width, height);
}

void place_on_primary_screen(QDialog *dialog, double width_fraction, double height_fraction)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1920, 1080);
    const QRect rect = placement(size, width_fraction, height_fraction);
    dialog->resize(rect.size());
    dialog->move(rect.topLeft());
}

QString value_text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return float_text(value.toDouble());
    default:
        return value.toString();
    }
}

namespace {

std::optional<double> read_number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return number;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

QString rating_stars(int stars)
{
    stars = std::clamp(stars, 0, 5);
    return QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606));
}

QString rating_stars(const QVariant &value)
{
    const std::optional<double> number = read_number(value);
    if (!number)
        return rating_stars(0);
    const double truncated = std::trunc(std::clamp(*number, -1.0, 6.0));
    return rating_stars(static_cast<int>(truncated));
}

QString figure_color(const QVariant &value)
{
    const std::optional<double> number = read_number(value);
    if (!number)
        return QString();
    return *number < 0 ? QStringLiteral("green") : QStringLiteral("red");
}

void set_colored_number(QLabel *label, const QVariant &value, bool is_rate)
{
    const QString color = figure_color(value);
    label->setStyleSheet(QStringLiteral("font-size:16px; color:") +
                         (color.isEmpty() ? QStringLiteral("black") : color));
    label->setText(value_text(value) + (is_rate ? QStringLiteral("%") : QString()));
}

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace detail_window
