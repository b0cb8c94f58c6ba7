#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "http/body_framing.hpp"
#include "http/chunked_decoder.hpp"
#include "http/json_scanner.hpp"
#include "http/limits.hpp"
#include "http/request.hpp"
#include "http/request_parser.hpp"

namespace korvanel::http {

// What a connection does after a read: the completion rule of the receiver,
// kept free of sockets so that it can be tested and fuzzed on its own.
struct ph_read_outcome {
    enum action_type {
        read_more,         // request not complete yet
        queue,             // push `message`, then reply 200
        reject,            // reply 400, queue nothing
        send_continue,     // write the interim "100 Continue", then read on
        await_late_bytes,  // read on, but reply 400 if the body's quiet pause
                           // (ph_limits::body_quiet_pause) passes without a byte
    };
    action_type action = read_more;
    std::string message;  // the queue entry, when action is `queue`
};

// Collects one request from successive reads.
//
// A request is complete once the head has ended and either the method is not
// exactly "POST" and a body byte has arrived, or the method is "POST" and the
// body so far (up to its first zero byte) parses as JSON. Content-Length does
// not delimit the body: senders rely on the JSON document delimiting itself,
// and some declare too few bytes. Around that rule:
// - a chunked body is decoded as it arrives and the rule applies to the
//   decoded bytes; the request ends with its last chunk, and only then is it
//   queued, so the sender has finished writing when the reply comes;
// - a UTF-8 byte order mark before the body is dropped;
// - a POST body that no later byte could turn into a document is refused at
//   once, and one still unfinished when its declared length is all there is
//   gets a short quiet pause for late bytes, then a refusal;
// - an HTTP/1.1 sender that expects "100 Continue" gets it once the head is in.
class ph_request_reader {
public:
    explicit ph_request_reader(const ph_limits& limits = {})
        : limits_(limits), chunks_(limits.max_chunk_line_bytes) {}

    ph_read_outcome feed(const char* data, std::size_t size);

    const ph_request& request() const { return request_; }
    const ph_request_parser& parser() const { return parser_; }

    // Whether the request itself shows that the sender has sent all of it:
    // its last chunk, its declared length, or (with neither) a POST body
    // whose document has ended. Otherwise an early reply may still meet the
    // sender writing.
    bool sender_finished() const;

private:
    ph_read_outcome judge_body();
    ph_read_outcome judge_post(bool mark_known, bool chunked, bool body_ended);
    ph_read_outcome wait() const;
    bool decode_chunks(std::size_t raw_from);
    bool skip_byte_order_mark(bool body_ended);
    bool over_body_limit() const;

    ph_limits limits_;
    ph_request request_;  // its body holds the body as the rule sees it
    ph_request_parser parser_;
    std::size_t bytes_received_ = 0;
    std::size_t raw_body_bytes_ = 0;  // body bytes as sent, framing and mark included
    std::optional<ph_body_framing> framing_;  // once the head is complete
    ph_chunked_decoder chunks_;
    bool continue_sent_ = false;
    bool mark_settled_ = false;  // whether the body starts with a byte order mark is known
    bool document_ended_ = false;
    ph_json_scanner scanner_;
};

}  // namespace korvanel::http
