#include "market_index/modules/market_news_widget.h"

#include "components/browser.h"
#include "components/view_load.h"
#include "market_index/market_feed.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QNetworkReply>
#include <QVBoxLayout>

const QHash<QString, MarketNewsWidget::NewsSource> MarketNewsWidget::NEWS_SOURCES{
    {QStringLiteral("cx"), {QStringLiteral("财新数据"), QStringLiteral("summary"), QStringLiteral("url")}},
    {QStringLiteral("em"),
     {QStringLiteral("东方财富网"), QStringLiteral("新闻标题"), QStringLiteral("新闻链接")}},
};

const QString MarketNewsWidget::NEWS_ICON_PATH = QStringLiteral(":/assets/images/news.png");

const QString MarketNewsWidget::LIST_STYLE = QStringLiteral(
    "QListWidget { background-color: #000000; show-decoration-selected: 1; }"
    "QListWidget::item { border-bottom: 1px solid #404040; padding: 4px; height: 25px; color: white; }"
    "QListWidget::item:selected { background-color: #001C21; color: white; }"
    "QListWidget::item:hover { background-color: #001C21; }");

MarketNewsWidget::MarketNewsWidget(QWidget *parent)
    : BasicWidget(parent), new_source(QStringLiteral("财新数据"))
{
    init_ui();
    load_style();
}

void MarketNewsWidget::init_ui()
{
    lv_news = new QListWidget(this);
    connect(lv_news, &QListWidget::itemClicked, this, &MarketNewsWidget::on_lv_news_item_clicked);

    auto *title = new QLabel(QStringLiteral("财经新闻"));
    title->setStyleSheet(QStringLiteral("font-size: 16px;font-weight: bold; color:yellow;"));
    label_news_source = new QLabel(QStringLiteral("数据来源:") + new_source);
    label_news_source->setTextFormat(Qt::PlainText);
    label_news_source->setStyleSheet(QStringLiteral("color:gray;"));

    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(label_news_source);

    auto *layout = new QVBoxLayout;
    // No margin above or below: beside the log dock on a laptop screen the home page keeps the
    // index chart and the news in view without scrolling.
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addLayout(header);
    layout->addWidget(lv_news);
    setLayout(layout);
}

void MarketNewsWidget::load_style()
{
    setAutoFillBackground(false);
    lv_news->setStyleSheet(LIST_STYLE);
}

void MarketNewsWidget::refresh()
{
    generation_.next();
    request_query_stock_news_main_cx();
}

void MarketNewsWidget::request_query_stock_news_main_cx()
{
    send_news_request(services::fetch_news_main_cx, QStringLiteral("cx"),
                      QStringLiteral("查询财经新闻(财新):"), true);
}

void MarketNewsWidget::request_query_stock_news_em()
{
    send_news_request(services::fetch_news_em, QStringLiteral("em"), QStringLiteral("查询财经新闻(东财):"),
                      false);
}

void MarketNewsWidget::send_news_request(NewsCall call, const QString &source, const QString &progress_text,
                                         bool fall_back)
{
    const int stamp = generation_.current();
    // A list with at least one record is news; anything else leads to the other source.
    auto done = [this, stamp, source, fall_back](const QList<services::NewsItem> &news) {
        if (!generation_.is_current(stamp))
            return;
        if (!news.isEmpty())
            handle_stock_news(news, source);
        else if (fall_back)
            request_query_stock_news_em();
    };
    auto failed = [this, stamp, fall_back](const services::Failure &failure) {
        if (!generation_.is_current(stamp))
            return;
        if (fall_back) {
            request_query_stock_news_em();
            return;
        }
        // Neither source answered: the list says so in place (a click asks again); the news are a
        // panel of the home page, never a box over it.
        ViewLoad::Tell in_place;
        in_place.may_raise_box = false;
        ViewLoad::of(lv_news)->failed(failure, in_place);
    };
    QNetworkReply *reply = call(this, done, failed);
    market_feed::connect_progress(this, reply, generation_, stamp, progress_text);
    market_feed::replace_in_flight(in_flight_, reply);
    // "载入中…" over the list until the news (of either source) are in or have failed.
    ViewLoad *load = ViewLoad::of(lv_news);
    load->set_reload([this]() { refresh(); });
    load->follow(reply);
}

void MarketNewsWidget::handle_stock_news(const QList<services::NewsItem> &news_list, const QString &source)
{
    const NewsSource description = NEWS_SOURCES.value(source, NEWS_SOURCES.value(QStringLiteral("cx")));
    new_source = description.name;
    label_news_source->setText(QStringLiteral("数据来源:") + new_source);

    const QIcon icon(NEWS_ICON_PATH);
    lv_news->setUpdatesEnabled(false);
    lv_news->clear();
    int count = 0;
    for (const services::NewsItem &news : news_list) {
        if (count == MAX_NEWS_COUNT)
            break;
        ++count;
        auto *item = new QListWidgetItem(icon, news.text);
        // The link of a record ("" when it has none); an entry that is no record keeps no data.
        if (news.link)
            item->setData(Qt::UserRole, *news.link);
        lv_news->addItem(item);
    }
    lv_news->setUpdatesEnabled(true);
    ViewLoad::of(lv_news)->done();
}

void MarketNewsWidget::on_lv_news_item_clicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const QVariant data = item->data(Qt::UserRole);
    if (!data.isValid())
        return;
    const QString link = data.toString();
    // A click always leads somewhere: the page says so when no browser opens the news.
    if (link.isEmpty())
        emit status_bar_text_changed(QStringLiteral("这条新闻没有链接。"));
    else if (!open_in_browser(link))
        emit status_bar_text_changed(QStringLiteral("无法在浏览器中打开新闻链接：") + link);
}
