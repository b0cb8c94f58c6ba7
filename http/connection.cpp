#include "http/connection.hpp"

#include <string>

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

#include "http/server.hpp"

namespace korvanel::http {

ph_http_connection::ph_http_connection(boost::asio::io_context& io,
                                       ph_connection_manager& manager, ph_http_server& server,
                                       const ph_limits& limits)
    : socket_(io),
      reader_(limits),
      manager_(manager),
      server_(server),
      deadline_(io),
      idle_timeout_(limits.idle_timeout),
      pause_(io),
      body_quiet_pause_(limits.body_quiet_pause),
      linger_after_reply_(limits.linger_after_reply) {}

void ph_http_connection::start() {
    deadline_.expires_after(idle_timeout_);
    watch_deadline();
    read_more();
}

void ph_http_connection::stop() noexcept {
    boost::system::error_code ignored;
    socket_.close(ignored);
    deadline_.cancel();
    pause_.cancel();
}

void ph_http_connection::read_more() {
    socket_.async_read_some(boost::asio::buffer(buffer_),
                            [self = shared_from_this()](const boost::system::error_code& ec,
                                                        std::size_t n) { self->handle_read(ec, n); });
}

void ph_http_connection::handle_read(const boost::system::error_code& ec,
                                     std::size_t bytes_transferred) {
    if (ec) {
        if (ec != boost::asio::error::operation_aborted) manager_.stop(shared_from_this());
        return;
    }
    // Bytes that raced a quiet pause's 400: the reply stands.
    if (replying_) return;
    ++reads_;
    deadline_.expires_after(idle_timeout_);

    ph_read_outcome outcome = reader_.feed(buffer_.data(), bytes_transferred);
    switch (outcome.action) {
    case ph_read_outcome::read_more:
        read_more();
        break;
    case ph_read_outcome::send_continue:
        write_continue();
        break;
    case ph_read_outcome::await_late_bytes:
        start_quiet_pause();
        read_more();
        break;
    case ph_read_outcome::reject:
        write_reply(ph_reply::bad_request);
        break;
    case ph_read_outcome::queue:
        // Queue before replying: a sender that has read 200 knows its body is
        // already queued. A full queue is refused openly rather than dropped.
        write_reply(server_.push_message(std::move(outcome.message)) ? ph_reply::ok
                                                                     : ph_reply::service_unavailable);
        break;
    }
}

void ph_http_connection::write_reply(ph_reply::status_type status) {
    replying_ = true;
    reply_ = ph_reply::stock_reply(status);
    boost::asio::async_write(socket_, reply_.to_buffers(),
                             [self = shared_from_this()](const boost::system::error_code& ec,
                                                         std::size_t) { self->handle_write(ec); });
}

void ph_http_connection::handle_write(const boost::system::error_code& ec) {
    if (!ec) {
        if (!reader_.sender_finished()) {
            linger();
            return;
        }
        boost::system::error_code ignored;
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    }
    if (ec != boost::asio::error::operation_aborted) manager_.stop(shared_from_this());
}

// A sender that waits for "100 Continue" before its body would otherwise
// wait a second or more for nothing.
void ph_http_connection::write_continue() {
    static const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    boost::asio::async_write(socket_, boost::asio::buffer(interim),
                             [self = shared_from_this()](const boost::system::error_code& ec,
                                                         std::size_t) {
                                 if (!ec) {
                                     self->read_more();
                                 } else if (ec != boost::asio::error::operation_aborted) {
                                     self->manager_.stop(self);
                                 }
                             });
}

// The declared body is all here and still no document: if the sender adds
// nothing for a moment, that is all there will be.
void ph_http_connection::start_quiet_pause() {
    pause_.expires_after(body_quiet_pause_);
    pause_.async_wait([self = shared_from_this(), armed_at = reads_](
                          const boost::system::error_code& ec) {
        if (ec || armed_at != self->reads_ || self->replying_ || !self->socket_.is_open()) return;
        boost::system::error_code ignored;
        self->socket_.cancel(ignored);  // the pending read ends as operation_aborted
        self->write_reply(ph_reply::bad_request);
    });
}

// The reply is out but the sender may still be writing: send FIN, then read
// and drop whatever it still sends until it closes or the linger ends.
// Closing with unread bytes would answer them with a reset, and a reset can
// destroy the reply before the sender has read it (it does on Windows).
void ph_http_connection::linger() {
    boost::system::error_code ignored;
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    pause_.expires_after(linger_after_reply_);
    pause_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (!ec) self->manager_.stop(self);
    });
    drain();
}

void ph_http_connection::drain() {
    socket_.async_read_some(boost::asio::buffer(buffer_),
                            [self = shared_from_this()](const boost::system::error_code& ec,
                                                        std::size_t) {
                                if (!ec) {
                                    self->drain();
                                } else if (ec != boost::asio::error::operation_aborted) {
                                    self->manager_.stop(self);  // the sender has closed
                                }
                            });
}

// One wait at a time; every read pushes the expiry forward, which wakes this
// wait early, so it re-checks the expiry instead of trusting the error code.
void ph_http_connection::watch_deadline() {
    deadline_.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        if (!self->socket_.is_open()) return;
        if (self->deadline_.expiry() <= boost::asio::steady_timer::clock_type::now()) {
            self->manager_.stop(self);
            return;
        }
        self->watch_deadline();
    });
}

}  // namespace korvanel::http
