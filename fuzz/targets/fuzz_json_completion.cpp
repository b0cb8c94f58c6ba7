// The incremental completion check against the rule it replaced. The body
// arrives in pieces whose sizes the first two bytes seed; after each piece
// the scanner must give check_json's verdict on the body so far: valid
// exactly when it accepts, refused exactly when it throws, and impossible
// only when it does not accept now nor after any of the pieces still to come.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/targets/fuzz_check.hpp"
#include "http/json_scanner.hpp"

using korvanel::http::check_json;
using korvanel::http::ph_json_check;
using korvanel::http::ph_json_scanner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::uint32_t seed = data[0] | (static_cast<std::uint32_t>(data[1]) << 8);
    const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
    ph_json_scanner scanner;
    std::string body;
    bool impossible = false;
    // Short pieces for short bodies; a long one in a few dozen, so each
    // input costs the old rule's re-parse a bounded number of times.
    const std::size_t spread = std::max<std::size_t>(24, input.size() / 16);
    for (std::size_t at = 0; at < input.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = 1 + (seed >> 16) % spread;
        body.append(input.substr(at, piece));
        at += piece;
        const ph_json_check old = check_json(body);
        if (impossible) {
            FUZZ_CHECK(old == ph_json_check::incomplete);
            continue;
        }
        switch (scanner.scan(body)) {
        case ph_json_scanner::verdict::valid:
            FUZZ_CHECK(old == ph_json_check::valid);
            return 0;
        case ph_json_scanner::verdict::refused:
            FUZZ_CHECK(old == ph_json_check::refused);
            return 0;
        case ph_json_scanner::verdict::incomplete:
            FUZZ_CHECK(old == ph_json_check::incomplete);
            break;
        case ph_json_scanner::verdict::impossible:
            FUZZ_CHECK(old == ph_json_check::incomplete);
            impossible = true;
            break;
        }
    }
    return 0;
}
