#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/ip/address.hpp>

namespace korvanel::http {

// Where the receiver writes what an administrator should know (the service
// hands it the diagnostic log). Called on the receiver thread only.
using ph_event_sink = std::function<void(std::string_view line)>;

// Why the receiver turned a sender away or cut it off.
enum class ph_refusal {
    address_not_allowed,    // the administrator's AllowedSenders
    token_missing,          // no or a wrong "Authorization: Bearer" token
    too_many_connections,   // all connections in use
    too_many_from_address,  // this address holds its share of connections
    too_many_bytes,         // request bytes held by all connections at the cap
    queue_full,             // the whole queue at its limit
    sender_queue_full,      // this address holds its share of the queue
    idle_timeout,           // nothing arrived for too long mid-request
    request_timeout,        // the whole request took too long
};

std::string_view describe(ph_refusal reason);

// Refusal lines at most once per address and reason per interval, so a
// flood writes a line a minute instead of one per connection; the next line
// says how many refusals went unwritten in between. Remembers a bounded
// number of addresses: a flood from many addresses cannot grow it for ever.
// Any thread; the sink is called under the log's own lock.
class ph_refusal_log {
public:
    using clock = std::chrono::steady_clock;

    ph_refusal_log(ph_event_sink sink, clock::duration interval, clock::duration policy_interval,
                   std::size_t max_remembered = 4096);
    ph_refusal_log(const ph_refusal_log&) = delete;
    ph_refusal_log& operator=(const ph_refusal_log&) = delete;

    // Returns true when a line was written.
    bool refused(ph_refusal reason, const boost::asio::ip::address& sender,
                 clock::time_point now = clock::now());

    std::size_t remembered() const;

private:
    struct entry {
        clock::time_point written;
        std::size_t unwritten = 0;
    };
    using key = std::pair<boost::asio::ip::address, ph_refusal>;

    clock::duration interval_for(ph_refusal reason) const;
    void make_room(clock::time_point now);

    mutable std::mutex mutex_;
    ph_event_sink sink_;
    clock::duration interval_;
    clock::duration policy_interval_;
    std::size_t max_remembered_;
    std::map<key, entry> last_;  // guarded by mutex_
};

}  // namespace korvanel::http
