#pragma once

#include "components/basic_widget.h"

class MarketNewsWidget;
class PageHost;
class QLabel;
class QScrollArea;
class RealtimeIndexWidget;
class ShanghaiCompositeIndexTrendWidget;

// The tab "市场首页", the home page after sign-in: a date line and a refresh button above the
// real-time index board (left) and the intraday chart of the Shanghai Composite with the finance
// news (right). The children's progress and failures are passed on to the page's status-bar
// signals.
class MarketIndexWidget : public BasicWidget
{
    Q_OBJECT

public:
    explicit MarketIndexWidget(PageHost *host, QWidget *parent = nullptr);

    // Refreshes the board, the chart and the news, in this order. The date line stays.
    void refresh();

    // The host that shows other pages (nullptr when the page was built without one).
    PageHost *get_main_window() const;

    // "今天是 YYYY年MM月DD日 星期X" of a moment.
    static QString date_line(const QDateTime &now);

    PageHost *parent_widget = nullptr;
    RealtimeIndexWidget *widget_market_index = nullptr;
    ShanghaiCompositeIndexTrendWidget *widget_shanghai_composite_index_trend = nullptr;
    MarketNewsWidget *widget_market_news = nullptr;
    QLabel *label_curr_date = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init_ui();
    void fit_board_column();
    void load_style();
    void calc_curr_date();
    void show_market_distribution();

    QScrollArea *board_view = nullptr; // the left column holding the board
};
