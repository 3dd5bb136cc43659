#include "market_index/market_feed.h"

#include "common/json_read.h"
#include "components/basic_widget.h"
#include "components/index_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <algorithm>
#include <cmath>

namespace market_feed {

net::ReplyCheck frame_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.payload_optional = true;
    return check;
}

net::ReplyCheck fund_flow_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString(), false);
    check.payload_optional = true;
    return check;
}

bool empty_payload(const json &payload)
{
    if (payload.is_null())
        return true;
    if (payload.is_boolean())
        return !payload.get<bool>();
    if (payload.is_number())
        return payload.get<double>() == 0.0;
    if (payload.is_string() || payload.is_array() || payload.is_object())
        return payload.empty() || (payload.is_string() && payload.get_ref<const std::string &>().empty());
    return false;
}

QString frame_failure_text(const net::ReplyResult &result, const QString &error_msg)
{
    if (error_msg.isEmpty())
        return QString();
    switch (result.failed_at) {
    case net::Stage::Network:
    case net::Stage::Status:
        return error_msg + QStringLiteral("失败。");
    case net::Stage::Body:
        return QString();
    case net::Stage::Envelope:
        return error_msg + QStringLiteral("异常。");
    case net::Stage::Payload:
        return error_msg + QStringLiteral("为空。");
    case net::Stage::None:
        return result.ok && empty_payload(result.payload) ? error_msg + QStringLiteral("为空。") : QString();
    }
    return QString();
}

QString fund_flow_failure_text(const net::ReplyResult &result, const QString &kind)
{
    switch (result.failed_at) {
    case net::Stage::Network:
    case net::Stage::Status:
        return QStringLiteral("请求%1资金流数据失败: ").arg(kind) + result.detail;
    case net::Stage::Body:
        return QStringLiteral("解析%1资金流数据异常:(").arg(kind) + result.detail + QStringLiteral(")");
    case net::Stage::Envelope:
    case net::Stage::Payload:
        return QStringLiteral("%1资金流接口返回错误: ").arg(kind) + result.detail;
    case net::Stage::None:
        break;
    }
    return QString();
}

void update_progress(BasicWidget *page, qint64 received, qint64 total, const QString &text)
{
    if (total > 0)
        emit page->status_bar_progress_updated(text, int(double(received) * 100.0 / double(total)));
    if (received == total)
        emit page->status_bar_progress_finished();
}

void retire_earlier_requests(BasicWidget *page, int stamp, const QNetworkReply *keep)
{
    static constexpr char property[] = "tamrel_feed_generation";
    const QVariant last = page->property(property);
    if (last.isValid() && last.toInt() == stamp)
        return;
    page->setProperty(property, stamp);
    if (last.isValid())
        net::abort_calls(page, keep);
}

void connect_progress(BasicWidget *page, QNetworkReply *reply, const RequestGeneration &generation, int stamp,
                      const QString &text)
{
    if (!reply)
        return;
    retire_earlier_requests(page, stamp, reply);
    const RequestGeneration *current = &generation;
    QObject::connect(reply, &QNetworkReply::downloadProgress, page,
                     [page, reply, current, stamp, text](qint64 received, qint64 total) {
                         if (reply->error() != QNetworkReply::NoError || !current->is_current(stamp))
                             return;
                         update_progress(page, received, total, text);
                     });
}

void replace_in_flight(QPointer<QNetworkReply> &slot, QNetworkReply *reply)
{
    QPointer<QNetworkReply> previous = slot;
    slot = reply;
    if (previous && previous != reply && previous->isRunning())
        previous->abort();
}

void send_frame_request(BasicWidget *page, const RequestGeneration &generation, QPointer<QNetworkReply> &slot,
                        const QString &endpoint, const QString &progress_text, const QString &error_msg,
                        Fill fill)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto handle = [page, current, stamp, error_msg, fill](const net::ReplyResult &result) {
        if (!current->is_current(stamp))
            return;
        if (!result.ok || empty_payload(result.payload)) {
            const QString text = frame_failure_text(result, error_msg);
            if (!text.isEmpty())
                emit page->status_bar_text_changed(text);
            return;
        }
        fill(result.payload);
    };
    QNetworkReply *reply = net::call(net::Endpoint::get(endpoint, {}, frame_check()), page, handle, handle);
    connect_progress(page, reply, generation, stamp, progress_text);
    replace_in_flight(slot, reply);
}

void send_fund_flow_request(BasicWidget *page, const RequestGeneration &generation,
                            QPointer<QNetworkReply> &slot, const QString &endpoint, const QString &kind,
                            Fill fill)
{
    const int stamp = generation.current();
    const RequestGeneration *current = &generation;
    auto handle = [page, current, stamp, kind, fill](const net::ReplyResult &result) {
        if (!current->is_current(stamp))
            return;
        if (!result.ok) {
            emit page->status_bar_text_changed(fund_flow_failure_text(result, kind));
            return;
        }
        fill(result.payload.is_null() ? json::array() : result.payload);
    };
    net::Endpoint ep = net::Endpoint::get(
        endpoint, net::make_query({{QStringLiteral("symbol"), QStringLiteral("即时")}}), fund_flow_check());
    ep.content_type.clear();
    QNetworkReply *reply = net::call(ep, page, handle, handle);
    retire_earlier_requests(page, stamp, reply);
    replace_in_flight(slot, reply);
}

namespace {

std::optional<double> number_text(QString text)
{
    const std::optional<double> value = json_read::number(json(text.toStdString()));
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace

std::optional<double> figure(const json &row, const char *key, bool dash_is_zero)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end())
        return 0.0;
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
        if (dash_is_zero && text == QLatin1String("-"))
            return 0.0;
        return number_text(text);
    }
    const std::optional<double> value = json_read::number(*it);
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

std::optional<double> percent_figure(const json &row, const char *key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end())
        return 0.0;
    if (!it->is_string())
        return figure(row, key);
    QString text = QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
    while (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    return number_text(text);
}

QString name_of(const json &row, const char *key)
{
    return json_read::text(row, key).value_or(QString());
}

QList<BoardRow> board_rows(const json &payload, BoardFeed feed)
{
    QList<BoardRow> rows;
    if (!payload.is_array())
        return rows;
    rows.reserve(int(payload.size()));
    for (const json &item : payload) {
        if (!item.is_object())
            continue;
        BoardRow row;
        switch (feed) {
        case BoardFeed::IndustrySummary:
        case BoardFeed::IndustryName: {
            row.name = name_of(item, feed == BoardFeed::IndustrySummary ? "板块" : "板块名称");
            const auto value = figure(item, "涨跌幅");
            if (!value)
                continue;
            row.value = row.sort_key = *value;
            break;
        }
        case BoardFeed::IndustryCapital: {
            row.name = name_of(item, "行业");
            const auto inflow = figure(item, "流入资金");
            const auto net = figure(item, "净额");
            const auto percent = figure(item, "行业-涨跌幅");
            if (!inflow || !net || !percent)
                continue;
            row.value = *inflow;
            row.change = *net;
            row.percent = *percent;
            row.sort_key = *net;
            break;
        }
        case BoardFeed::Concept: {
            row.name = name_of(item, "行业");
            const auto value = figure(item, "行业-涨跌幅");
            if (!value)
                continue;
            row.value = row.sort_key = *value;
            break;
        }
        }
        rows.append(row);
    }
    return rows;
}

QList<BoardRow> sorted_descending(QList<BoardRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BoardRow &a, const BoardRow &b) { return a.sort_key > b.sort_key; });
    return rows;
}

QList<BoardRow> sorted_ascending(QList<BoardRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BoardRow &a, const BoardRow &b) { return a.sort_key < b.sort_key; });
    return rows;
}

void fill_card(IndexCardWidget *card, const BoardRow &row)
{
    card->set_data(row.name, row.value, row.change, row.percent);
}

void reset_card(IndexCardWidget *card)
{
    // A card still in its placeholder state is left alone (no style sheet to re-polish).
    if (card->lb_value->text() == QLatin1String("--") && card->lb_name->text() == card->name &&
        card->styleSheet().isEmpty())
        return;
    card->lb_name->setText(card->name);
    card->lb_value->setText(QStringLiteral("--"));
    card->lb_value->setStyleSheet(QString());
    card->lb_increase_value->setText(QStringLiteral("--"));
    card->lb_increase_value->setStyleSheet(QString());
    card->lb_increase_percent->setText(QStringLiteral("--"));
    card->lb_increase_percent->setStyleSheet(QString());
    card->setStyleSheet(QString());
    card->setAutoFillBackground(false);
}

QGridLayout *build_card_grid(QList<IndexCardWidget *> &cards, const QString &prefix, int count, int columns,
                             bool value_rate)
{
    auto *grid = new QGridLayout;
    cards.clear();
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto *card = new IndexCardWidget(prefix + QString::number(i + 1), 0, value_rate);
        cards.append(card);
        grid->addWidget(card, i / columns, i % columns);
    }
    return grid;
}

void fill_board_halves(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &top,
                       const QList<BoardRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int half = int(cards.size()) / 2;
    const QList<BoardRow> lowest = sorted_ascending(rows);
    for (int k = 0; k < half; ++k) {
        if (k < top.size())
            fill_card(cards.at(k), top.at(k));
        else
            reset_card(cards.at(k));
        if (k < lowest.size())
            fill_card(cards.at(k + half), lowest.at(k));
        else
            reset_card(cards.at(k + half));
    }
}

void fill_board_head(const QList<IndexCardWidget *> &cards, const QList<BoardRow> &rows)
{
    if (rows.isEmpty())
        return;
    for (int i = 0; i < cards.size(); ++i) {
        if (i < rows.size())
            fill_card(cards.at(i), rows.at(i));
        else
            reset_card(cards.at(i));
    }
}

} // namespace market_feed
