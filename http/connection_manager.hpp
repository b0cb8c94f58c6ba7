#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <unordered_map>

#include <boost/asio/ip/address.hpp>

#include "http/limits.hpp"
#include "http/reply.hpp"

namespace korvanel::http {

class ph_http_connection;
using ph_connection_ptr = std::shared_ptr<ph_http_connection>;

// The live connections of one server and what they hold: how many come
// from each address, the request bytes of all of them, how many linger
// after a refusal. Touched by the receiver thread only.
class ph_connection_manager {
public:
    explicit ph_connection_manager(const ph_limits& limits = {}) : limits_(limits) {}
    ph_connection_manager(const ph_connection_manager&) = delete;
    ph_connection_manager& operator=(const ph_connection_manager&) = delete;

    void start(const ph_connection_ptr& c);
    // Joins the set only to answer `status` and close; counts for no address.
    void refuse(const ph_connection_ptr& c, ph_reply::status_type status);
    void stop(const ph_connection_ptr& c);
    void stop_all();

    std::size_t size() const { return connections_.size(); }
    std::size_t count_from(const boost::asio::ip::address& a) const;
    std::size_t buffered_bytes() const { return buffered_; }

    // A connection holding `held` bytes wants `more`: true, and `held`
    // grows, unless that would take all connections past the byte cap.
    bool admit_bytes(std::size_t& held, std::size_t more);
    // True when one more refused connection may linger.
    bool begin_linger();

private:
    void forget(const ph_http_connection& c, bool counted);

    const ph_limits& limits_;
    std::set<ph_connection_ptr> connections_;
    std::set<ph_connection_ptr> refusing_;  // a subset: not counted per address
    std::unordered_map<std::uint32_t, std::size_t> per_address_;  // IPv4 only
    std::size_t buffered_ = 0;
    std::size_t lingering_ = 0;
};

}  // namespace korvanel::http
