// How the receiver answers bodies that arrive chunked, with a byte order
// mark, with a wrong Content-Length, after 100-continue, or not as JSON at
// all: over loopback, through the real server.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "http/server.hpp"
#include "loopback_client.hpp"

namespace korvanel::http {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using testing::loopback_client;
using testing::running_server;
using testing::drain;
using testing::outcome_case;
using testing::wire_reply;

const std::string chunked_head = "POST /notify HTTP/1.1\r\nHost: pc\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string declared(std::size_t length) {
    return "POST /notify HTTP/1.1\r\nHost: pc\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

// Every answer here comes as soon as the last segment is in: the quiet pause
// is made far longer than the reads wait, so a reply that waited for it
// would be missed.
TEST(ServerBody, AnswersAsSoonAsTheBodyDecides) {
    const std::string ok = wire_reply(ph_reply::ok);
    const std::string bad = wire_reply(ph_reply::bad_request);
    const std::string doc = "{\"MsgType\":\"Notification\",\"Title\":\"t\"}";
    const std::string doc3k = "{\"Info\":\"" + std::string(0xc0c - 11, 'x') + "\"}";
    const std::string utf16le = "{\0\"\0a\0\"\0:\0001\0}\0"s;
    const std::vector<outcome_case> cases = {
        {"byte_order_mark", {declared(doc.size() + 3) + "\xEF\xBB\xBF" + doc}, ok, {doc + "\0"s}},
        {"chunked_terminator_last",
         {chunked_head, "7\r\n{\"a\":1}\r\n", "0\r\n\r\n"}, ok, {"{\"a\":1}\0"s}},
        {"chunked_3k_document",
         {chunked_head, "c0c\r\n" + doc3k + "\r\n", "0\r\n\r\n"}, ok, {doc3k + "\0"s}},
        {"chunked_in_many_writes",
         {chunked_head + "4\r\n{\"a\"\r\n", "3\r\n:1}\r\n", "0\r\n", "\r\n"}, ok, {"{\"a\":1}\0"s}},
        {"chunk_extensions_and_trailer",
         {"POST / HTTP/1.1\r\ntransfer-encoding: CHUNKED\r\n\r\n7;sig=abc\r\n{\"a\":1}\r\n",
          "0;last\r\nChecksum: x\r\n\r\n"}, ok, {"{\"a\":1}\0"s}},
        {"chunk_size_not_hex", {chunked_head, "zz\r\n"}, bad, {}},
        {"chunk_size_overflows", {chunked_head + "1ffffffffffffffff\r\n"}, bad, {}},
        {"chunk_without_crlf", {chunked_head, "7\r\n{\"a\":1}0\r\n\r\n"}, bad, {}},
        {"chunked_body_ends_unfinished", {chunked_head, "2\r\n{\"\r\n0\r\n\r\n"}, bad, {}},
        {"other_transfer_coding", {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"},
         bad, {}},
        {"hello", {declared(5) + "hello"}, bad, {}},
        {"garbage_after_a_valid_start", {declared(20) + "{\"a\": ", "x"}, bad, {}},
        {"utf16le", {declared(utf16le.size()) + utf16le}, bad, {}},
        {"utf16_with_mark", {declared(6) + "\xFF\xFE{\0}\0"s}, bad, {}},
        {"zero_after_no_document", {declared(20) + "{\"a\"", "\0{}"s}, bad, {}},
    };
    ph_limits limits;
    limits.body_quiet_pause = 60s;
    running_server s(limits);
    for (const auto& c : cases) {
        ASSERT_FALSE(c.reply.empty()) << c.name;
        testing::expect_outcome(s, c, 100ms);
    }
}

// A back end that counts characters instead of UTF-8 bytes declares too
// few; the rest of its body arrives a moment later and must still count.
TEST(ServerBody, LateBytesAfterATooSmallContentLength) {
    const std::string body =
        "{\"MsgType\":\"Notification\",\"Title\":\"\xE6\x96\xB0\xE9\x82\xAE\xE4\xBB\xB6\",\"Info\":\"x\"}";
    const std::size_t characters = body.size() - 6;  // three characters of three bytes each
    ph_limits limits;
    limits.body_quiet_pause = 3s;
    running_server s(limits);
    loopback_client client(s.port());
    client.send(declared(characters) + body.substr(0, characters));
    const auto early = client.read(150ms);
    EXPECT_EQ(early.bytes, "");
    client.send(body.substr(characters));
    EXPECT_EQ(client.read().bytes, wire_reply(ph_reply::ok));
    EXPECT_EQ(drain(s.server()), std::vector<std::string>{body + "\0"s});
}

// Every byte restarts the pause; when the sender stops, the 400 follows.
TEST(ServerBody, UnfinishedBodyAtItsDeclaredLengthGets400AfterTheQuietPause) {
    ph_limits limits;
    limits.body_quiet_pause = 600ms;
    running_server s(limits);
    loopback_client client(s.port());
    client.send(declared(5) + "{\"a\":");
    for (int i = 0; i < 3; ++i) {  // 900 ms in all, never 600 ms quiet
        const auto early = client.read(300ms);
        EXPECT_EQ(early.bytes, "");
        EXPECT_FALSE(early.closed);
        client.send(" ");
    }
    const auto got = client.read(10s);
    EXPECT_EQ(got.bytes, wire_reply(ph_reply::bad_request));
    EXPECT_TRUE(got.closed);
    EXPECT_TRUE(drain(s.server()).empty());
}

// curl waits a second for the interim reply before it sends the body.
TEST(ServerBody, ContinueForSendersThatWaitForIt) {
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    running_server s;
    {
        loopback_client client(s.port());
        client.send("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 7\r\n\r\n");
        const auto first = client.read(500ms);
        EXPECT_EQ(first.bytes, interim);
        EXPECT_FALSE(first.closed);
        client.send("{\"a\":1}");
        EXPECT_EQ(client.read().bytes, wire_reply(ph_reply::ok));
    }
    {
        loopback_client client(s.port());
        client.send("POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
        EXPECT_EQ(client.read(300ms).bytes, "") << "HTTP/1.0 knows no interim replies";
        client.send("[]");
        EXPECT_EQ(client.read().bytes, wire_reply(ph_reply::ok));
    }
    EXPECT_EQ(drain(s.server()), (std::vector<std::string>{"{\"a\":1}\0"s, "[]\0"s}));
}

// A chunked sender writes on after our early 400 and reads only when it has
// sent its last chunk. Had the receiver closed at once, those writes would
// meet a reset, and the sender would fail before reading the answer.
TEST(ServerBody, SenderStillWritingAfterTheAnswerMeetsNoReset) {
    running_server s;
    loopback_client client(s.port());
    client.send(chunked_head + "zz\r\n");
    std::this_thread::sleep_for(200ms);  // the 400 is out by now
    EXPECT_NO_THROW({
        for (const std::string piece : {"7\r\n{\"a\":1}\r\n", "0\r\n", "\r\n"}) {
            client.send(piece);
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto got = client.read();
    EXPECT_EQ(got.bytes, wire_reply(ph_reply::bad_request));
    EXPECT_TRUE(got.closed);
}

// The drain after a reply is bounded: a sender that never stops is cut off.
TEST(ServerBody, LingerAfterTheReplyEnds) {
    ph_limits limits;
    limits.linger_after_reply = 200ms;
    running_server s(limits);
    loopback_client client(s.port());
    client.send(declared(99) + "{}");
    EXPECT_EQ(client.read().bytes, wire_reply(ph_reply::ok));
    std::this_thread::sleep_for(400ms);
    EXPECT_ANY_THROW({
        for (int i = 0; i < 5; ++i) {
            client.send("more");
            std::this_thread::sleep_for(50ms);
        }
    });
}

}  // namespace
}  // namespace korvanel::http
