/*
 * Keeps a server's connection set and the admission totals. start counts a connection against its
 * peer's address. refuse adds a connection to the set and to refusing_ without that count. stop
 * and stop_all pass each connection to forget, which returns its buffered bytes and linger slot to
 * the shared totals and lowers the address count only for counted connections.
 */
#include "http/connection_manager.hpp"

#include "http/connection.hpp"

namespace korvanel::http {

namespace {

// The key of an address in the per-address count. The receiver listens on
// IPv4 only; anything else shares one count.
std::uint32_t address_key(const boost::asio::ip::address& a) {
    // Every non-IPv4 address maps to key 0.
    return a.is_v4() ? a.to_v4().to_uint() : 0;
}

}  // namespace

void ph_connection_manager::start(const ph_connection_ptr& c) {
    connections_.insert(c);
    ++per_address_[address_key(c->peer_address())];
    c->start();
}

void ph_connection_manager::refuse(const ph_connection_ptr& c, ph_reply::status_type status) {
    connections_.insert(c);
    refusing_.insert(c);
    c->refuse(status);
}

void ph_connection_manager::stop(const ph_connection_ptr& c) {
    // Only a connection still in the set is forgotten, so a second stop for the same connection
    // does not subtract its totals twice.
    if (connections_.erase(c) != 0) forget(*c, refusing_.erase(c) == 0);
    c->stop();
}

void ph_connection_manager::stop_all() {
    // The set is emptied before any connection is stopped, so later stop calls for these
    // connections find nothing to forget. The clear leaves the moved-from set in a known state.
    const auto all = std::move(connections_);
    connections_.clear();
    for (const auto& c : all) {
        forget(*c, refusing_.erase(c) == 0);
        c->stop();
    }
}

std::size_t ph_connection_manager::count_from(const boost::asio::ip::address& a) const {
    const auto found = per_address_.find(address_key(a));
    return found == per_address_.end() ? 0 : found->second;
}

bool ph_connection_manager::admit_bytes(std::size_t& held, std::size_t more) {
    const std::size_t after = held + more;
    // A connection whose total stays within small_request_bytes passes the cap. With a limit of
    // 4096, held 3000 and more 1000 is admitted even when buffered_ is over max_buffered_bytes,
    // and buffered_ still grows by 1000.
    if (after > limits_.small_request_bytes && buffered_ + more > limits_.max_buffered_bytes) {
        return false;
    }
    held = after;
    buffered_ += more;
    return true;
}

bool ph_connection_manager::begin_linger() {
    if (lingering_ >= limits_.max_lingering) return false;
    ++lingering_;
    return true;
}

void ph_connection_manager::forget(const ph_http_connection& c, bool counted) {
    buffered_ -= c.buffered_bytes();
    if (c.lingering()) --lingering_;
    if (!counted) return;
    const auto found = per_address_.find(address_key(c.peer_address()));
    if (found != per_address_.end() && --found->second == 0) per_address_.erase(found);
}

}  // namespace korvanel::http
