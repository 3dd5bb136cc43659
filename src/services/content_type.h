#pragma once

namespace services {

// The Content-Type a read sends. Some endpoints serve pages that were written to send different
// headers for the same request; each caller names its own.
enum class ContentType {
    None, // no Content-Type header
    Json  // "application/json;charset=UTF-8"
};

} // namespace services
