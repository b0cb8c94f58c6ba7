/*
 * Tests ph_request_reader, which is fed a connection's bytes piece by piece and answers each feed
 * with an action: read more, queue a message, reject, send a 100 Continue, or await late bytes.
 * For POST the body must form a JSON document, and the queued message is that body with a zero
 * byte appended. Other methods queue their body bytes unchecked and without the zero. The cases
 * cover completion, the byte order mark, early refusal, declared lengths, Expect, chunked bodies,
 * limits, sender_finished and check_json.
 */
#include "http/request_reader.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using namespace std::string_literals;
using action = ph_read_outcome::action_type;

// One feed and its expected answer; message stays empty unless the answer is queue.
struct step {
    std::string bytes;
    action expected;
    std::string message = {};
};

struct completion_case {
    const char* name;
    std::vector<step> steps;
};

// A POST head with no length, so only the body decides when the request is complete.
const std::string post = "POST / HTTP/1.0\r\n\r\n";

TEST(RequestReader, CompletionRule) {
    // Completion depends on the document alone: Content-Length is ignored, bytes after a finished
    // document are kept, blanks alone keep waiting, and anything after the head, even a second
    // request, counts as body.
    const std::vector<completion_case> cases = {
        {"post_json_in_one_read", {{post + "{\"a\":1}", action::queue, "{\"a\":1}\0"s}}},
        {"post_json_in_three_reads",
         {{post + "{\"a\"", action::read_more},
          {":", action::read_more},
          {"1}", action::queue, "{\"a\":1}\0"s}}},
        {"content_length_is_ignored",
         {{"POST / HTTP/1.0\r\nContent-Length: 100\r\n\r\n{}", action::queue, "{}\0"s}}},
        {"empty_array", {{post + "[]", action::queue, "[]\0"s}}},
        {"blanks_are_not_a_document", {{post + "   ", action::read_more}}},
        {"document_then_zero_then_more",
         {{post + "{}\0tail"s, action::queue, "{}\0tail\0"s}}},
        {"trailing_text_after_document", {{post + "{} x", action::queue, "{} x\0"s}}},
        {"other_method_queues_first_read_unchecked",
         {{"PUT / HTTP/1.0\r\n\r\nnot json", action::queue, "not json"}}},
        {"lower_case_post_is_another_method",
         {{"post / HTTP/1.0\r\n\r\n{", action::queue, "{"}}},
        {"get_without_body_waits", {{"GET / HTTP/1.0\r\n\r\n", action::read_more}}},
        {"head_split_over_reads",
         {{"POST / HT", action::read_more}, {"TP/1.0\r\n\r", action::read_more},
          {"\n[1]", action::queue, "[1]\0"s}}},
        {"malformed_head", {{"POST / HTTP/1.0\n", action::reject}}},
        {"two_requests_back_to_back",
         {{post + "{}" + post + "{}", action::queue, "{}" + post + "{}\0"s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ph_request_reader reader;
        for (const auto& s : c.steps) {
            // One reader takes every step of a case, so the steps test how its state carries
            // across feeds.
            const auto out = reader.feed(s.bytes.data(), s.bytes.size());
            EXPECT_EQ(out.action, s.expected) << "after " << s.bytes;
            EXPECT_EQ(out.message, s.message);
        }
    }
}

// The same loop as CompletionRule, with a fresh reader built from the given limits for each case.
void run_steps(const std::vector<completion_case>& cases, const ph_limits& limits = {}) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ph_request_reader reader(limits);
        for (const auto& s : c.steps) {
            const auto out = reader.feed(s.bytes.data(), s.bytes.size());
            EXPECT_EQ(out.action, s.expected) << "after " << s.bytes;
            EXPECT_EQ(out.message, s.message);
        }
    }
}

// The head ends in its blank line, so cases append chunk lines directly; dropping the last two
// bytes reopens the head for one more header.
const std::string chunked_post = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST(RequestReader, ByteOrderMarkIsSkipped) {
    // The three-byte mark is dropped before the body is judged and left out of the queued message,
    // for any method. A partial mark waits; a broken or repeated mark is refused.
    run_steps({
        {"whole", {{post + "\xEF\xBB\xBF{\"a\":1}", action::queue, "{\"a\":1}\0"s}}},
        {"mark_in_pieces",
         {{post + "\xEF", action::read_more},
          {"\xBB", action::read_more},
          {"\xBF", action::read_more},
          {"[]", action::queue, "[]\0"s}}},
        {"broken_mark", {{post + "\xEF\xBB{}", action::reject}}},
        {"second_mark_is_no_document", {{post + "\xEF\xBB\xBF\xEF\xBB\xBF{}", action::reject}}},
        {"other_method", {{"PUT / HTTP/1.0\r\n\r\n\xEF\xBB\xBFpayload", action::queue, "payload"}}},
        {"other_method_waits_for_the_whole_mark",
         {{"PUT / HTTP/1.0\r\n\r\n\xEF\xBB", action::read_more},
          {"\xBFx", action::queue, "x"}}},
    });
}

TEST(RequestReader, BodiesThatCanNeverBeDocumentsAreRejectedAtOnce) {
    const std::string declared = "POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\n";
    // A POST body is refused as soon as it can no longer become a document. That covers a bad
    // first byte, a bad byte after a valid start, wide encodings with zero bytes, a zero before
    // the document ends, and nesting that 1001 open brackets already exceed.
    run_steps({
        {"hello", {{declared + "hello", action::reject}}},
        {"first_byte_decides", {{post + "h", action::reject}}},
        {"garbage_after_a_valid_start", {{post + "{\"a\": ", action::read_more}, {"x", action::reject}}},
        {"utf16le", {{post + "{\0\"\0a\0\"\0:\0001\0}\0"s, action::reject}}},
        {"utf16be", {{post + "\0{\0}"s, action::reject}}},
        {"utf16_with_mark", {{post + "\xFF\xFE{\0}\0"s, action::reject}}},
        {"zero_after_no_document", {{post + "{\"a\"", action::read_more}, {"\0{}"s, action::reject}}},
        {"nesting_past_the_readers_limit", {{post + std::string(1001, '['), action::reject}}},
    });
}

// A sender that counts characters instead of UTF-8 bytes declares too few;
// the rest arrives a moment later. One that declares exactly what it sends
// but sends no document gets a refusal after a quiet pause.
TEST(RequestReader, DeclaredLengthReachedWithTheDocumentUnfinished) {
    const std::string body = "{\"MsgType\":\"Notification\",\"Title\":\"\xE4\xBD\xA0\xE5\xA5\xBD\"}";
    // Counting each three-byte character once puts the declared length 2 x (3 - 1) = 4 below the
    // byte count.
    const std::size_t characters = body.size() - 4;  // two characters of three bytes each
    const std::string head =
        "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(characters) + "\r\n\r\n";
    // Reaching the declared length without a finished document gives await_late_bytes rather than
    // reject, and later bytes keep that answer until the document completes. A zero length reaches
    // this at once; a GET is not judged and reads on.
    run_steps({
        {"characters_counted_not_bytes",
         {{head + body.substr(0, characters), action::await_late_bytes},
          {body.substr(characters), action::queue, body + "\0"s}}},
        {"late_bytes_still_unfinished",
         {{"POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\n{\"a\":", action::await_late_bytes},
          {" ", action::await_late_bytes},
          {"1}", action::queue, "{\"a\": 1}\0"s}}},
        {"length_not_reached_yet",
         {{"POST / HTTP/1.0\r\nContent-Length: 9\r\n\r\n{\"a\":", action::read_more}}},
        {"zero_length", {{"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", action::await_late_bytes}}},
        {"document_before_the_length", {{"POST / HTTP/1.0\r\nContent-Length: 99\r\n\r\n{}", action::queue, "{}\0"s}}},
        {"other_method_is_not_judged",
         {{"GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", action::read_more}}},
    });
}

TEST(RequestReader, ContinueOnceTheHeadIsIn) {
    // Declares 7 bytes, the exact size of the body sent in the first two cases.
    const std::string expecting = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 7\r\n\r\n";
    // send_continue comes only for HTTP/1.1 once the head is complete and no body bytes have
    // arrived, chunked or not. A body that came with the head, HTTP/1.0, or a zero length, which
    // goes straight to await_late_bytes, gets none.
    run_steps({
        {"head_then_body",
         {{expecting, action::send_continue}, {"{\"a\":1}", action::queue, "{\"a\":1}\0"s}}},
        {"head_in_pieces",
         {{expecting.substr(0, 20), action::read_more},
          {expecting.substr(20), action::send_continue},
          {"{\"a\"", action::read_more},
          {":1}", action::queue, "{\"a\":1}\0"s}}},
        {"body_came_with_the_head", {{expecting + "{}", action::queue, "{}\0"s}}},
        {"http10_gets_none",
         {{"POST / HTTP/1.0\r\nExpect: 100-continue\r\n\r\n", action::read_more}}},
        {"zero_length_needs_none",
         {{"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n",
           action::await_late_bytes}}},
        {"chunked", {{chunked_post.substr(0, chunked_post.size() - 2) + "Expect: 100-continue\r\n\r\n",
                      action::send_continue},
                     {"2\r\n[]\r\n0\r\n\r\n", action::queue, "[]\0"s}}},
    });
}

TEST(RequestReader, ChunkedBodies) {
    // A chunked POST is answered only at the last chunk, even when its document finished earlier.
    // Extensions after ';' and trailers are skipped, and chunk data is joined. Unlike a plain
    // body, a chunked body that ends without a document is refused. A coding list with gzip before
    // chunked is refused. A chunked PUT queues its joined bytes at the end, or keeps reading when
    // there are none.
    run_steps({
        {"answered_with_the_last_chunk",
         {{chunked_post, action::read_more},
          {"7\r\n{\"a\":1}\r\n", action::read_more},
          {"0\r\n\r\n", action::queue, "{\"a\":1}\0"s}}},
        {"document_across_chunks",
         {{chunked_post + "4\r\n{\"a\"\r\n3;ext\r\n:1}\r\n", action::read_more},
          {"1\r\n \r\n0\r\nTrailer: x\r\n\r\n", action::queue, "{\"a\":1} \0"s}}},
        {"mark_in_the_first_chunk",
         {{chunked_post + "5\r\n\xEF\xBB\xBF[]\r\n0\r\n\r\n", action::queue, "[]\0"s}}},
        {"length_is_ignored",
         {{"POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
           "7\r\n{\"a\":1}\r\n0\r\n\r\n",
           action::queue, "{\"a\":1}\0"s}}},
        {"malformed_size", {{chunked_post + "zz\r\n", action::reject}}},
        {"missing_crlf_after_data", {{chunked_post + "2\r\n[]0\r\n\r\n", action::reject}}},
        {"ended_without_a_document", {{chunked_post + "2\r\n{\"\r\n0\r\n\r\n", action::reject}}},
        {"empty_body", {{chunked_post + "0\r\n\r\n", action::reject}}},
        {"no_document_possible", {{chunked_post + "5\r\nhel", action::reject}}},
        {"other_method_whole",
         {{"PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", action::read_more},
          {"3\r\ndef\r\n0\r\n\r\n", action::queue, "abcdef"}}},
        {"other_method_empty",
         {{"PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", action::read_more}}},
        {"other_coding", {{"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", action::reject}}},
    });
}

TEST(RequestReader, ChunkedBodyPastTheLimitIsRejected) {
    ph_limits limits;
    limits.max_body_bytes = 100;
    // 0x65 is 101 bytes, refused from the size line alone, and 0x64 is exactly 100 and fits. 2
    // bytes plus a 0x63 = 99 byte chunk make 101, refused even though a document is already
    // complete.
    run_steps({
        {"announced", {{chunked_post + "65\r\n", action::reject}}},  // 101 bytes
        {"at_the_limit", {{chunked_post + "64\r\n[" + std::string(98, ' ') + "]\r\n0\r\n\r\n",
                           action::queue, "[" + std::string(98, ' ') + "]\0"s}}},
        {"document_then_more",
         {{chunked_post + "2\r\n[]\r\n", action::read_more},
          {"63\r\n", action::reject}}},
    }, limits);
}

// After an early reply the connection keeps reading a while, unless the
// request itself shows the sender is done.
TEST(RequestReader, KnowsWhenTheSenderHasFinished) {
    struct row {
        const char* name;
        std::string request;
        action expected;
        bool finished;
    };
    // Only the last chunk, a body that exactly meets its declared length, and a document sent with
    // no length count as finished. A reject, a document ahead of its declared length, or another
    // method without a length does not.
    const std::vector<row> rows = {
        {"last_chunk", chunked_post + "2\r\n[]\r\n0\r\n\r\n", action::queue, true},
        {"malformed_chunk", chunked_post + "2\r\n[]x", action::reject, false},
        {"declared_length", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\n[]", action::queue, true},
        {"document_before_the_declared_length", "POST / HTTP/1.0\r\nContent-Length: 9\r\n\r\n[]",
         action::queue, false},
        {"document_without_length", post + "{}", action::queue, true},
        {"refused_without_length", post + "hel", action::reject, false},
        {"other_method_without_length", "PUT / HTTP/1.0\r\n\r\nab", action::queue, false},
        {"malformed_head", "POST / HTTP/1.0\n", action::reject, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ph_request_reader reader;
        EXPECT_EQ(reader.feed(r.request.data(), r.request.size()).action, r.expected);
        EXPECT_EQ(reader.sender_finished(), r.finished);
    }
}

// The answer to a whole request does not depend on how it was split.
TEST(RequestReader, SameAnswerHoweverTheRequestIsSplit) {
    struct row {
        const char* name;
        std::string request;
        action expected;
        std::string message;
    };
    // 11 bytes of framing plus 0xc0c - 11 x's make a document of exactly 0xc0c = 3084 bytes,
    // matching the chunk size c0c.
    const std::string doc3k = "{\"Info\":\"" + std::string(0xc0c - 11, 'x') + "\"}";
    ASSERT_EQ(doc3k.size(), 0xc0cu);
    const std::vector<row> rows = {
        {"chunked_small", chunked_post + "7\r\n{\"a\":1}\r\n0\r\n\r\n", action::queue, "{\"a\":1}\0"s},
        {"chunked_3k", chunked_post + "c0c\r\n" + doc3k + "\r\n0\r\n\r\n", action::queue, doc3k + "\0"s},
        {"chunked_extensions_trailers",
         chunked_post + "3;a=b\r\n{\"a\r\n4;c\r\n\":1}\r\n0;d\r\nX: y\r\n\r\n", action::queue,
         "{\"a\":1}\0"s},
        {"chunked_bad_crlf", chunked_post + "7\r\n{\"a\":1}\n\r\n0\r\n\r\n", action::reject, ""},
        {"byte_order_mark", post + "\xEF\xBB\xBF[1,2]", action::queue, "[1,2]\0"s},
        {"hello", "POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello", action::reject, ""},
        {"garbage_after_start", post + "{\"a\": x}", action::reject, ""},
        {"put_chunked", "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
         action::queue, "ab"},
    };
    // Feeds the request in the pieces set by the cuts and stops at the first queue or reject; if
    // neither comes, the last answer stands.
    const auto final_answer = [](const std::string& request, const std::vector<std::size_t>& cuts) {
        ph_request_reader reader;
        ph_read_outcome out;
        std::size_t from = 0;
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            const std::size_t to = i < cuts.size() ? cuts[i] : request.size();
            out = reader.feed(request.data() + from, to - from);
            if (out.action == action::queue || out.action == action::reject) break;
            from = to;
        }
        return out;
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < r.request.size(); ++i) every.push_back(i);
        // No cuts feeds the request whole and every cuts it into single bytes; the loop below then
        // tries each two-piece split.
        for (const auto& cuts : {std::vector<std::size_t>{}, every}) {
            const auto out = final_answer(r.request, cuts);
            EXPECT_EQ(out.action, r.expected);
            EXPECT_EQ(out.message, r.message);
        }
        for (const std::size_t cut : every) {
            const auto out = final_answer(r.request, {cut});
            EXPECT_EQ(out.action, r.expected) << "cut at " << cut;
            EXPECT_EQ(out.message, r.message) << "cut at " << cut;
        }
    }
}

TEST(RequestReader, HeadLongerThanTheLimitIsRejected) {
    ph_limits limits;
    limits.max_head_bytes = 64;
    const std::string start = "GET / HTTP/1.0\r\nX: ";  // 19 bytes
    // 19 bytes of start, 41 of header value and 4 of blank line make exactly 64, which is
    // accepted; a GET without body then simply reads on.
    const std::string at_limit = start + std::string(64 - 19 - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(at_limit.size(), 64u);

    ph_request_reader fits(limits);
    EXPECT_EQ(fits.feed(at_limit.data(), at_limit.size()).action, action::read_more);

    // One more header byte, whether or not the head has ended yet.
    const std::string over = start + std::string(64 - 19 + 1, 'a');
    ph_request_reader unfinished(limits);
    EXPECT_EQ(unfinished.feed(over.data(), over.size()).action, action::reject);

    const std::string ended = start + std::string(64 - 19 - 3, 'a') + "\r\n\r\nbody";
    ph_request_reader finished(limits);
    EXPECT_EQ(finished.feed(ended.data(), ended.size()).action, action::reject);
}

TEST(RequestReader, DefaultHeadLimitIs64KiBFedInReads) {
    ph_request_reader reader;
    const std::string start = "GET / HTTP/1.0\r\nX: ";
    auto out = reader.feed(start.data(), start.size());
    const std::string chunk(8192, 'a');
    std::size_t fed = start.size();
    // After the 19-byte start, eight 8192-byte reads reach 65555, just past 65536, and the loop
    // stops there at the latest. The checks below therefore require the refusal on that read and
    // not earlier.
    while (out.action == action::read_more && fed <= 64 * 1024) {
        out = reader.feed(chunk.data(), chunk.size());
        fed += chunk.size();
    }
    EXPECT_EQ(out.action, action::reject);
    EXPECT_GT(fed, 64u * 1024);
    EXPECT_LE(fed, 64u * 1024 + chunk.size());
}

TEST(RequestReader, PostBodyThatNeverBecomesJsonIsRejectedPastTheLimit) {
    ph_limits limits;
    limits.max_body_bytes = 100;
    ph_request_reader reader(limits);
    const std::string head = post + "[" + std::string(99, ' ');
    // The body is '[' plus 99 blanks, 100 bytes that could still become a document; one more byte
    // passes max_body_bytes.
    EXPECT_EQ(reader.feed(head.data(), head.size()).action, action::read_more);  // 100 bytes
    EXPECT_EQ(reader.feed(" ", 1).action, action::reject);                      // 101 bytes
}

TEST(RequestReader, ValidDocumentLargerThanTheBodyLimitStillCompletes) {
    ph_limits limits;
    limits.max_body_bytes = 10;
    ph_request_reader reader(limits);
    const std::string req = post + "[" + std::string(50, ' ') + "]";
    // The body is 52 bytes, over the limit of 10, but its document completes within this feed, so
    // it is queued.
    EXPECT_EQ(reader.feed(req.data(), req.size()).action, action::queue);
}

TEST(RequestReader, NestingBeyondTheReadersLimitIsRejectedNotThrown) {
    ph_request_reader reader;
    const std::string req = post + std::string(5000, '[');
    ph_read_outcome out;
    // Depth 5000 must come back as reject; no exception may escape feed.
    EXPECT_NO_THROW(out = reader.feed(req.data(), req.size()));
    EXPECT_EQ(out.action, action::reject);
}

TEST(RequestReader, JsonCheckMatchesTheDefaultReader) {
    struct row {
        std::string body;
        ph_json_check expected;
    };
    const row rows[] = {
        {"{}", ph_json_check::valid},
        {"\"text\"", ph_json_check::valid},
        {"12", ph_json_check::valid},
        {"// comment\n{\"a\": 1} /* after */", ph_json_check::valid},
        {"{\"a\":", ph_json_check::incomplete},
        {"", ph_json_check::incomplete},
        {"\0{}"s, ph_json_check::incomplete},
        {"{}\0garbage"s, ph_json_check::valid},
    };
    // check_json accepts comments and any scalar, reports empty text and text that starts with a
    // zero as incomplete, and judges only the part before a zero byte.
    for (const auto& r : rows) EXPECT_EQ(check_json(r.body), r.expected) << r.body;
}

}  // namespace
}  // namespace korvanel::http
