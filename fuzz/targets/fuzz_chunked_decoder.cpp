// The chunked decoder must decode the same bytes to the same end whether the
// body arrives whole, one byte at a time or in pieces the first byte sizes,
// and in place as well as into a buffer of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/targets/fuzz_check.hpp"
#include "http/chunked_decoder.hpp"

using korvanel::http::ph_chunked_decoder;

namespace {

struct decoded {
    std::string data;
    ph_chunked_decoder::status status;
};

decoded decode(const std::string& body, std::size_t piece, bool in_place) {
    ph_chunked_decoder decoder(64);
    decoded out;
    std::string buffer = body;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::size_t n = std::min(piece, body.size() - at);
        if (in_place) {
            const std::size_t k = decoder.decode(buffer.data() + at, n, buffer.data() + at);
            out.data.append(buffer, at, k);
        } else {
            std::string separate(n, '\0');
            const std::size_t k = decoder.decode(body.data() + at, n, separate.data());
            FUZZ_CHECK(k <= n);
            out.data.append(separate, 0, k);
        }
    }
    out.status = decoder.state();
    return out;
}

void expect_same(const decoded& a, const decoded& b) {
    FUZZ_CHECK(a.status == b.status);
    FUZZ_CHECK(a.data == b.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 32;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t whole = std::max<std::size_t>(body.size(), 1);
    const decoded reference = decode(body, whole, false);
    FUZZ_CHECK(reference.data.size() <= body.size());
    expect_same(reference, decode(body, whole, true));
    expect_same(reference, decode(body, 1, false));
    expect_same(reference, decode(body, piece, true));
    return 0;
}
