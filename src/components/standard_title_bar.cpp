/*
 * Draws no background of its own and acts on the window that contains it. Buttons and mouse events
 * call that window directly, while an event filter installed by `watch_window` carries its state,
 * title and icon back into the bar. The maximise button's look therefore follows the window's
 * actual state, whoever changed it. The watched window is looked up at construction and again when
 * the bar gets another parent. A drag is first offered to the platform; only if that is declined
 * do the press, move and release handlers move the window themselves.
 */
#include "components/standard_title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "components/title_bar_button.h"

namespace {
constexpr int TITLE_BAR_HEIGHT = 32;
constexpr int ICON_SIZE = 20;
} // namespace

StandardTitleBar::StandardTitleBar(QWidget *parent)
    : QWidget(parent), minBtn(new TitleBarButton(TitleBarButton::Kind::Minimize, this)),
      maxBtn(new TitleBarButton(TitleBarButton::Kind::Maximize, this)),
      closeBtn(new TitleBarButton(TitleBarButton::Kind::Close, this)), icon_label_(new QLabel(this)),
      title_label_(new QLabel(this))
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(TITLE_BAR_HEIGHT);
    setAttribute(Qt::WA_StyledBackground, false);

    icon_label_->setFixedSize(ICON_SIZE, ICON_SIZE);
    icon_label_->setScaledContents(true);
    icon_label_->hide();
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setObjectName(QStringLiteral("titleLabel"));
    title_label_->hide();
    // The labels only show; presses go through to the bar so it can be dragged by them.
    icon_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(icon_label_, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(title_label_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(minBtn, 0, Qt::AlignTop);
    layout->addWidget(maxBtn, 0, Qt::AlignTop);
    layout->addWidget(closeBtn, 0, Qt::AlignTop);

    // `window()` is resolved at the click, so the button acts on the current window even after the
    // bar was given another parent.
    connect(minBtn, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maxBtn, &QAbstractButton::clicked, this, &StandardTitleBar::toggle_max_state);
    connect(closeBtn, &QAbstractButton::clicked, this, [this] { window()->close(); });

    if (parent)
        resize(parent->width(), TITLE_BAR_HEIGHT);
    watch_window();
}

void StandardTitleBar::setTitle(const QString &title)
{
    title_label_->setText(title);
    title_label_->setVisible(!title.isEmpty());
}

QString StandardTitleBar::title() const
{
    return title_label_->text();
}

void StandardTitleBar::setIcon(const QIcon &icon)
{
    icon_label_->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));
    icon_label_->setVisible(!icon.isNull());
}

void StandardTitleBar::setIcon(const QString &path)
{
    setIcon(QIcon(path));
}

void StandardTitleBar::toggle_max_state()
{
    QWidget *w = window();
    // Without a parent the bar is its own window, and there is nothing else to maximise.
    if (w == this)
        return;
    // The button is not updated here; the window's state change event does that through
    // `eventFilter`.
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void StandardTitleBar::watch_window()
{
    QWidget *w = window();
    if (w == this)
        w = nullptr;
    if (w == watched_window_.data())
        return;
    // The old window must lose the filter, or its later events would go on passing through this
    // bar. The pointer is a QPointer, so a destroyed window reads as null and is skipped.
    if (watched_window_)
        watched_window_->removeEventFilter(this);
    watched_window_ = w;
    if (watched_window_) {
        watched_window_->installEventFilter(this);
        // State events report only later changes, so the current state has to be read once here.
        maxBtn->setMaxState(watched_window_->isMaximized());
    }
}

void StandardTitleBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watch_window();
    QWidget::changeEvent(event);
}

bool StandardTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched_window_ && watched == watched_window_.data()) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            maxBtn->setMaxState(watched_window_->isMaximized());
            break;
        case QEvent::WindowTitleChange:
            // An empty window title leaves the bar's present title alone, for instance one given
            // through `setTitle`. The icon below is treated alike.
            if (!watched_window_->windowTitle().isEmpty())
                setTitle(watched_window_->windowTitle());
            break;
        case QEvent::WindowIconChange:
            if (!watched_window_->windowIcon().isNull())
                setIcon(watched_window_->windowIcon());
            break;
        default:
            break;
        }
    }
    // The event is only observed: the base class returns false, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

bool StandardTitleBar::can_drag(const QPoint &pos) const
{
    // Empty bar space and the two labels can start a drag; a point on a button cannot.
    QWidget *child = childAt(pos);
    return !child || child == icon_label_ || child == title_label_;
}

void StandardTitleBar::mousePressEvent(QMouseEvent *event)
{
    QWidget *w = window();
    if (event->button() != Qt::LeftButton || w == this || !can_drag(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    manual_move_ = false;
    QWindow *handle = w->windowHandle();
    // Once the system move has begun the platform moves the window, and `manual_move_` stays false
    // so that `mouseMoveEvent` does not move it a second time. The handle is null until the window
    // has a native one.
    if (handle && handle->startSystemMove())
        return;
    // No system move on this platform: follow the pointer by hand.
    if (w->isMaximized() || w->isFullScreen())
        return;
    manual_move_ = true;
    // With the window at (100, 50) and a press at (140, 60) the offset is (40, 10); a pointer
    // later at (200, 90) puts the window at (160, 80).
    press_offset_ = event->globalPosition().toPoint() - w->pos();
}

void StandardTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is checked as well, so a missed release does not leave the window stuck to
    // the pointer.
    if (manual_move_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - press_offset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void StandardTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    manual_move_ = false;
    QWidget::mouseReleaseEvent(event);
}

void StandardTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget *w = window();
    // Equal minimum and maximum sizes mean a fixed-size window, which must not be maximised by a
    // double click.
    if (event->button() != Qt::LeftButton || w == this || !double_click_enabled_ || maxBtn->isHidden() ||
        w->minimumSize() == w->maximumSize()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    toggle_max_state();
}

void StandardTitleBar::paintEvent(QPaintEvent *)
{
    // The bar is transparent: the window's background shows through.
}
