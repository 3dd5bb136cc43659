#include "services/fund_history.h"

#include "common/iso_day.h"
#include "common/json_read.h"
#include "common/json_text.h"
#include "options/option_config.h"
#include "services/readers/fund_history_readers.h"
#include "services/service_request.h"
#include "services/stored_histories.h"

#include <QDate>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace services {

using detail::json;

namespace {

const QString index_failure = QStringLiteral("查询沪深300指数失败。");

QDate parse_day(const QString &text)
{
    return parse_iso_day(text);
}

// A "yyyy-MM-dd" text of ten characters naming a real day.
bool is_day_text(const QString &text)
{
    return text.size() == 10 && parse_day(text).isValid();
}

HistoryFigure figure(const json &row, const char *key)
{
    HistoryFigure figure;
    const json *value = json_read::member(row, key);
    if (!value)
        return figure;
    figure.kind = value->is_number()   ? HistoryFigure::Kind::Number
                  : value->is_string() ? HistoryFigure::Kind::Text
                                       : HistoryFigure::Kind::Other;
    figure.text = json_text(*value);
    figure.number = json_read::number(*value);
    return figure;
}

// The checks of a net-value history request, sent with the Content-Type
// "application/json;charset=UTF-8" or without any.
net::Endpoint history_endpoint(const QString &path, const QUrlQuery &query, const HistoryTexts &texts,
                               bool with_content_type = true)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = texts.request_failed;
    check.network_detail = texts.request_detail;
    check.status_text = texts.status;
    check.parse_prefix = texts.parse;
    check.envelope_prefix = texts.envelope;
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_prefix = texts.rows;
    net::Endpoint endpoint = net::Endpoint::get(path, query, check);
    if (!with_content_type)
        endpoint.content_type.clear();
    return endpoint;
}

// The stored daily growth: the number, or NULL when there is none (absent, empty, "--").
QVariant growth_value(const HistoryFigure &growth)
{
    return growth.number ? QVariant(*growth.number) : QVariant();
}

// A stored status text: as sent, or NULL when there is none.
QVariant status_value(const HistoryFigure &status)
{
    return status.present() ? QVariant(status.text) : QVariant();
}

// An optional figure of a row: a daily growth that is no number ("", "--", "n/a", an object) counts
// as absent, shown "--", as does a status that is neither text nor number.
HistoryFigure optional_figure(const json &row, const char *key, bool number)
{
    HistoryFigure value = figure(row, key);
    const bool usable = number ? value.number.has_value() : value.kind != HistoryFigure::Kind::Other;
    if (value.present() && !usable)
        value = HistoryFigure();
    return value;
}

// Writes the readable days in one batch; the others are left out and counted. True when days were
// written.
bool store_history(HistoryKind kind, const QString &fund_code, StoredHistory &stored)
{
    if (stored.days.isEmpty())
        return false;
    OptionConfig::DataList batch;
    stored.left_out = readers::history_batch(kind, fund_code, stored.days, batch);
    if (batch.isEmpty())
        return false;
    bool written = false;
    switch (kind) {
    case HistoryKind::OpenUnit:
        written = OptionConfig::batch_insert_open_fund_history_net_value(batch);
        break;
    case HistoryKind::OpenCumulative:
        written = OptionConfig::batch_insert_open_fund_history_cumulative_net_value(batch);
        break;
    case HistoryKind::Exchange:
        written = OptionConfig::batch_insert_exchange_fund_history_net_value(batch);
        break;
    }
    stored.write_failed = !written;
    return written;
}

// Runs one piece of a download's work (reading its body, storing its days) on a thread of its own,
// a child of the download's context: `then` runs on the context's thread once the thread has
// ended. Going (with its context, or after `then`), it waits for the thread, so no thread outlives
// its owner and nothing reaches a context that is gone.
class WorkThread final : public QObject
{
public:
    WorkThread(QObject *context, std::function<void()> work, std::function<void()> then,
               const QString &name = QStringLiteral("history_store"))
        : QObject(context), thread_(QThread::create(std::move(work)))
    {
        setObjectName(name);
        thread_->setObjectName(name);
        // Queued: `finished` is emitted on the store thread; the connection goes with this object.
        connect(
            thread_, &QThread::finished, this,
            [this, then = std::move(then)]() {
                thread_->wait();
                then();
                deleteLater();
            },
            Qt::QueuedConnection);
        thread_->start();
    }

    ~WorkThread() override
    {
        thread_->wait();
        delete thread_;
    }

private:
    QThread *thread_;
};

// The Failure of a failed history reply; a reply with an HTTP error status reads `error_status`
// where the texts give one.
Failure history_failure(const net::ReplyResult &result, const HistoryTexts &texts)
{
    Failure failure = detail::failure_of(result);
    if (failure.stage == Stage::Network && result.http_status >= 400 && !texts.error_status.isEmpty())
        failure.text = texts.error_status;
    return failure;
}

// The days of a history reply, and how many of its rows were no objects (left out).
using DaysHandler = std::function<void(const QList<HistoryDay> &days, int not_objects)>;

// A history read away from the window's thread: the reply as it arrived, then what its body gave.
struct HistoryRead
{
    net::ReplyResult result;
    std::optional<QList<HistoryDay>> days;
    int not_objects = 0;
};

QNetworkReply *fetch_history(const net::Endpoint &endpoint, const HistoryTexts &texts, QObject *context,
                             DaysHandler done, FailureHandler failed)
{
    auto on_failure = [texts, failed](const net::ReplyResult &result) {
        if (failed)
            failed(history_failure(result, texts));
    };
    // A whole history is thousands of days: its body is parsed, checked and read on a thread of its
    // own, which the context waits for when it goes first (and then hears nothing of it), so the
    // window does not freeze while a long history comes in.
    const net::ReplyCheck check = endpoint.check;
    return net::call_body_elsewhere(
        endpoint, context,
        [context, check, texts, done, failed, on_failure](const net::ReplyResult &arrived) {
            auto read = std::make_shared<HistoryRead>();
            read->result = arrived;
            new WorkThread(
                context,
                [read, check]() {
                    read->result = net::check_reply_body(std::move(read->result), check);
                    if (read->result.ok)
                        read->days = readers::history_days(read->result.payload, &read->not_objects);
                    // The parsed tree is freed here too.
                    read->result.body = nullptr;
                    read->result.payload = nullptr;
                },
                [read, texts, done, failed, on_failure]() {
                    if (!read->result.ok) {
                        on_failure(read->result);
                    } else if (read->days) {
                        if (done)
                            done(*read->days, read->not_objects);
                    } else if (failed) {
                        Failure failure = Failure::records(texts.rows, QStringLiteral("数据不是行的列表"));
                        failure.http_status = read->result.http_status;
                        failed(failure);
                    }
                },
                QStringLiteral("history_read"));
        },
        on_failure);
}

} // namespace

QString left_out_days_text(int count)
{
    return QStringLiteral("净值历史中有 %1 天的日期或净值无法读取, 已略过, 其余已保存.").arg(count);
}

std::optional<double> text_number(const QString &text)
{
    return json_read::number(json(text.toStdString()));
}

bool HistoryFigure::is_day() const
{
    return kind == Kind::Text && is_day_text(text);
}

HistoryTexts HistoryTexts::net_value()
{
    HistoryTexts texts;
    texts.request_failed = QStringLiteral("查询基金净值请求失败.");
    texts.status = QStringLiteral("查询基金净值失败.");
    texts.parse = QStringLiteral("解析基金净值数据异常:");
    texts.envelope = QStringLiteral("查询基金净值失败:");
    texts.rows = QStringLiteral("解析基金净值数据异常:");
    return texts;
}

QNetworkReply *download_fund_history(HistoryKind kind, const QString &fund_code, QObject *context,
                                     Handler<StoredHistory> done, FailureHandler failed,
                                     const HistoryTexts &texts, const QString &start_date,
                                     const QString &end_date, std::optional<ContentType> content_type,
                                     Handler<QList<HistoryDay>> arrived)
{
    QUrlQuery query;
    QString path;
    if (kind == HistoryKind::Exchange) {
        path = QStringLiteral("/fund/exchange_fund_history_net_value");
        query = net::make_query({{QStringLiteral("fund_code"), fund_code},
                                 {QStringLiteral("start_date"), start_date},
                                 {QStringLiteral("end_date"), end_date}});
    } else {
        path = QStringLiteral("/fund/open_fund_history_net_value");
        query = net::make_query(
            {{QStringLiteral("fund_code"), fund_code},
             {QStringLiteral("indicator"), kind == HistoryKind::OpenUnit ? QStringLiteral("单位净值走势")
                                                                         : QStringLiteral("累计净值走势")}});
    }
    // Handing the rows over and storing them run in an event of their own, after the reply and its
    // parsed body are released; the store runs on its own thread meanwhile.
    return fetch_history(
        history_endpoint(path, query, texts,
                         content_type.value_or(kind == HistoryKind::OpenCumulative
                                                   ? ContentType::None
                                                   : ContentType::Json) == ContentType::Json),
        texts, context,
        [kind, fund_code, done, arrived, context](const QList<HistoryDay> &days, int not_objects) {
            // The requester hears first; then every page that reads this history from the store.
            auto finish = [kind, fund_code, done](const StoredHistory &stored, bool wrote) {
                if (stored.left_out > 0)
                    qWarning().noquote() << left_out_days_text(stored.left_out);
                if (done)
                    done(stored);
                if (wrote)
                    StoredHistories::tell(kind, fund_code);
            };
            if (!context) {
                StoredHistory stored;
                stored.days = days;
                const bool wrote = store_history(kind, fund_code, stored);
                stored.left_out += not_objects;
                if (arrived)
                    arrived(days);
                finish(stored, wrote);
                return;
            }
            QMetaObject::invokeMethod(
                context,
                [kind, fund_code, days, not_objects, arrived, finish, context]() {
                    auto stored = std::make_shared<StoredHistory>();
                    stored->days = days;
                    auto wrote = std::make_shared<bool>(false);
                    new WorkThread(
                        context,
                        [kind, fund_code, stored, wrote, not_objects]() {
                            *wrote = store_history(kind, fund_code, *stored);
                            stored->left_out += not_objects;
                        },
                        [stored, wrote, finish]() { finish(*stored, *wrote); });
                    if (arrived)
                        arrived(days);
                },
                Qt::QueuedConnection);
        },
        std::move(failed));
}

QNetworkReply *fetch_unit_net_value_history(const QString &fund_code, QObject *context,
                                            Handler<QList<HistoryDay>> done, FailureHandler failed,
                                            const HistoryTexts &texts, int timeout_ms,
                                            ContentType content_type)
{
    net::Endpoint endpoint =
        history_endpoint(QStringLiteral("/fund/open_fund_history_net_value"),
                         net::make_query({{QStringLiteral("fund_code"), fund_code},
                                          {QStringLiteral("indicator"), QStringLiteral("单位净值走势")}}),
                         texts, content_type == ContentType::Json);
    endpoint.timeout_ms = timeout_ms;
    return fetch_history(
        endpoint, texts, context,
        [done](const QList<HistoryDay> &days, int) {
            if (done)
                done(days);
        },
        std::move(failed));
}

QNetworkReply *download_money_fund_earnings(const QString &fund_code, QObject *context, Handler<bool> done,
                                            FailureHandler failed)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = QStringLiteral("查询基金万份收益请求失败.");
    check.network_detail = false;
    check.status_text = QStringLiteral("查询基金万份收益失败.");
    check.parse_prefix = QStringLiteral("解析基金万份收益数据异常:");
    check.envelope_prefix = QStringLiteral("查询基金万份收益失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_prefix = QStringLiteral("解析基金万份收益数据异常:");
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/money_fund_history_earnings"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), check);
    return net::call(
        endpoint, context,
        [context, fund_code, done, failed](const net::ReplyResult &result) {
            std::optional<QList<MoneyFundEarningsDay>> days = readers::money_fund_earnings(result.payload);
            if (!days) {
                if (failed) {
                    Failure failure = Failure::records(QStringLiteral("解析基金万份收益数据异常:"),
                                                       QStringLiteral("数据不是行的列表"));
                    failure.stage = Stage::Payload;
                    failed(failure);
                }
                return;
            }
            // Storing runs in an event of its own, after the reply and its parsed body are released,
            // so neither step holds the window up for long.
            QMetaObject::invokeMethod(
                context,
                [fund_code, days = std::move(*days), done]() {
                    bool written = true;
                    if (!days.isEmpty()) {
                        OptionConfig::DataList rows;
                        rows.reserve(days.size());
                        for (const MoneyFundEarningsDay &day : days)
                            rows.append({fund_code, day.date, day.earnings_per_ten_thousand_units,
                                         day.seven_day_annualized_yield, day.purchase_state,
                                         day.redemption_state});
                        written = OptionConfig::batch_insert_money_fund_history_earnings(rows);
                    }
                    if (done)
                        done(written);
                },
                Qt::QueuedConnection);
        },
        [failed](const net::ReplyResult &result) {
            if (!failed)
                return;
            Failure failure = detail::failure_of(result);
            // Valid JSON that is not an envelope object has no payload to read.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                failure.stage = Stage::Payload;
            failed(failure);
        });
}

QNetworkReply *fetch_index_daily(const QString &symbol, QObject *context, Handler<QList<IndexDay>> done,
                                 FailureHandler failed)
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.network_prefix = index_failure;
    check.network_detail = false;
    check.status_text = index_failure;
    check.parse_prefix = QStringLiteral("查询沪深300指数失败:");
    check.envelope_prefix = QStringLiteral("查询沪深300指数失败:");
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_prefix = QStringLiteral("查询沪深300指数失败:");
    check.payload_optional = true;
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/index/stock_zh_index_daily"),
                           net::make_query({{QStringLiteral("symbol"), symbol}}), check);
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::index_days(result.payload, error);
    };
    return detail::fetch<QList<IndexDay>>(endpoint, context, std::move(read), std::move(done),
                                          std::move(failed));
}

namespace readers {

std::optional<QList<HistoryDay>> history_days(const json &data, int *not_objects)
{
    if (not_objects)
        *not_objects = 0;
    if (!data.is_array())
        return std::nullopt;
    QList<HistoryDay> days;
    days.reserve(qsizetype(data.size()));
    for (const json &row : data) {
        // A row that is no object has no day to show or store: it is left out.
        if (!row.is_object()) {
            if (not_objects)
                ++*not_objects;
            continue;
        }
        days.append({figure(row, "净值日期"), figure(row, "单位净值"), figure(row, "累计净值"),
                     optional_figure(row, "日增长率", true), optional_figure(row, "申购状态", false),
                     optional_figure(row, "赎回状态", false)});
    }
    return days;
}

int history_batch(HistoryKind kind, const QString &fund_code, const QList<HistoryDay> &days,
                  QList<QVariantList> &batch)
{
    batch.clear();
    batch.reserve(days.size());
    int left_out = 0;
    for (const HistoryDay &day : days) {
        // Only the day and the net value(s) a row stores make it usable; its daily growth and its
        // statuses are optional and stored as NULL when there are none.
        bool usable = day.date.kind == HistoryFigure::Kind::Text && is_day_text(day.date.text);
        if (usable && kind == HistoryKind::Exchange) {
            usable = day.unit.number && day.cumulative.number;
            if (usable)
                batch.append({fund_code, day.date.text, *day.unit.number, *day.cumulative.number,
                              growth_value(day.daily_growth), status_value(day.purchase_state),
                              status_value(day.redemption_state)});
        } else if (usable && kind == HistoryKind::OpenUnit) {
            usable = bool(day.unit.number);
            if (usable)
                batch.append({fund_code, day.date.text, *day.unit.number, growth_value(day.daily_growth)});
        } else if (usable) {
            usable = bool(day.cumulative.number);
            if (usable)
                batch.append({fund_code, day.date.text, *day.cumulative.number, 0.0});
        }
        if (!usable)
            ++left_out;
    }
    return left_out;
}

std::optional<QList<MoneyFundEarningsDay>> money_fund_earnings(const json &data)
{
    if (!data.is_array())
        return std::nullopt;
    // A value of the wrong kind (an object or a list) has nothing to store: the day keeps it empty,
    // as it does a value the row lacks.
    auto text = [](const json &row, const char *key) {
        const json *value = json_read::member(row, key);
        return value && !value->is_structured() ? json_text(*value) : QString();
    };
    QList<MoneyFundEarningsDay> days;
    days.reserve(qsizetype(data.size()));
    for (const json &row : data) {
        // A row that is no object, like one without a valid date, has no day to store.
        if (!row.is_object())
            continue;
        const QString date = json_read::text(row, "净值日期").value_or(QString());
        if (!parse_day(date).isValid())
            continue;
        days.append({date, text(row, "每万份收益"), text(row, "7日年化收益率"), text(row, "申购状态"),
                     text(row, "赎回状态")});
    }
    return days;
}

std::optional<QList<IndexDay>> index_days(const json &data, QString &error)
{
    if (!data.is_array()) {
        error = QStringLiteral("查询沪深300指数失败:data 不是列表");
        return std::nullopt;
    }
    QList<IndexDay> days;
    days.reserve(qsizetype(data.size()));
    for (const json &row : data) {
        // A row that is no object has no day; the others are kept.
        if (!row.is_object())
            continue;
        days.append({json_read::text(row, "date").value_or(QString()), json_read::number(row, "close")});
    }
    return days;
}

} // namespace readers

} // namespace services
