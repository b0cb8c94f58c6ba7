#include "http/lenient_json.hpp"

#include <algorithm>
#include <exception>

#include <json/reader.h>

#include "http/up_to_zero.hpp"

namespace korvanel::http {

ph_json_check parse_lenient_json(std::string_view body, Json::Value& root, ph_json_error* error) {
    const std::string document(up_to_first_zero(body));
    // The old Reader is what decides, byte for byte, which documents the
    // dispatcher accepts; the newer CharReader differs at the edges.
    Json::Reader reader;
    try {
        if (reader.parse(document, root, true)) return ph_json_check::valid;
    } catch (const std::exception&) {
        // The reader throws past its nesting limit; no later byte can undo
        // that, and the exception must not reach an event loop or a thread.
        return ph_json_check::refused;
    }
    if (error != nullptr) {
        const auto errors = reader.getStructuredErrors();
        if (!errors.empty()) {
            error->offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(errors.front().offset_start, 0));
            error->message = errors.front().message;
        }
    }
    return ph_json_check::incomplete;
}

}  // namespace korvanel::http
