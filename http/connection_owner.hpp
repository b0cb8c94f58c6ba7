#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <memory>
#include <string>

#include "http/event_log.hpp"
#include "http/sender_policy.hpp"

namespace korvanel::http {

class ph_http_connection;

// What a connection asks of the server that accepted it: the shared byte
// and lingering budgets, the queue, the refusal log and the sender policy.
// The connection sees its owner only through this, so it needs neither the
// server nor the connection set.
class ph_connection_owner {
public:
    // Drops `c` from the live set and closes it.
    virtual void stop_connection(const std::shared_ptr<ph_http_connection>& c) = 0;
    // True when one more refused connection may linger.
    virtual bool begin_linger() = 0;
    // A connection holding `held` bytes wants `more`: true, and `held`
    // grows, unless that would take all connections past the byte cap.
    virtual bool admit_bytes(std::size_t& held, std::size_t more) = 0;
    // Queues a body; false when the queue or the sender's share is full.
    virtual bool push_message(std::string message, const boost::asio::ip::address& sender) = 0;
    virtual void note_refusal(ph_refusal reason, const boost::asio::ip::address& sender) = 0;
    virtual const ph_sender_policy& policy() const = 0;

protected:
    ~ph_connection_owner() = default;
};

}  // namespace korvanel::http
