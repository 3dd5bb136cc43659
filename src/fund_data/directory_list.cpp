#include "fund_data/directory_list.h"

#include "components/basic_widget.h"
#include "components/fund_list_cells.h"
#include "components/list_failure.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "services/failure.h"

#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace fund_data {

ListTexts ListTexts::about(const QString &subject)
{
    ListTexts texts;
    texts.empty = QStringLiteral("查询") + subject + QStringLiteral("为空.");
    texts.malformed = QStringLiteral("解析") + subject + QStringLiteral("数据异常:");
    return texts;
}

namespace {

// The loader of a directory list: its boxes, its status texts, and the margin of 20 scroll-bar units
// before the end that asks for the next page.
PageLoader::Options loader_options(const DirectoryList::Options &options)
{
    PageLoader::Options loader;
    loader.near_end_margin = 20;
    loader.boxes = options.texts;
    loader.reload_text = options.reload_text;
    loader.reply_text = options.reply_text;
    return loader;
}

} // namespace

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

DirectoryList::DirectoryList(BasicWidget *page, QTreeWidget *table, Options options)
    : QObject(page), page_(page), table_(table), options_(std::move(options)), page_size_(options_.page_size),
      download_(page, options_.download_label),
      pages_(page, loader_options(options_),
             [this](const PagingController::Request &request) { return request_page(request); })
{
    pages_.clear = [this]() { clear(); };
    pages_.on_request = [this](int page) {
        if (on_page_request)
            on_page_request(page);
    };
    pages_.progress = [this](qint64 received, qint64 total) { download_.report(received, total); };
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &DirectoryList::on_scroll);
    table_->viewport()->installEventFilter(this);
    notice_ = ViewLoad::of(table_, page_);
    notice_->set_reload([this]() {
        if (load_again_)
            load_again_();
    });
    pages_.set_view(table_, notice_);
}

DirectoryList::~DirectoryList()
{
    loader_thread_.stop();
}

void DirectoryList::clear()
{
    feeder_.stop();
    filling_.reset();
    rest_.reset();
    // The rows leave the table in one step; deleting thousands of them would hold the window up,
    // so that waits until the window has nothing else to do.
    table_->selectionModel()->clear();
    feeder_.discard(table_->invisibleRootItem()->takeChildren());
    // Back to the top at once, not at the table's next layout: a new list then starts at its top
    // and its first page's rows do not land under a scroll bar left at the end.
    const QSignalBlocker quiet(table_->verticalScrollBar());
    table_->verticalScrollBar()->setValue(0);
}

void DirectoryList::show_download(QNetworkReply *reply)
{
    if (reply)
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) { download_.report(received, total); });
}

void DirectoryList::show_nothing()
{
    notice_->done();
    pages_.supersede();
    abort_filters();
    clear();
    feeder_.hold_deleting(false);
}

void DirectoryList::feed(int count, RowFeeder::Make make, RowFeeder::Add add)
{
    feeder_.feed(count, std::move(make), std::move(add));
}

template <class Item>
void DirectoryList::feed_records(services::RecordList records, QList<Item> services::RecordList::*items,
                                 std::function<QTreeWidgetItem *(Item &item, int index)> make,
                                 RowFeeder::Add add)
{
    auto source = std::make_shared<services::RecordList>(std::move(records));
    const int ready = int(((*source).*items).size());
    const bool rest_follows = source->part == services::RecordList::Part::First;
    filling_ = rest_follows ? source : nullptr;
    feeder_.feed(
        int(source->whole_count()),
        [source, items, make = std::move(make)](int index) { return make(((*source).*items)[index], index); },
        std::move(add), ready);
}

void DirectoryList::feed_rows(services::RecordList records, MakeRow make, RowFeeder::Add add)
{
    feed_records(std::move(records), &services::RecordList::rows, std::move(make), std::move(add));
}

void DirectoryList::feed_groups(services::RecordList records, MakeGroupRow make, RowFeeder::Add add)
{
    feed_records(std::move(records), &services::RecordList::groups, std::move(make), std::move(add));
}

void DirectoryList::rest_arrived(services::RecordList rest)
{
    if (!filling_)
        return;
    filling_->rows.append(std::move(rest.rows));
    filling_->groups.append(std::move(rest.groups));
    feeder_.complete_last(int(filling_->rows.size() + filling_->groups.size()));
    filling_.reset();
}

void DirectoryList::read_rest()
{
    const std::shared_ptr<services::RestOfResult> rest = std::move(rest_);
    rest_.reset();
    QObject *context = loader_thread_.existing();
    if (!rest || !context)
        return;
    QMetaObject::invokeMethod(
        context, [rest]() { rest->read(); }, Qt::QueuedConnection);
}

bool DirectoryList::eventFilter(QObject *watched, QEvent *event)
{
    // Read once this paint is done: the paint is the event being handled.
    if (rest_ && event->type() == QEvent::Paint && watched == table_->viewport() &&
        table_->topLevelItemCount() > 0) {
        QMetaObject::invokeMethod(
            this,
            [this, rest = rest_]() {
                if (rest_ == rest)
                    read_rest();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void DirectoryList::reload()
{
    abort_filters();
    load_again_ = [this]() { reload(); };
    pages_.reload();
}

void DirectoryList::abort_filters()
{
    QObject *context = loader_thread_.existing();
    if (!context)
        return;
    // The filter requests live on the loader thread and are aborted there. Queued before whatever
    // the new load sends to that thread, so they end first and free their connections for it; their
    // handlers find them superseded.
    QMetaObject::invokeMethod(
        context, [context]() { services::abort_calls(context); }, Qt::QueuedConnection);
}

void DirectoryList::on_scroll(int value)
{
    pages_.scrolled(value, table_->verticalScrollBar()->maximum());
}

QNetworkReply *DirectoryList::request_page(const PagingController::Request &request)
{
    const int generation = request.generation;
    feeder_.hold_deleting(true);
    return options_.fetch_page(
        request.page, page_size_, this,
        [this, generation](const services::RecordList &records) {
            loaded(generation);
            handle_page(generation, records);
        },
        [this, generation](const services::Failure &failure) {
            loaded(generation);
            pages_.page_failed(generation, failure);
        });
}

void DirectoryList::loaded(int generation)
{
    if (pages_.is_current(generation))
        feeder_.hold_deleting(false);
}

void DirectoryList::handle_page(int generation, const services::RecordList &records)
{
    const auto content = !records.has_result ? PageLoader::Content::NoResult
                         : !records.has_data ? PageLoader::Content::NoRows
                                             : PageLoader::Content::Rows;
    PagingController::Numbers numbers;
    numbers.page = records.page;
    numbers.page_size = records.page_size;
    numbers.page_count = records.page_count;
    numbers.rows = records.rows.size() + records.groups.size() + records.left_out;
    if (!pages_.page_replied(generation, content, numbers, page_size_))
        return;
    // The numbers were checked: the page size is an int from 1, and the rows of the page number
    // within int.
    if (records.page_size)
        page_size_ = static_cast<int>(*records.page_size);
    if (draw_page)
        draw_page(records, (paging().page() - 1) * page_size_);
}

void DirectoryList::load_filter(services::ListFetch fetch, const ListTexts &texts,
                                std::function<void(services::RecordList records)> draw,
                                std::function<void()> on_reply)
{
    // A filter result supersedes every page request of the paged list, and every filter before it.
    const int generation = pages_.supersede();
    load_again_ = [this, fetch, texts, draw, on_reply]() { load_filter(fetch, texts, draw, on_reply); };
    notice_->set_has_figures(false);
    notice_->start();
    abort_filters();
    // Back on the window's thread: shown only while no newer load has begun.
    auto arrived = [this, generation, draw, on_reply](std::shared_ptr<services::RecordList> records) {
        if (!pages_.is_current(generation))
            return;
        loaded(generation);
        if (records->part == services::RecordList::Part::Rest) {
            rest_arrived(std::move(*records));
            return;
        }
        if (on_reply)
            on_reply();
        // The rest is read once the table has painted the first rows (at once where the table
        // shows none of them; a little later where it paints none).
        const std::shared_ptr<services::RestOfResult> rest =
            records->part == services::RecordList::Part::First ? std::exchange(records->rest, nullptr)
                                                               : nullptr;
        // Before the rows are drawn: a draw that finds them unreadable says so in place.
        notice_->done();
        if (records->has_data && draw)
            draw(std::move(*records));
        if (rest) {
            rest_ = rest;
            if (!table_->isVisible() || !feeder_.filling())
                read_rest();
            else
                QTimer::singleShot(REST_AFTER_MS, this, [this, rest]() {
                    if (rest_ == rest)
                        read_rest();
                });
        }
    };
    // A failure is no reply: the page's reply text is not said, the status line ends with the
    // failure and its reason.
    auto failed = [this, generation, texts](const QString &error, const QString &with_reason) {
        if (!pages_.is_current(generation))
            return;
        loaded(generation);
        // A result whose rest could not be read leaves no half of it behind.
        clear();
        texts.show_failure(notice_, error, with_reason);
    };
    QObject *context = loader_thread_.context();
    QMetaObject::invokeMethod(
        context,
        [this, context, generation, fetch = std::move(fetch), arrived, failed]() {
            // On the loader thread: the reply is checked and read here, and its records handed over
            // (in one piece, unless the page draws the rows as they come).
            auto first = std::make_shared<services::RecordList>();
            // The reply, for the reason of its failure (read here, on its own thread).
            auto sent = std::make_shared<QPointer<QNetworkReply>>();
            QNetworkReply *reply = fetch(
                context,
                [this, arrived, first,
                 whole = !options_.rows_as_they_come](const services::RecordList &records) {
                    using Part = services::RecordList::Part;
                    // Drawn as it comes, a first part has its rest read once it is painted.
                    if (!whole && records.rest)
                        records.rest->later();
                    auto kept = std::make_shared<services::RecordList>(records);
                    if (whole && kept->part == Part::First) {
                        *first = std::move(*kept);
                        return;
                    }
                    if (whole && kept->part == Part::Rest) {
                        first->rows.append(std::move(kept->rows));
                        first->groups.append(std::move(kept->groups));
                        first->part = Part::Whole;
                        kept = first;
                    }
                    QMetaObject::invokeMethod(
                        this, [arrived, kept]() { arrived(kept); }, Qt::QueuedConnection);
                },
                [this, failed, sent](const services::Failure &failure) {
                    QMetaObject::invokeMethod(
                        this,
                        [failed, error = failure.text,
                         with_reason = failure_with_reason(failure, sent->data())]() {
                            failed(error, with_reason);
                        },
                        Qt::QueuedConnection);
                });
            *sent = reply;
            // Its progress shows while it is the current load: a filter chosen after it takes the
            // progress bar over.
            if (reply)
                connect(reply, &QNetworkReply::downloadProgress, this,
                        [this, generation](qint64 received, qint64 total) {
                            if (pages_.is_current(generation))
                                download_.report(received, total);
                        });
        },
        Qt::QueuedConnection);
    // The table empties while the request goes out (nothing of this load is shown before), and the
    // rows taken out wait until the result is in: the reply and its reading need the cores.
    clear();
    feeder_.hold_deleting(true);
}

QList<services::Record> merge_by_fund_code(QList<services::Record> rows)
{
    QList<services::Record> merged;
    QHash<QString, qsizetype> place;
    for (services::Record &row : rows) {
        const std::optional<QString> code = row.value("fund_code").text_value();
        if (!code) {
            merged.append(std::move(row));
            continue;
        }
        const auto it = place.constFind(*code);
        if (it != place.constEnd()) {
            merged[*it] = std::move(row);
        } else {
            place.insert(*code, merged.size());
            merged.append(std::move(row));
        }
    }
    return merged;
}

QString value_text(const services::Value &value, const QString &absent)
{
    if (!value.present())
        return absent;
    if (!value.cell_value())
        return fund_list::dashes();
    return value.text;
}

QString fixed_text(const services::Value &value, int decimals, const QString &absent)
{
    // Columns are fitted to their contents: past a width a figure is written in exponent form.
    return value.number ? trend_chart::figure_text(*value.number, decimals, trend_chart::table_figure_chars)
                        : absent;
}

void append_rows(QTreeWidget *table, const QList<QTreeWidgetItem *> &rows)
{
    if (rows.isEmpty())
        return;
    QWidget *view = table->viewport();
    const int count = table->topLevelItemCount();
    if (!table->isVisible() || !view->updatesEnabled() || count == 0 || table->isSortingEnabled()) {
        table->setUpdatesEnabled(false);
        table->addTopLevelItems(rows);
        table->setUpdatesEnabled(true);
        return;
    }
    // Rows added after the last one leave everything above it as it was. The view lays its rows
    // out afresh and would repaint all it shows: it is laid out with its painting held off, then
    // only what lies from the former last row down is repainted (nothing when that row was below
    // the view). The scroll bar follows the new length.
    QTreeWidgetItem *last = table->topLevelItem(count - 1);
    const int last_top = std::max(table->visualItemRect(last).top(), 0);
    // Where the view stands: a view that moves while its painting is held off (its scrolling is
    // then not painted) is painted whole.
    const auto place = [table, view] {
        return std::tuple(table->verticalScrollBar()->value(), table->horizontalScrollBar()->value(),
                          view->geometry(), QPersistentModelIndex(table->indexAt(QPoint(0, 0))));
    };
    const auto before = place();
    table->addTopLevelItems(rows);
    view->setAttribute(Qt::WA_UpdatesDisabled, true);
    // Asking where a row stands lays the view out now.
    table->visualItemRect(last);
    view->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (place() != before) {
        view->update();
        return;
    }
    const QRect changed = view->rect().adjusted(0, last_top, 0, 0);
    if (!changed.isEmpty())
        view->update(changed);
}

} // namespace fund_data
