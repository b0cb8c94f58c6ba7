/*
 * Runs read_body_framing over a table of HTTP/1.x POST request heads and checks its three answers:
 * transfer coding, content length and whether 100-continue is expected. The rows fix the rules.
 * Header names match in any case and values are trimmed. Equal Content-Length values, repeated or
 * listed, merge into one, while disagreeing, malformed, negative or overflowing lengths give no
 * length. chunked counts only as the single last coding, with identity allowed before it; any
 * other coding is unsupported. Expect: 100-continue counts only on HTTP/1.1.
 */
#include "http/body_framing.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using coding = ph_body_framing::coding;

// Builds a POST head for HTTP/1.minor with the given headers; only the minor version and the
// headers vary between rows.
ph_request request(int minor, std::vector<ph_header> headers) {
    ph_request r;
    r.method = "POST";
    r.http_version_major = 1;
    r.http_version_minor = minor;
    r.headers = std::move(headers);
    return r;
}

TEST(BodyFraming, WhatTheHeadDeclares) {
    struct row {
        const char* name;
        int minor;
        std::vector<ph_header> headers;
        coding transfer;
        // An empty optional means no usable length; it is never 0 by default.
        std::optional<std::uint64_t> length;
        bool expect_continue;
    };
    const std::vector<row> rows = {
        {"nothing", 1, {{"Host", "pc"}}, coding::none, std::nullopt, false},
        {"length", 0, {{"Content-Length", "40"}}, coding::none, 40, false},
        {"length_any_case_with_blanks", 1, {{"content-LENGTH", " 7\t"}}, coding::none, 7, false},
        {"repeated_equal_lengths", 1, {{"Content-Length", "5, 5"}, {"Content-Length", "5"}},
         coding::none, 5, false},
        {"disagreeing_lengths_are_ignored", 1, {{"Content-Length", "5"}, {"Content-Length", "6"}},
         coding::none, std::nullopt, false},
        {"malformed_length_is_ignored", 1, {{"Content-Length", "5x"}}, coding::none, std::nullopt, false},
        {"negative_length_is_ignored", 1, {{"Content-Length", "-1"}}, coding::none, std::nullopt, false},
        {"overlong_length_is_ignored", 1, {{"Content-Length", "99999999999999999999999"}},
         coding::none, std::nullopt, false},
        {"chunked", 1, {{"Transfer-Encoding", "chunked"}}, coding::chunked, std::nullopt, false},
        {"chunked_any_case", 1, {{"transfer-encoding", " Chunked "}}, coding::chunked, std::nullopt, false},
        {"chunked_with_identity", 1, {{"Transfer-Encoding", "identity, chunked"}}, coding::chunked,
         std::nullopt, false},
        {"chunked_beside_length", 1, {{"Content-Length", "9"}, {"Transfer-Encoding", "chunked"}},
         coding::chunked, 9, false},
        {"identity_alone", 1, {{"Transfer-Encoding", "identity"}}, coding::none, std::nullopt, false},
        {"gzip_then_chunked", 1, {{"Transfer-Encoding", "gzip, chunked"}}, coding::unsupported,
         std::nullopt, false},
        {"chunked_twice", 1, {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}},
         coding::unsupported, std::nullopt, false},
        {"gzip", 1, {{"Transfer-Encoding", "gzip"}}, coding::unsupported, std::nullopt, false},
        {"expect_continue", 1, {{"Expect", "100-continue"}}, coding::none, std::nullopt, true},
        {"expect_continue_any_case", 1, {{"expect", "100-Continue"}}, coding::none, std::nullopt, true},
        {"expect_on_http10_is_ignored", 0, {{"Expect", "100-continue"}}, coding::none, std::nullopt, false},
        {"other_expectation", 1, {{"Expect", "something"}}, coding::none, std::nullopt, false},
    };
    // The trace names the failing row, since all rows share one set of assertions.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const ph_body_framing f = read_body_framing(request(r.minor, r.headers));
        EXPECT_EQ(f.transfer_coding, r.transfer);
        // The length is still reported beside chunked (the chunked_beside_length row keeps 9), so
        // the caller sees both and chooses between them.
        EXPECT_EQ(f.content_length, r.length);
        EXPECT_EQ(f.expect_continue, r.expect_continue);
    }
}

}  // namespace
}  // namespace korvanel::http
