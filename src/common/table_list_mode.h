#pragma once

// The state of a paged list page: the service's pages one after another, or one filter result whole.
enum class TableListMode {
    PageMode = 0,
    SearchMode = 1,
};
