#include "components/scrolled_form.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Lines of the form the area keeps in view at its smallest.
constexpr int minimum_lines = 6;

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

} // namespace scrolled_form
