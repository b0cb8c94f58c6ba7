#pragma once

#include <chrono>
#include <cstddef>

namespace korvanel::http {

// Bounds that keep one sender, or a crowd of them, from exhausting the
// receiver. The defaults are the product's; tests shrink them to reach the
// edges quickly.
struct ph_limits {
    // Requests.
    std::size_t max_head_bytes = 64 * 1024;
    // A POST body that grows past this without becoming valid JSON is refused.
    std::size_t max_body_bytes = 1024 * 1024;
    // Quiet this long before the request completes: closed without a reply
    // (a sender mid-request never pauses that long; frees the slot early).
    std::chrono::milliseconds idle_timeout{15'000};
    // Whole request, first byte to last, as Beast's servers bound it: a
    // trickle of bytes must not hold a connection forever.
    std::chrono::milliseconds request_timeout{30'000};

    // Connections.
    // nginx's default worker_connections; half of a 1,024-descriptor limit.
    std::size_t max_connections = 512;
    // Twice the 32 a busy back end, or a few senders behind one NAT, open at once.
    std::size_t max_connections_per_address = 64;
    // Request bytes held by all connections together: 32 bodies of 1 MiB.
    std::size_t max_buffered_bytes = 32 * 1024 * 1024;
    // A connection holding less than this is never refused for memory, so
    // parked large bodies cannot starve ordinary notifications.
    std::size_t small_request_bytes = 16 * 1024;
    // Lingering closes (see linger_after_reply) at once; past it, close at once.
    std::size_t max_lingering = 32;

    // Queue.
    std::size_t max_queued_messages = 10'000;
    std::size_t max_queued_bytes = 64 * 1024 * 1024;
    // One address may hold half the queue, so one sender can never fill it.
    std::size_t max_queued_messages_per_address = 5'000;
    std::size_t max_queued_bytes_per_address = 32 * 1024 * 1024;

    // Pause before accepting again after the process ran out of sockets.
    std::chrono::milliseconds accept_retry_delay{100};

    // How a request body ends:
    // A POST whose declared Content-Length has arrived as an unfinished
    // document gets a 400 after this long without a byte; senders that count
    // characters instead of bytes send the rest well within it.
    std::chrono::milliseconds body_quiet_pause{1500};
    // After a refusal, or a reply while the sender may still be writing, what
    // it sends is read and dropped for up to this long (nginx's lingering
    // close): closing with unread bytes resets the connection, and a reset
    // can destroy the reply before the sender has read it.
    std::chrono::milliseconds linger_after_reply{1'000};
    // A chunk-size line, or a chunked body's trailer section, longer than
    // this is not framing any sender needs.
    std::size_t max_chunk_line_bytes = 4096;
    // Refusal lines in the log: at most one per address and reason this often.
    std::chrono::milliseconds refusal_log_interval{60'000};
    // ... and for senders that the administrator's policy refuses.
    std::chrono::milliseconds policy_log_interval{3'600'000};
};

}  // namespace korvanel::http
