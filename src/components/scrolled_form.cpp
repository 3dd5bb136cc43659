#include "components/scrolled_form.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Lines of the form the area keeps in view at its smallest.
constexpr int minimum_lines = 6;

// The most a window or dialog takes of a screen's height: a 1366x768 screen less its panel.
constexpr int room_height = 720;
// What a window system's frame adds above a window before it is shown (its title bar).
constexpr int title_bar_height = 40;

class FormScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // The whole form: QScrollArea bounds its hint to 24 lines, which would scroll a form that a
    // screen has room for.
    QSize sizeHint() const override
    {
        const QSize form = widget() ? widget()->sizeHint() : QSize();
        return QSize(form_width(), form.height() + 2 * frameWidth());
    }

    QSize minimumSizeHint() const override
    {
        const int lines = fontMetrics().height() * minimum_lines;
        const int form = widget() ? widget()->minimumSizeHint().height() : lines;
        return QSize(form_width(), std::min(form, lines) + 2 * frameWidth());
    }

private:
    // As wide as the form with room for the vertical scroll bar, so nothing needs sideways
    // scrolling.
    int form_width() const
    {
        const int form =
            widget() ? std::max(widget()->sizeHint().width(), widget()->minimumSizeHint().width()) : 0;
        return form + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth();
    }
};

// The part of `screen` a window or dialog takes: its available area, 720 high at most.
QRect room_of(const QScreen *screen)
{
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1366, room_height);
    return QRect(available.topLeft(), QSize(available.width(), std::min(available.height(), room_height)));
}

// Places the window it watches when it is shown, as a dialog places itself (centred over the window
// beneath it), but within its screen's room: centred over a window low on the screen, a tall
// dialog would reach below it. A window placed by its opener stays where it was put.
class KeepInRoom : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && window && !window->testAttribute(Qt::WA_Moved)) {
            const QRect room = room_of(window->screen());
            const QWidget *beneath = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            const QRect over = beneath && beneath->isVisible() ? beneath->frameGeometry() : room;
            // Before its first show the frame is not known yet: a title bar is counted above it.
            const QSize frame = window->frameGeometry().height() > window->height()
                                    ? window->frameGeometry().size()
                                    : window->size() + QSize(0, title_bar_height);
            QPoint at = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
            window->move(at);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace scrolled_form {

QScrollArea *wrap(QWidget *form, QWidget *parent)
{
    auto *area = new FormScrollArea(parent);
    area->setObjectName(QStringLiteral("form_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(form);
    // The dialog's background shows through, as before.
    form->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

void fit_to_screen(QWidget *window, int width)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int screen_height = screen ? screen->availableGeometry().height() : room_height;
    const int frame =
        window->isVisible() ? window->frameGeometry().height() - window->height() : title_bar_height;
    const int room = std::min(screen_height, room_height) - frame;
    const QString placer = QStringLiteral("keep_in_room");
    if (!window->findChild<QObject *>(placer, Qt::FindDirectChildrenOnly)) {
        auto *keep = new KeepInRoom(window);
        keep->setObjectName(placer);
        window->installEventFilter(keep);
    }
    window->resize(std::max(width, window->minimumSizeHint().width()),
                   std::max(window->minimumSizeHint().height(), std::min(window->sizeHint().height(), room)));
}

} // namespace scrolled_form
