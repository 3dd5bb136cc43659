#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "services/market.h"

#include <QHash>
#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QNetworkReply;

// The finance news of the market overview page: at most MAX_NEWS_COUNT items of the primary source
// ("财新数据"), or of the secondary one ("东方财富网") when the primary gives none. A click opens the
// article in the browser (http/https links only). Failures are silent.
class MarketNewsWidget : public BasicWidget
{
    Q_OBJECT

public:
    struct NewsSource
    {
        QString name;
        QString text_key;
        QString url_key;
    };

    static const QHash<QString, NewsSource> NEWS_SOURCES;
    static constexpr int MAX_NEWS_COUNT = 20;
    static const QString NEWS_ICON_PATH;
    static const QString LIST_STYLE;

    explicit MarketNewsWidget(QWidget *parent = nullptr);

    // Asks the primary source; a refresh supersedes the one before it (its replies, the fallback
    // included, are dropped).
    void refresh();

    QString new_source;
    QListWidget *lv_news = nullptr;
    QLabel *label_news_source = nullptr;

private:
    using NewsCall = QNetworkReply *(*)(QObject *, services::Handler<QList<services::NewsItem>>,
                                        services::FailureHandler);

    void init_ui();
    void load_style();
    void request_query_stock_news_main_cx();
    void request_query_stock_news_em();
    // Sends one source's request; with `fall_back`, a reply that gives no news asks the other
    // source.
    void send_news_request(NewsCall call, const QString &source, const QString &progress_text,
                           bool fall_back);
    void handle_stock_news(const QList<services::NewsItem> &news_list, const QString &source);
    void on_lv_news_item_clicked(QListWidgetItem *item);

    QPointer<QNetworkReply> in_flight_;
    RequestGeneration generation_;
};
