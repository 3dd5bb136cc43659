#include "components/page_loader.h"

#include "components/row_keep.h"

#include <QTreeWidget>

#include "components/basic_widget.h"
#include "components/list_failure.h"
#include "components/next_page_footer.h"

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

void ListLoadTexts::show_failure(ViewLoad *load, const QString &box_text, const QString &text) const
{
    LoadTell tell;
    tell.box = failure_box();
    tell_load_failure(load, box_text, text, tell);
}

void ListLoadTexts::show_empty(ViewLoad *load) const
{
    if (load)
        load->empty(empty, empty_box());
}

PageLoader::PageLoader(BasicWidget *page, Options options, Send send)
    : page_(page), options_(std::move(options)), send_(std::move(send)), paging_(options_.near_end_margin)
{
}

void PageLoader::set_view(QWidget *list, ViewLoad *load)
{
    list_ = list;
    view_load_ = load;
    // A reload never resets the chosen row: a fund's row is known by its code, through a reload that
    // fails and the click in place that loads again.
    if (auto *tree = qobject_cast<QTreeWidget *>(list))
        RowKeep::install(tree, RowKeep::by_fund_code());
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
    clear_footer();
    if (clear)
        clear();
    // The emptied list says that its rows are on their way.
    if (view_load_) {
        view_load_->set_has_figures(false);
        view_load_->start();
    }
    request(first);
}

int PageLoader::supersede()
{
    paging_on_ = false;
    const int generation = paging_.reload().generation;
    abort_superseded();
    clear_footer();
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

void PageLoader::ask_next_again()
{
    if (!paging_on_)
        return;
    if (const auto next = paging_.next_page())
        request(*next);
}

void PageLoader::clear_footer()
{
    if (NextPageFooter *footer = NextPageFooter::on(list_))
        footer->clear();
}

void PageLoader::request(const PagingController::Request &request)
{
    if (on_request)
        on_request(request.page);
    if (request.page > 1)
        if (NextPageFooter *footer = NextPageFooter::on(list_))
            footer->asking();
    const int generation = request.generation;
    in_flight_ = nullptr;
    QNetworkReply *reply = send_(request);
    // A request that failed at once has been told already; its successor is the one in flight.
    if (reply && paging_.in_flight() && generation == paging_.generation())
        in_flight_ = reply;
    if (reply) {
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
    const int asked = paging_.requested_page();
    if (content != Content::Rows) {
        replied();
        // Nothing to draw: the position stays, so scrolling may ask for this page again.
        paging_.page_failed(generation);
        clear_footer();
        if (content == Content::NoRows || options_.boxes.missing_result_is_empty)
            options_.boxes.show_empty(view_load_);
        else if (view_load_)
            view_load_->done();
        return false;
    }
    if (const QString fault = paging_.fault(numbers, page_size); !fault.isEmpty()) {
        paging_.page_failed(generation);
        const QString text = options_.boxes.malformed + fault;
        tell_failed(asked, text, text);
        return false;
    }
    replied();
    clear_footer();
    if (view_load_)
        view_load_->done();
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
    const int asked = paging_.requested_page();
    paging_.page_failed(generation);
    tell_failed(asked, failure.text, failure_with_reason(failure, in_flight_.data()));
}

void PageLoader::tell_failed(int page, const QString &box_text, const QString &text)
{
    // A next page is marked below the rows shown, which stay readable; page 1 fails in the list's
    // place.
    if (page > 1 && list_) {
        NextPageFooter *footer = NextPageFooter::of(list_, page_);
        footer->set_retry([this]() { ask_next_again(); });
        footer->failed(page, box_text, text, options_.boxes.failure_box());
        return;
    }
    if (view_load_) {
        options_.boxes.show_failure(view_load_, box_text, text);
        return;
    }
    // A list without a view of its own: its page's status line.
    emit page_->status_bar_text_changed(text);
}
