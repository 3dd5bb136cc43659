#include "components/page_loader.h"

#include "components/basic_widget.h"

#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>

#include <utility>

ViewLoad::Box ListLoadTexts::failure_box() const
{
    return abnormal_boxes ? ViewLoad::Box::abnormal(QMessageBox::Critical) : ViewLoad::Box::error();
}

ViewLoad::Box ListLoadTexts::empty_box() const
{
    if (abnormal_boxes)
        return ViewLoad::Box::abnormal(QMessageBox::Warning);
    return empty_is_error ? ViewLoad::Box::error() : ViewLoad::Box::warning();
}

void ListLoadTexts::show_failure(QWidget *page, const QString &text) const
{
    ViewLoad::tell(page, text, failure_box());
}

void ListLoadTexts::show_empty(QWidget *page) const
{
    if (!empty.isEmpty())
        ViewLoad::tell(page, empty, empty_box());
}

PageLoader::PageLoader(BasicWidget *page, Options options, Send send)
    : page_(page), options_(std::move(options)), send_(std::move(send)), paging_(options_.near_end_margin)
{
}

void PageLoader::reload()
{
    // The position goes back first: the scroll bar's jump to 0 while the list empties (now or at the
    // view's next layout) asks for nothing until page 1 of this load has arrived.
    const PagingController::Request first = paging_.reload();
    abort_superseded();
    paging_on_ = true;
    if (!options_.reload_text.isEmpty())
        emit page_->status_bar_text_changed(options_.reload_text);
    if (clear)
        clear();
    request(first);
}

int PageLoader::supersede()
{
    paging_on_ = false;
    const int generation = paging_.reload().generation;
    abort_superseded();
    return generation;
}

void PageLoader::abort_superseded()
{
    // Taken first: an aborted request's handler may start another load.
    const QList<QPointer<QNetworkReply>> sent = std::exchange(sent_, {});
    for (const QPointer<QNetworkReply> &reply : sent)
        if (reply && !reply->isFinished())
            reply->abort();
}

void PageLoader::scrolled(int value, int maximum)
{
    if (!paging_on_)
        return;
    if (const auto next = paging_.next_page(value, maximum))
        request(*next);
}

void PageLoader::request(const PagingController::Request &request)
{
    if (on_request)
        on_request(request.page);
    const int generation = request.generation;
    if (QNetworkReply *reply = send_(request)) {
        sent_.removeIf([](const QPointer<QNetworkReply> &sent) { return !sent || sent->isFinished(); });
        sent_.append(reply);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, generation](qint64 received, qint64 total) {
                    if (is_current(generation) && progress)
                        progress(received, total);
                });
        // A page that ends by a failure, a cut or an abort takes its progress away.
        // The page may outlive its loader (a list frame of the page goes first as the page closes).
        ViewLoad::watch(page_, reply, {}, [self = QPointer<PageLoader>(this), generation]() {
            return self && self->is_current(generation);
        });
    }
}

void PageLoader::replied()
{
    if (!options_.reply_text.isEmpty())
        emit page_->status_bar_text_changed(options_.reply_text);
}

bool PageLoader::page_replied(int generation, Content content, const PagingController::Numbers &numbers,
                              int page_size)
{
    if (!awaited(generation))
        return false; // superseded by a newer load
    replied();
    if (content != Content::Rows) {
        // Nothing to draw: the position stays, so scrolling may ask for this page again.
        paging_.page_failed(generation);
        if (content == Content::NoRows || options_.boxes.missing_result_is_empty)
            options_.boxes.show_empty(page_);
        return false;
    }
    if (const QString fault = paging_.fault(numbers, page_size); !fault.isEmpty()) {
        paging_.page_failed(generation);
        options_.boxes.show_failure(page_, options_.boxes.malformed + fault);
        return false;
    }
    // Checked above: every number present is an int.
    auto as_int = [](const std::optional<long long> &value) {
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    return paging_.page_arrived(generation, as_int(numbers.page), as_int(numbers.page_count));
}

void PageLoader::page_failed(int generation, const services::Failure &failure)
{
    if (!awaited(generation))
        return; // superseded by a newer load
    replied();
    paging_.page_failed(generation);
    options_.boxes.show_failure(page_, failure.text);
}
