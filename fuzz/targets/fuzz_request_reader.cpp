// The completion rule: bytes in, reply or not. The first byte picks the read
// sizes; the rest arrives in reads of those sizes, as a socket would give it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/targets/fuzz_check.hpp"
#include "http/request_reader.hpp"

using namespace korvanel::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    ph_limits limits;  // small bounds, so the fuzzer reaches them
    limits.max_head_bytes = 256;
    limits.max_body_bytes = 256;
    limits.max_chunk_line_bytes = 32;
    ph_request_reader reader(limits);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    std::size_t fed = 0;
    ph_read_outcome out;
    const auto waiting = [&] {
        return out.action == ph_read_outcome::read_more ||
               out.action == ph_read_outcome::send_continue ||
               out.action == ph_read_outcome::await_late_bytes;
    };
    while (fed < n && waiting()) {
        const std::size_t k = std::min(piece, n - fed);
        out = reader.feed(bytes + fed, k);
        fed += k;
    }
    const ph_request& req = reader.request();
    if (waiting()) {
        FUZZ_CHECK(fed == n && out.message.empty());
        FUZZ_CHECK(req.body.size() <= limits.max_body_bytes);
        // The head, whole or so far, stays within its bound.
        const auto head_end = std::string_view(bytes, fed).find("\r\n\r\n");
        FUZZ_CHECK((head_end == std::string_view::npos ? fed : head_end + 4) <=
                   limits.max_head_bytes);
        if (!req.body.empty() && req.method != "POST") {
            // Only the rest of a chunked body, or of a byte order mark, is
            // waited for.
            const bool chunked = read_body_framing(req).transfer_coding ==
                                 ph_body_framing::coding::chunked;
            FUZZ_CHECK(chunked || req.body == "\xEF" || req.body == "\xEF\xBB");
        }
        if (out.action == ph_read_outcome::send_continue) FUZZ_CHECK(req.body.empty());
        return 0;
    }
    switch (out.action) {
    case ph_read_outcome::queue:
        FUZZ_CHECK(!req.body.empty());
        if (req.method == "POST") {
            // A zero byte closes the queued copy of a body that parsed.
            FUZZ_CHECK(out.message == req.body + '\0');
            FUZZ_CHECK(check_json(req.body) == ph_json_check::valid);
        } else {
            FUZZ_CHECK(out.message == req.body);
        }
        break;
    case ph_read_outcome::reject:
        FUZZ_CHECK(out.message.empty());
        break;
    default:
        break;
    }
    return 0;
}
