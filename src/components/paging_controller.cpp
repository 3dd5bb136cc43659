#include "components/paging_controller.h"

PagingController::Request PagingController::reload()
{
    ++generation_;
    page_ = 0;
    page_count_.reset();
    requested_page_ = 1;
    return {generation_, 1};
}

std::optional<PagingController::Request> PagingController::next_page(int value, int maximum)
{
    if (in_flight() || !has_more())
        return std::nullopt;
    if (maximum - value > near_end_margin_)
        return std::nullopt;
    requested_page_ = page_ + 1;
    return Request{generation_, requested_page_};
}

bool PagingController::page_arrived(int generation, std::optional<int> page, std::optional<int> page_count)
{
    if (generation != generation_ || !in_flight())
        return false;
    // A reply without a usable page number counts as the page that was asked for.
    page_ = page && *page > 0 ? *page : requested_page_;
    if (page_count && *page_count >= 0)
        page_count_ = page_count;
    requested_page_ = 0;
    return true;
}

bool PagingController::page_failed(int generation)
{
    if (generation != generation_ || !in_flight())
        return false;
    requested_page_ = 0;
    return true;
}
