#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

#include "http/connection_owner.hpp"
#include "http/limits.hpp"
#include "http/reply.hpp"
#include "http/request_reader.hpp"

namespace korvanel::http {

// One accepted TCP connection carrying exactly one request. It stays alive
// while its owner's set or an outstanding handler holds a pointer to it.
class ph_http_connection : public std::enable_shared_from_this<ph_http_connection> {
public:
    ph_http_connection(boost::asio::io_context& io, ph_connection_owner& owner,
                       const ph_limits& limits);
    ph_http_connection(const ph_http_connection&) = delete;
    ph_http_connection& operator=(const ph_http_connection&) = delete;

    boost::asio::ip::tcp::socket& socket() { return socket_; }
    // Filled by the accept: who is on the other end.
    boost::asio::ip::tcp::endpoint& peer() { return peer_; }
    boost::asio::ip::address peer_address() const { return peer_.address(); }

    void start();
    // Turns the sender away at once: the stock reply, nothing read or queued.
    void refuse(ph_reply::status_type status);
    // Closes the socket; pending operations complete with operation_aborted.
    // A close error is of no use to anyone here, so it never throws.
    void stop() noexcept;

    void handle_read(const boost::system::error_code& ec, std::size_t bytes_transferred);
    void handle_write(const boost::system::error_code& ec);

    // Request bytes this connection holds, as its manager counts them.
    std::size_t buffered_bytes() const { return buffered_; }
    bool lingering() const { return lingering_; }

private:
    void read_more();
    void write_reply(ph_reply::status_type status);
    void watch_deadline();
    // The read path's own waits and writes around the reply.
    void write_continue();
    void start_quiet_pause();

    // Bounds of one connection: its share of the buffered bytes, the idle
    // and whole-request deadlines, the sender's token, the lingering close.
    bool admit(std::size_t bytes);
    void restart_idle_wait();
    bool authorized(const ph_read_outcome& outcome);
    void refuse_request(ph_reply::status_type status);
    void discard(std::size_t bytes);

    boost::asio::ip::tcp::socket socket_;
    std::array<char, 8192> buffer_;
    ph_request_reader reader_;
    ph_reply reply_;
    ph_connection_owner& owner_;
    boost::asio::steady_timer deadline_;
    std::chrono::milliseconds idle_timeout_;

    const ph_limits& limits_;
    boost::asio::ip::tcp::endpoint peer_;
    boost::asio::steady_timer::time_point request_deadline_{};
    std::size_t buffered_ = 0;
    std::size_t discarded_ = 0;
    // The quiet pause before refusing an unfinished body.
    boost::asio::steady_timer pause_;
    std::uint64_t reads_ = 0;  // a quiet pause armed before the latest read is void
    bool token_checked_ = false;
    bool refused_ = false;  // the reply turns the sender away: linger after it
    bool lingering_ = false;
    bool replying_ = false;
};

}  // namespace korvanel::http
