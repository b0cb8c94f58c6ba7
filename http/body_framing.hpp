#pragma once

#include <cstdint>
#include <optional>

#include "http/request.hpp"

namespace korvanel::http {

// What a request head says about the body that follows it. Header names and
// the words in their values are matched without regard to case.
struct ph_body_framing {
    enum class coding {
        none,         // the body is its bytes as sent
        chunked,      // Transfer-Encoding: chunked
        unsupported,  // another transfer coding: the body cannot be read
    };
    coding transfer_coding = coding::none;
    // One well-formed Content-Length (repeats must agree); absent otherwise,
    // and then the body is delimited by the document alone, as it always was.
    std::optional<std::uint64_t> content_length;
    // HTTP/1.1 or later with "Expect: 100-continue": the sender waits for an
    // interim reply before it sends the body.
    bool expect_continue = false;
};

ph_body_framing read_body_framing(const ph_request& request);

}  // namespace korvanel::http
