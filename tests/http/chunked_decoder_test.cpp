#include "http/chunked_decoder.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using status = ph_chunked_decoder::status;

struct decoded {
    std::string data;
    status state;
    bool operator==(const decoded&) const = default;
};

std::ostream& operator<<(std::ostream& os, const decoded& d) {
    return os << '"' << d.data << "\" " << static_cast<int>(d.state);
}

// Decodes `body` in place, cut into the given pieces.
decoded decode(std::string body, const std::vector<std::size_t>& cuts, std::size_t max_line = 64) {
    ph_chunked_decoder decoder(max_line);
    decoded out;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : body.size();
        const std::size_t n = decoder.decode(body.data() + from, to - from, body.data() + from);
        out.data.append(body, from, n);
        from = to;
    }
    out.state = decoder.state();
    return out;
}

struct row {
    const char* name;
    std::string body;
    decoded expected;
};

// Each body whole, byte by byte and split in two at every position.
void check_rows(const std::vector<row>& rows) {
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(decode(r.body, {}), r.expected);
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < r.body.size(); ++i) every.push_back(i);
        EXPECT_EQ(decode(r.body, every), r.expected);
        for (std::size_t cut = 1; cut < r.body.size(); ++cut)
            EXPECT_EQ(decode(r.body, {cut}), r.expected) << "cut at " << cut;
    }
}

TEST(ChunkedDecoder, WellFormedBodies) {
    const std::string three_k(0xc0c, 'x');
    check_rows({
        {"one_chunk", "7\r\n{\"a\":1}\r\n0\r\n\r\n", {"{\"a\":1}", status::done}},
        {"two_chunks", "4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n", {"{\"a\":1}", status::done}},
        {"hex_in_either_case", "c0c\r\n" + three_k + "\r\n0\r\n\r\n", {three_k, status::done}},
        {"upper_hex_leading_zeros", "00C0C\r\n" + three_k + "\r\n000\r\n\r\n",
         {three_k, status::done}},
        {"extensions", "7;name=value;x=\"q;\"\r\n{\"a\":1}\r\n0;last\r\n\r\n",
         {"{\"a\":1}", status::done}},
        {"blanks_after_size", "2 \t;e\r\n[]\r\n0 \r\n\r\n", {"[]", status::done}},
        {"trailers", "2\r\n[]\r\n0\r\nChecksum: abc\r\nX-Y: z\r\n\r\n", {"[]", status::done}},
        {"binary_data", std::string("3\r\n\0\r\n\r\n0\r\n\r\n", 13), {std::string("\0\r\n", 3), status::done}},
        {"empty_body", "0\r\n\r\n", {"", status::done}},
        {"bytes_after_the_end_are_left", "1\r\na\r\n0\r\n\r\nGET / HTTP/1.0\r\n\r\n", {"a", status::done}},
        {"unfinished", "7\r\n{\"a\"", {"{\"a\"", status::more}},
        {"last_chunk_without_empty_line", "1\r\na\r\n0\r\n", {"a", status::more}},
    });
}

TEST(ChunkedDecoder, MalformedFraming) {
    check_rows({
        {"size_not_hex", "zz\r\n", {"", status::malformed}},
        {"size_missing", "\r\n", {"", status::malformed}},
        {"blank_before_size", " 1\r\na\r\n", {"", status::malformed}},
        {"hex_prefix", "0x1\r\na\r\n", {"", status::malformed}},
        {"bare_lf_after_size", "1\na\r\n0\r\n\r\n", {"", status::malformed}},
        {"missing_crlf_after_data", "2\r\n[]0\r\n\r\n", {"[]", status::malformed}},
        {"data_longer_than_size", "1\r\nab\r\n0\r\n\r\n", {"a", status::malformed}},
        {"lf_only_after_data", "1\r\na\n0\r\n\r\n", {"a", status::malformed}},
        {"size_overflows", "1ffffffffffffffff\r\n", {"", status::malformed}},
        {"control_byte_in_extension", "1;a\x01\r\na\r\n", {"", status::malformed}},
        {"bare_lf_ends_trailers", "0\r\nX: y\n\r\n", {"", status::malformed}},
        {"cr_without_lf_at_the_end", "0\r\n\rx", {"", status::malformed}},
    });
}

TEST(ChunkedDecoder, LongLinesAreMalformed) {
    const std::string extension(100, 'e');
    EXPECT_EQ(decode("1;" + extension + "\r\na\r\n0\r\n\r\n", {}, 64).state, status::malformed);
    EXPECT_EQ(decode("1;" + extension + "\r\na\r\n0\r\n\r\n", {}, 128).state, status::done);
    const std::string trailers = "0\r\nA: " + std::string(40, 'a') + "\r\nB: " + std::string(40, 'b') + "\r\n\r\n";
    EXPECT_EQ(decode(trailers, {}, 64).state, status::malformed) << "the trailer section counts whole";
    EXPECT_EQ(decode(trailers, {}, 128).state, status::done);
}

TEST(ChunkedDecoder, AnnouncedDataStillToCome) {
    ph_chunked_decoder decoder;
    std::string body = "a\r\n0123";
    decoder.decode(body.data(), body.size(), body.data());
    EXPECT_EQ(decoder.pending_data(), 6u);
    EXPECT_EQ(decoder.state(), status::more);
}

}  // namespace
}  // namespace korvanel::http
