#include "components/paging_controller.h"

#include <algorithm>
#include <limits>

PagingController::Request PagingController::reload()
{
    ++generation_;
    page_ = 0;
    requested_page_ = 1;
    return {generation_, 1};
}

std::optional<PagingController::Request> PagingController::next_page(int value, int maximum)
{
    if (in_flight() || !has_more())
        return std::nullopt;
    if (static_cast<long long>(maximum) - value > near_end_margin_)
        return std::nullopt;
    // has_more(): page_ < page_count_, so the next page is an int.
    requested_page_ = page_ + 1;
    return Request{generation_, requested_page_};
}

std::optional<PagingController::Request> PagingController::next_page()
{
    if (in_flight() || !has_more())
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
    // A reply without a usable page count ends the list.
    page_count_ = page_count && *page_count >= 0 ? page_count : std::nullopt;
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

QString PagingController::fault(const Numbers &numbers, int page_size, const QString &payload) const
{
    constexpr long long int_max = std::numeric_limits<int>::max();
    auto out_of_range = [&payload](const char *member) {
        return QStringLiteral("%1 字段 %2 超出范围").arg(payload, QLatin1String(member));
    };
    auto within = [](const std::optional<long long> &value, long long least, long long most) {
        return !value || (*value >= least && *value <= most);
    };
    if (!within(numbers.page, 1, int_max))
        return out_of_range("page");
    if (!within(numbers.page_size, 1, int_max))
        return out_of_range("page_size");
    if (!within(numbers.page_count, 0, int_max))
        return out_of_range("page_count");
    if (!within(numbers.count, 0, std::numeric_limits<long long>::max()))
        return out_of_range("count");
    // The rows are numbered on from the pages before: the last one's number must be an int too.
    const long long page = numbers.page.value_or(std::max(requested_page_, 1));
    const long long size = numbers.page_size.value_or(std::max(page_size, 1));
    const long long before = int_max - static_cast<long long>(numbers.rows);
    if (before < 0 || page - 1 > before / size)
        return out_of_range(size > before ? "page_size" : "page");
    return {};
}
