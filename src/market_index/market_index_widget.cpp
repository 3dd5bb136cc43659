/*
 * Builds the home page and keeps its left column wide enough for the board. The constructor
 * creates the three children, lays them out and connects the refresh button, whose click is handed
 * on to each child. From then on an event filter on the board watches for layout changes and
 * adjusts the column's minimum width. A request for more industries from the board goes to the
 * host, which switches pages.
 */
#include "market_index/market_index_widget.h"

#include "common/clock.h"
#include "components/control_style.h"
#include "components/page_host.h"
#include "market_index/modules/market_news_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "market_index/modules/shanghai_composite_index_trend_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

MarketIndexWidget::MarketIndexWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), parent_widget(host)
{
    init_ui();
    load_style();
}

void MarketIndexWidget::init_ui()
{
    widget_market_index = new RealtimeIndexWidget(this);
    connect(widget_market_index, &RealtimeIndexWidget::more_industry_requested, this,
            &MarketIndexWidget::show_market_distribution);

    auto *scroll_view = new QScrollArea(this); // made in place: the board is styled once, where it stays
    scroll_view->setStyleSheet(QStringLiteral("border:0px;"));
    scroll_view->setObjectName(QStringLiteral("board_scroll"));
    // With no horizontal bar, whatever is wider than the column would be cut off, so
    // fit_board_column() has to keep the minimum width sufficient.
    scroll_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A board longer than the column shows its scroll bar (the column keeps room for it).
    scroll_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ControlStyle::apply_vscroll_style(scroll_view->verticalScrollBar());
    scroll_view->setWidget(widget_market_index);
    scroll_view->setWidgetResizable(true);
    // The board is never squeezed below what it needs (its cards and its tab bar whole): the
    // column takes at least that from the chart and the news, also when longer names arrive.
    board_view = scroll_view;
    // board_view must be set by now, since both the filter and the first fit use it.
    widget_market_index->installEventFilter(this);
    fit_board_column();

    // The chart and the news are made without a parent; setLayout() at the end makes them children
    // of this page, which then owns them.
    widget_shanghai_composite_index_trend = new ShanghaiCompositeIndexTrendWidget;
    widget_market_news = new MarketNewsWidget;

    auto *label_sz_trend = new QLabel(QStringLiteral("上证指数"));
    label_sz_trend->setStyleSheet(QStringLiteral("font-size: 16px;font-weight: bold; color:yellow;"));
    auto *layout_right = new QVBoxLayout;
    layout_right->addWidget(label_sz_trend);
    layout_right->addWidget(widget_shanghai_composite_index_trend, 6);
    layout_right->addWidget(widget_market_news, 4);

    auto *layout_main = new QHBoxLayout;
    // The stretch applies only above the minimum width: leaving spacing aside, 1000 pixels give
    // the board 260, but a needed width of 300 gives it 300 and the right side 700.
    layout_main->addWidget(scroll_view, 26);
    layout_main->addLayout(layout_right, 74);

    label_curr_date = new QLabel(QStringLiteral("今天是 "));
    label_curr_date->setStyleSheet(QStringLiteral("font-size:16px;font-weight: bold; color:#ffffff;"));
    // Replaces the bare prefix with the full date line, so the label has to exist first.
    calc_curr_date();

    auto *btn_refresh = new QPushButton(this);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setIcon(QIcon(QStringLiteral(":/assets/images/refresh.png")));
    connect(btn_refresh, &QPushButton::clicked, this, &MarketIndexWidget::refresh);

    auto *layout_header = new QHBoxLayout;
    layout_header->addWidget(label_curr_date);
    layout_header->addStretch();
    layout_header->addWidget(btn_refresh);

    auto *layout = new QVBoxLayout;
    layout->addLayout(layout_header);
    layout->addLayout(layout_main);
    setLayout(layout);

    forward_status(widget_market_index);
    forward_status(widget_shanghai_composite_index_trend);
    forward_status(widget_market_news);
}

// A minimum hint of 300, a frame of 1 and a scroll bar of 8 give 300 + 2 + 8 = 310. The bar's room
// is included even while it is hidden, so its appearing does not cover the cards.
void MarketIndexWidget::fit_board_column()
{
    // The board's width, its frame and the room of the scroll bar it shows when it is longer than
    // the column.
    const int needed = widget_market_index->minimumSizeHint().width() + 2 * board_view->frameWidth() +
                       board_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        board_view->verticalScrollBar());
    // Compared for inequality, so the column's minimum also shrinks again when the board needs
    // less; an unchanged width is not set again.
    if (board_view->minimumWidth() != needed)
        board_view->setMinimumWidth(needed);
}

bool MarketIndexWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends LayoutRequest to the board when its layout has been invalidated, for example by a
    // longer name in a card.
    if (watched == widget_market_index && event->type() == QEvent::LayoutRequest)
        fit_board_column();
    // The filter only observes. Returning true for the board's event would keep it from the board,
    // whose layout would not be redone.
    return BasicWidget::eventFilter(watched, event);
}

void MarketIndexWidget::load_style()
{
    setAutoFillBackground(false);
}

QString MarketIndexWidget::date_line(const QDateTime &now)
{
    static const QString weekdays[] = {QStringLiteral("星期一"), QStringLiteral("星期二"),
                                       QStringLiteral("星期三"), QStringLiteral("星期四"),
                                       QStringLiteral("星期五"), QStringLiteral("星期六"),
                                       QStringLiteral("星期日")};
    const QDate day = now.date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Sunday takes entry 6. `now` must be
    // valid: a null date gives 0, which is outside the table.
    return QStringLiteral("今天是 ") + day.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(' ') +
           weekdays[day.dayOfWeek() - 1];
}

void MarketIndexWidget::calc_curr_date()
{
    label_curr_date->setText(date_line(Clock::now()));
}

void MarketIndexWidget::refresh()
{
    widget_market_index->refresh();
    widget_shanghai_composite_index_trend->refresh();
    widget_market_news->refresh();
}

PageHost *MarketIndexWidget::get_main_window() const
{
    return parent_widget;
}

void MarketIndexWidget::show_market_distribution()
{
    // Without a host the request does nothing. The page is named by a string, which the compiler
    // cannot check against the host's pages.
    if (PageHost *host = get_main_window())
        host->show_page(QStringLiteral("market_distribution_widget"));
}
