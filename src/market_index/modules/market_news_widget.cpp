#include "market_index/modules/market_news_widget.h"

#include "common/json_read.h"
#include "components/browser.h"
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
    send_news_request(QStringLiteral("/index/stock_news_main_cx"), QStringLiteral("cx"),
                      QStringLiteral("查询财经新闻(财新):"), true);
}

void MarketNewsWidget::request_query_stock_news_em()
{
    send_news_request(QStringLiteral("/index/stock_news_em"), QStringLiteral("em"),
                      QStringLiteral("查询财经新闻(东财):"), false);
}

void MarketNewsWidget::send_news_request(const QString &endpoint, const QString &source,
                                         const QString &progress_text, bool fall_back)
{
    const int stamp = generation_.current();
    auto handle = [this, stamp, source, fall_back](const net::ReplyResult &result) {
        if (!generation_.is_current(stamp))
            return;
        // A list with at least one record is news; anything else leads to the other source.
        if (result.ok && result.payload.is_array() && !result.payload.empty()) {
            handle_stock_news(result.payload, source);
            return;
        }
        if (fall_back)
            request_query_stock_news_em();
    };
    QNetworkReply *reply =
        net::call(net::Endpoint::get(endpoint, {}, market_feed::frame_check()), this, handle, handle);
    market_feed::connect_progress(this, reply, generation_, stamp, progress_text);
    market_feed::replace_in_flight(in_flight_, reply);
}

void MarketNewsWidget::handle_stock_news(const json &news_list, const QString &source)
{
    const NewsSource description = NEWS_SOURCES.value(source, NEWS_SOURCES.value(QStringLiteral("cx")));
    new_source = description.name;
    label_news_source->setText(QStringLiteral("数据来源:") + new_source);

    const QIcon icon(NEWS_ICON_PATH);
    const std::string text_key = description.text_key.toStdString();
    lv_news->setUpdatesEnabled(false);
    lv_news->clear();
    int count = 0;
    for (const json &record : news_list) {
        if (count == MAX_NEWS_COUNT)
            break;
        ++count;
        auto *item = new QListWidgetItem(icon, json_read::text(record, text_key.c_str()).value_or(QString()));
        item->setData(Qt::UserRole, QString::fromStdString(record.dump()));
        lv_news->addItem(item);
    }
    lv_news->setUpdatesEnabled(true);
}

void MarketNewsWidget::on_lv_news_item_clicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const json record = json::parse(item->data(Qt::UserRole).toString().toStdString(), nullptr, false);
    if (!record.is_object())
        return;
    // A link is a text; anything else is no link.
    auto link_of = [&record](const char *key) { return json_read::text(record, key).value_or(QString()); };
    QString link = link_of("url");
    if (link.isEmpty())
        link = link_of("新闻链接");
    // A click always leads somewhere: the page says so when no browser opens the news.
    if (link.isEmpty())
        emit status_bar_text_changed(QStringLiteral("这条新闻没有链接。"));
    else if (!open_in_browser(link))
        emit status_bar_text_changed(QStringLiteral("无法在浏览器中打开新闻链接: ") + link);
}
