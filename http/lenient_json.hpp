#pragma once
// The one reading of JSON that a sender's document gets, wherever it is read:
// JsonCpp's old Reader with its defaults (comments allowed, any value as the
// root) on the text before the first zero byte. The receiver's completion
// rule, the dispatcher and korvanel-send's checks all go through here, so
// they can never disagree about what is a document.
#include <cstddef>
#include <string>
#include <string_view>

#include <json/value.h>

namespace korvanel::http {

enum class ph_json_check {
    valid,       // the reader accepts the document
    incomplete,  // not (yet) a document; more bytes may complete it
    refused,     // the reader gave up for good (nesting deeper than it allows)
};

// Where the reader stopped on a document it did not accept.
struct ph_json_error {
    std::size_t offset = 0;  // into the text before the first zero byte
    std::string message;     // what the reader expected there
};

// Parses `body` up to its first zero byte into `root`. On `incomplete`,
// `error` (when given) says where and why the reader stopped.
ph_json_check parse_lenient_json(std::string_view body, Json::Value& root,
                                 ph_json_error* error = nullptr);

}  // namespace korvanel::http
