#include "fund_data/directory_list.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/basic_widget.h"
#include "components/fund_list_cells.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QNetworkReply>
#include <QScrollBar>
#include <QThread>
#include <QTreeWidget>

#include <memory>

namespace fund_data {

ListTexts ListTexts::about(const QString &subject)
{
    const QString query = QStringLiteral("查询") + subject;
    ListTexts texts;
    texts.request_failed = query + QStringLiteral("请求失败.");
    texts.failed = query + QStringLiteral("失败.");
    texts.parse_prefix = QStringLiteral("解析") + subject + QStringLiteral("数据异常:");
    texts.message_prefix = query + QStringLiteral("失败:");
    texts.empty = query + QStringLiteral("为空.");
    return texts;
}

net::ReplyCheck list_check(const ListTexts &texts, const QString &payload_key)
{
    net::ReplyCheck check;
    check.network_prefix = texts.request_failed;
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = texts.failed;
    check.parse_prefix = texts.parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = texts.message_prefix;
    check.missing_detail = QStringLiteral("未知错误");
    check.payload_key = payload_key;
    check.payload_prefix = texts.parse_prefix;
    check.payload_optional = true;
    return check;
}

void show_list_failure(QWidget *page, const ListTexts &texts, const QString &text)
{
    if (texts.abnormal_boxes)
        MsgBox::simple_message_box(page, QStringLiteral("异常"), text, MsgBoxType::Critical);
    else
        MsgBox::error_box(page, text);
}

void show_list_empty(QWidget *page, const ListTexts &texts)
{
    if (texts.empty.isEmpty())
        return;
    if (texts.abnormal_boxes)
        MsgBox::simple_message_box(page, QStringLiteral("异常"), texts.empty, MsgBoxType::Warning);
    else if (texts.empty_is_error)
        MsgBox::error_box(page, texts.empty);
    else
        MsgBox::warning_box(page, texts.empty);
}

void ProgressReporter::report(qint64 received, qint64 total)
{
    if (total > 0) {
        const int percent = int(received * 100 / total);
        if (percent != last_percent_) {
            last_percent_ = percent;
            emit page_->status_bar_progress_updated(label_, percent);
        }
    }
    if (received == total) {
        last_percent_ = -1;
        emit page_->status_bar_progress_finished();
    }
}

namespace {

bool is_empty_result(const nlohmann::ordered_json &payload)
{
    return payload.is_null() || (payload.is_object() && payload.empty());
}

// `data` of a result: a non-empty list (or object with `object`), else null.
const nlohmann::ordered_json *result_data(const nlohmann::ordered_json &result, bool object)
{
    const nlohmann::ordered_json *data = json_read::member(result, "data");
    if (!data || data->empty() || (object ? !data->is_object() : !data->is_array()))
        return nullptr;
    return data;
}

} // namespace

DirectoryList::DirectoryList(BasicWidget *page, QTreeWidget *table, Options options)
    : QObject(page), page_(page), table_(table), options_(std::move(options)), page_size_(options_.page_size),
      download_(page, options_.download_label)
{
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &DirectoryList::on_scroll);
}

DirectoryList::~DirectoryList()
{
    if (loader_thread_) {
        // A request still on its way goes with the thread's network manager.
        loader_thread_->quit();
        loader_thread_->wait();
        delete loader_;
    }
}

void DirectoryList::clear()
{
    feeder_.stop();
    // The rows leave the table in one step; deleting thousands of them would hold the window up,
    // so that waits until the window has nothing else to do.
    table_->selectionModel()->clear();
    feeder_.discard(table_->invisibleRootItem()->takeChildren());
}

void DirectoryList::feed(int count, RowFeeder::Make make, RowFeeder::Add add)
{
    feeder_.feed(count, std::move(make), std::move(add));
}

void DirectoryList::reload()
{
    // The position goes back first: the scroll bar's jump to 0 while the table empties (now or at
    // the view's next layout) asks for nothing until page 1 of this load has arrived.
    const PagingController::Request request = paging_.reload();
    mode_ = TableListMode::PageMode;
    if (!options_.reload_text.isEmpty())
        emit page_->status_bar_text_changed(options_.reload_text);
    clear();
    request_page(request);
}

void DirectoryList::on_scroll(int value)
{
    if (mode_ != TableListMode::PageMode)
        return;
    const auto request = paging_.next_page(value, table_->verticalScrollBar()->maximum());
    if (request)
        request_page(*request);
}

void DirectoryList::request_page(const PagingController::Request &request)
{
    if (on_page_request)
        on_page_request(request.page);
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("page"), QString::number(request.page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size_));
    const int generation = request.generation;
    QNetworkReply *reply = net::call(
        net::Endpoint::get(options_.path, query, list_check(options_.texts)), this,
        [this, generation](const net::ReplyResult &result) { handle_page(generation, result); },
        [this, generation](const net::ReplyResult &result) {
            if (!options_.reply_text.isEmpty() && paging_.generation() == generation)
                emit page_->status_bar_text_changed(options_.reply_text);
            if (paging_.page_failed(generation))
                show_list_failure(page_, options_.texts, result.error);
        });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { download_.report(received, total); });
}

void DirectoryList::handle_page(int generation, const net::ReplyResult &result)
{
    if (paging_.generation() != generation || !paging_.in_flight())
        return; // superseded by a newer load
    if (!options_.reply_text.isEmpty())
        emit page_->status_bar_text_changed(options_.reply_text);
    const nlohmann::ordered_json &payload = result.payload;
    if (is_empty_result(payload)) {
        paging_.page_failed(generation);
        if (options_.texts.missing_result_is_empty)
            show_list_empty(page_, options_.texts);
        return;
    }
    if (!payload.is_object()) {
        paging_.page_failed(generation);
        show_list_failure(page_, options_.texts,
                          options_.texts.parse_prefix + QStringLiteral("result 不是对象"));
        return;
    }
    const nlohmann::ordered_json *data = result_data(payload, options_.data_object);
    if (!data) {
        paging_.page_failed(generation);
        show_list_empty(page_, options_.texts);
        return;
    }
    auto whole = [&payload](const char *key) -> std::optional<int> {
        const nlohmann::ordered_json *value = json_read::member(payload, key);
        if (!value)
            return std::nullopt;
        const auto number = json_read::whole(*value);
        if (!number || *number < 0 || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(*number);
    };
    const std::optional<int> page = whole("page");
    const std::optional<int> size = whole("page_size");
    const std::optional<int> count = whole("page_count");
    if (!paging_.page_arrived(generation, page, count))
        return;
    if (size && *size > 0)
        page_size_ = *size;
    if (draw_page)
        draw_page(*data, (paging_.page() - 1) * page_size_);
}

void DirectoryList::load_filter(const QString &path, const QUrlQuery &query, const ListTexts &texts,
                                std::function<void(nlohmann::ordered_json data)> draw,
                                std::function<void()> on_reply)
{
    // A filter result supersedes every page request of the paged list.
    const int generation = paging_.reload().generation;
    mode_ = TableListMode::SearchMode;
    clear();
    // Back on the window's thread: shown only while no newer load has begun.
    auto arrived = [this, generation, draw, on_reply](std::shared_ptr<nlohmann::ordered_json> data) {
        if (paging_.generation() != generation)
            return;
        if (on_reply)
            on_reply();
        if (data && draw)
            draw(std::move(*data));
    };
    auto failed = [this, generation, texts, on_reply](const QString &error) {
        if (paging_.generation() != generation)
            return;
        if (on_reply)
            on_reply();
        show_list_failure(page_, texts, error);
    };
    const net::Endpoint endpoint = net::Endpoint::get(path, query, list_check(texts));
    const bool object = options_.data_object;
    QObject *context = loader();
    QMetaObject::invokeMethod(
        context,
        [this, context, endpoint, object, arrived, failed]() {
            // On the loader thread: the reply is checked and read here, and its data handed over.
            QNetworkReply *reply = net::call(
                endpoint, context,
                [this, object, arrived](const net::ReplyResult &result) {
                    std::shared_ptr<nlohmann::ordered_json> data;
                    if (const nlohmann::ordered_json *found = result_data(result.payload, object))
                        data = std::make_shared<nlohmann::ordered_json>(*found);
                    QMetaObject::invokeMethod(
                        this, [arrived, data]() { arrived(data); }, Qt::QueuedConnection);
                },
                [this, failed](const net::ReplyResult &result) {
                    QMetaObject::invokeMethod(
                        this, [failed, error = result.error]() { failed(error); }, Qt::QueuedConnection);
                });
            connect(reply, &QNetworkReply::downloadProgress, this,
                    [this](qint64 received, qint64 total) { download_.report(received, total); });
        },
        Qt::QueuedConnection);
}

QObject *DirectoryList::loader()
{
    if (!loader_thread_) {
        loader_thread_ = new QThread(this);
        loader_thread_->setObjectName(QStringLiteral("directory_list_loader"));
        loader_ = new QObject();
        loader_->moveToThread(loader_thread_);
        loader_thread_->start();
    }
    return loader_;
}

nlohmann::ordered_json merge_by_fund_code(nlohmann::ordered_json rows)
{
    nlohmann::ordered_json merged = nlohmann::ordered_json::array();
    if (!rows.is_array())
        return merged;
    QHash<QString, std::size_t> place;
    for (nlohmann::ordered_json &row : rows) {
        if (!row.is_object())
            continue;
        const std::optional<QString> code = json_read::text(row, "fund_code");
        if (!code) {
            merged.push_back(std::move(row));
            continue;
        }
        const auto it = place.constFind(*code);
        if (it != place.constEnd()) {
            merged[*it] = std::move(row);
        } else {
            place.insert(*code, merged.size());
            merged.push_back(std::move(row));
        }
    }
    return merged;
}

nlohmann::ordered_json coded_rows(nlohmann::ordered_json rows, int *left_out)
{
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    *left_out = 0;
    if (!rows.is_array())
        return kept;
    for (nlohmann::ordered_json &row : rows) {
        if (fund_list::fund_code(row))
            kept.push_back(std::move(row));
        else
            ++*left_out;
    }
    return kept;
}

QString value_text(const nlohmann::ordered_json &row, const char *key, const QString &absent)
{
    const nlohmann::ordered_json *value = json_read::member(row, key);
    if (!value)
        return absent;
    if (!fund_list::is_cell_value(*value))
        return fund_list::dashes();
    return json_text(*value);
}

QString fixed_text(const nlohmann::ordered_json &row, const char *key, int decimals, const QString &absent)
{
    const nlohmann::ordered_json *value = json_read::member(row, key);
    const std::optional<double> number = value ? json_read::number(*value) : std::nullopt;
    return number ? QString::number(*number, 'f', decimals) : absent;
}

QVariantMap record_map(const nlohmann::ordered_json &record)
{
    QVariantMap map;
    if (!record.is_object())
        return map;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const nlohmann::ordered_json &value = *it;
        if (value.is_string())
            map.insert(key, QString::fromStdString(value.get<std::string>()));
        else if (value.is_number_integer())
            map.insert(key, QVariant::fromValue(value.get<long long>()));
        else if (value.is_number())
            map.insert(key, value.get<double>());
        else if (value.is_boolean())
            map.insert(key, value.get<bool>());
        else if (value.is_null())
            map.insert(key, QVariant());
        else
            map.insert(key, json_text(value));
    }
    return map;
}

void append_rows(QTreeWidget *table, const QList<QTreeWidgetItem *> &rows)
{
    table->setUpdatesEnabled(false);
    table->addTopLevelItems(rows);
    table->setUpdatesEnabled(true);
}

QStringList followed_fund_codes()
{
    QStringList codes;
    for (const QVariantMap &fund : OptionConfig::query_my_fund_list(TokenManager::instance().user_id()))
        codes.append(fund.value(QStringLiteral("fund_code")).toString());
    return codes;
}

} // namespace fund_data
