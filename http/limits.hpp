#pragma once

#include <chrono>
#include <cstddef>

namespace korvanel::http {

// Bounds that keep one sender from exhausting the receiver. The defaults are
// the product's; tests shrink them to reach the edges quickly.
struct ph_limits {
    std::size_t max_head_bytes = 64 * 1024;
    // A POST body that grows past this without becoming valid JSON is refused.
    std::size_t max_body_bytes = 1024 * 1024;
    // A connection that receives nothing this long before its request
    // completes is closed without a reply.
    std::chrono::milliseconds idle_timeout{60'000};
    std::size_t max_queued_messages = 10'000;
    std::size_t max_queued_bytes = 64 * 1024 * 1024;
    // Pause before accepting again after the process ran out of sockets.
    std::chrono::milliseconds accept_retry_delay{100};

    // How a request body ends:
    // A POST whose declared Content-Length has arrived as an unfinished
    // document gets a 400 after this long without a byte; senders that count
    // characters instead of bytes send the rest well within it.
    std::chrono::milliseconds body_quiet_pause{1500};
    // After a reply, what the sender still sends is read and dropped for up to
    // this long: closing with unread bytes resets the connection, and a reset
    // can destroy the reply before the sender has read it.
    std::chrono::milliseconds linger_after_reply{2000};
    // A chunk-size line, or a chunked body's trailer section, longer than
    // this is not framing any sender needs.
    std::size_t max_chunk_line_bytes = 4096;
};

}  // namespace korvanel::http
