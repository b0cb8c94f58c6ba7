#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/ip/address.hpp>

#include "http/limits.hpp"

namespace korvanel::http {

// Received bodies on their way to the dispatcher, fair between senders:
// each sender address has its own first-in, first-out line, may hold only
// its share of the whole, and pops take the senders in turn. So one sender
// flooding the receiver delays another's alert by one turn, not by the
// flood. Pushed on the receiver thread, popped on the dispatcher's; one lock.
class ph_message_queue {
public:
    using address = boost::asio::ip::address;

    enum class push_result {
        queued,
        full,         // the whole queue is at its limit
        sender_full,  // this sender holds its whole share
    };

    explicit ph_message_queue(const ph_limits& limits = {});
    ph_message_queue(const ph_message_queue&) = delete;
    ph_message_queue& operator=(const ph_message_queue&) = delete;

    push_result push(std::string message, const address& sender = {});
    // The next body in turn, or "" when there is none.
    std::string pop();

    std::size_t size() const;

private:
    struct sender_line {
        std::deque<std::string> messages;
        std::size_t bytes = 0;
    };

    const ph_limits limits_;
    mutable std::mutex mutex_;
    std::map<address, sender_line> lines_;  // guarded by mutex_; no empty line
    std::deque<address> turns_;             // guarded by mutex_; each line once
    std::size_t messages_ = 0;              // guarded by mutex_
    std::size_t bytes_ = 0;                 // guarded by mutex_
};

}  // namespace korvanel::http
