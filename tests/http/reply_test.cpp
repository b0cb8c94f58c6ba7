/*
 * Pins the exact bytes of every stock reply: the status line, the Content-Length and Content-Type
 * headers, the blank line and the HTML page. It also checks the fallback for an unknown status and
 * the scatter buffers that to_buffers returns. Each length is written out, so any change to page
 * or header text fails a count.
 */
#include "http/reply.hpp"

#include <string>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

// The fixed markup is 19+25+19 = 63 bytes, so page("Created", "201 Created") is 63+7+11 = 81, the
// length in its row.
std::string page(const std::string& title, const std::string& heading) {
    return "<html><head><title>" + title + "</title></head><body><h1>" + heading +
           "</h1></body></html>";
}

TEST(Reply, OkIsSixtySixBytesExactly) {
    const std::string expected =
        "HTTP/1.0 200 OK\r\n"
        "Content-Length: 3\r\n"
        "Content-Type: text/html\r\n"
        "\r\n"
        "\"Y\"";
    // 17 bytes of status line, 19 and 25 of headers, 2 of blank line and 3 of content add up to
    // 66.
    EXPECT_EQ(expected.size(), 66u);
    EXPECT_EQ(ph_reply::stock_reply(ph_reply::ok).to_string(), expected);
}

TEST(Reply, EveryStockReplyOnTheWire) {
    struct row {
        ph_reply::status_type status;
        std::string line;
        std::string content;
        std::size_t length;
    };
    const row rows[] = {
        {ph_reply::created, "201 Created", page("Created", "201 Created"), 81},
        {ph_reply::accepted, "202 Accepted", page("Accepted", "202 Accepted"), 83},
        // The 204 page has always said "204 Content"; kept for senders that match it.
        {ph_reply::no_content, "204 No Content", page("No Content", "204 Content"), 84},
        {ph_reply::multiple_choices, "300 Multiple Choices",
         page("Multiple Choices", "300 Multiple Choices"), 99},
        {ph_reply::moved_permanently, "301 Moved Permanently",
         page("Moved Permanently", "301 Moved Permanently"), 101},
        {ph_reply::moved_temporarily, "302 Moved Temporarily",
         page("Moved Temporarily", "302 Moved Temporarily"), 101},
        {ph_reply::not_modified, "304 Not Modified", page("Not Modified", "304 Not Modified"), 91},
        {ph_reply::bad_request, "400 Bad Request", page("Bad Request", "400 Bad Request"), 89},
        {ph_reply::unauthorized, "401 Unauthorized", page("Unauthorized", "401 Unauthorized"), 91},
        {ph_reply::forbidden, "403 Forbidden", page("Forbidden", "403 Forbidden"), 85},
        {ph_reply::not_found, "404 Not Found", page("Not Found", "404 Not Found"), 85},
        {ph_reply::internal_server_error, "500 Internal Server Error",
         page("Internal Server Error", "500 Internal Server Error"), 109},
        {ph_reply::not_implemented, "501 Not Implemented",
         page("Not Implemented", "501 Not Implemented"), 97},
        {ph_reply::bad_gateway, "502 Bad Gateway", page("Bad Gateway", "502 Bad Gateway"), 89},
        {ph_reply::service_unavailable, "503 Service Unavailable",
         page("Service Unavailable", "503 Service Unavailable"), 105},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(r.content.size(), r.length);
        EXPECT_EQ(status_line(r.status), "HTTP/1.0 " + r.line + "\r\n");
        EXPECT_EQ(stock_content(r.status), r.content);
        // Content-Length comes first, then Content-Type, and the length is the content's byte
        // count in decimal.
        EXPECT_EQ(ph_reply::stock_reply(r.status).to_string(),
                  "HTTP/1.0 " + r.line + "\r\nContent-Length: " + std::to_string(r.length) +
                      "\r\nContent-Type: text/html\r\n\r\n" + r.content);
    }
}

TEST(Reply, UnknownCodeGetsTheInternalErrorPage) {
    // 405 has no stock reply, so the wire text is the 500 one, while the status field keeps the
    // code passed in.
    const auto unknown = static_cast<ph_reply::status_type>(405);
    EXPECT_EQ(ph_reply::stock_reply(unknown).to_string(),
              ph_reply::stock_reply(ph_reply::internal_server_error).to_string());
    EXPECT_EQ(ph_reply::stock_reply(unknown).status, unknown);
}

TEST(Reply, BuffersPointIntoTheReplyWithoutCopying) {
    const ph_reply reply = ph_reply::stock_reply(ph_reply::bad_request);
    const auto buffers = reply.to_buffers();
    // status line, 2 headers x (name, ": ", value, CRLF), CRLF, content
    ASSERT_EQ(buffers.size(), 11u);
    // Pointer equality shows the buffers point at the reply's own strings. For buffers[0] this
    // also requires status_line to return storage that outlives the call, not a fresh string.
    EXPECT_EQ(buffers.back().data(), reply.content.data());
    EXPECT_EQ(buffers[1].data(), reply.headers[0].name.data());
    EXPECT_EQ(buffers[3].data(), reply.headers[0].value.data());
    EXPECT_EQ(buffers[0].data(), status_line(ph_reply::bad_request).data());
}

}  // namespace
}  // namespace korvanel::http
