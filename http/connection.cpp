#include "http/connection.hpp"

#include <algorithm>
#include <string>

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

namespace korvanel::http {

ph_http_connection::ph_http_connection(boost::asio::io_context& io, ph_connection_owner& owner,
                                       const ph_limits& limits)
    : socket_(io),
      reader_(limits),
      owner_(owner),
      deadline_(io),
      idle_timeout_(limits.idle_timeout),
      limits_(limits),
      pause_(io) {}

void ph_http_connection::start() {
    request_deadline_ = boost::asio::steady_timer::clock_type::now() + limits_.request_timeout;
    restart_idle_wait();
    watch_deadline();
    read_more();
}

void ph_http_connection::refuse(ph_reply::status_type status) {
    // Bounded like any request: a sender that reads nothing cannot hold it.
    request_deadline_ = boost::asio::steady_timer::clock_type::now() + limits_.request_timeout;
    restart_idle_wait();
    watch_deadline();
    refuse_request(status);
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
        if (ec != boost::asio::error::operation_aborted) owner_.stop_connection(shared_from_this());
        return;
    }
    if (lingering_) return discard(bytes_transferred);
    // Bytes that raced a quiet pause's 400: the reply stands.
    if (replying_) return;
    ++reads_;
    if (!admit(bytes_transferred)) return;
    restart_idle_wait();

    ph_read_outcome outcome = reader_.feed(buffer_.data(), bytes_transferred);
    if (!authorized(outcome)) return;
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
        write_reply(owner_.push_message(std::move(outcome.message), peer_.address())
                        ? ph_reply::ok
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
        boost::system::error_code ignored;
        // Decided from the request alone: asking the socket for unread bytes
        // would cost a system call on every connection.
        const bool sender_may_write = refused_ || !reader_.sender_finished();
        if (sender_may_write && owner_.begin_linger()) {
            // Closing with unread input would reset the connection, and a
            // reset may throw our reply away before the sender reads it (it
            // does on Windows): send FIN, then read and drop what still comes
            // until the sender closes or the linger ends.
            lingering_ = true;
            pause_.cancel();
            socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            deadline_.expires_after(limits_.linger_after_reply);
            read_more();
            return;
        }
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    }
    if (ec != boost::asio::error::operation_aborted) owner_.stop_connection(shared_from_this());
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
                                     self->owner_.stop_connection(self);
                                 }
                             });
}

// The declared body is all here and still no document: if the sender adds
// nothing for a moment, that is all there will be.
void ph_http_connection::start_quiet_pause() {
    pause_.expires_after(limits_.body_quiet_pause);
    pause_.async_wait([self = shared_from_this(), armed_at = reads_](
                          const boost::system::error_code& ec) {
        if (ec || armed_at != self->reads_ || self->replying_ || !self->socket_.is_open()) return;
        boost::system::error_code ignored;
        self->socket_.cancel(ignored);  // the pending read ends as operation_aborted
        self->write_reply(ph_reply::bad_request);
    });
}

// One wait at a time; every read pushes the expiry forward, which wakes this
// wait early, so it re-checks the expiry instead of trusting the error code.
void ph_http_connection::watch_deadline() {
    deadline_.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        if (!self->socket_.is_open()) return;
        const auto now = boost::asio::steady_timer::clock_type::now();
        if (self->deadline_.expiry() <= now) {
            if (!self->replying_) {
                self->owner_.note_refusal(now >= self->request_deadline_ ? ph_refusal::request_timeout
                                                                          : ph_refusal::idle_timeout,
                                           self->peer_.address());
            }
            self->owner_.stop_connection(self);
            return;
        }
        self->watch_deadline();
    });
}

// Everything a connection holds counts against the receiver's byte cap,
// except the first few KiB, which every ordinary notification fits in.
bool ph_http_connection::admit(std::size_t bytes) {
    if (owner_.admit_bytes(buffered_, bytes)) return true;
    owner_.note_refusal(ph_refusal::too_many_bytes, peer_.address());
    refuse_request(ph_reply::service_unavailable);
    return false;
}

// The idle wait never runs past the whole request's deadline.
void ph_http_connection::restart_idle_wait() {
    deadline_.expires_at(std::min(boost::asio::steady_timer::clock_type::now() + idle_timeout_,
                                  request_deadline_));
}

// The token is checked once the head is complete: a sender without it
// is answered before its body is read, and nothing of it is queued.
bool ph_http_connection::authorized(const ph_read_outcome& outcome) {
    const ph_sender_policy& policy = owner_.policy();
    if (token_checked_ || !policy.requires_token() || outcome.action == ph_read_outcome::reject) {
        return true;
    }
    if (outcome.action != ph_read_outcome::queue &&
        reader_.parser().current_state() < ph_request_parser::body_begin) {
        return true;  // head not complete yet
    }
    token_checked_ = true;
    if (policy.authorizes(reader_.request())) return true;
    owner_.note_refusal(ph_refusal::token_missing, peer_.address());
    refuse_request(ph_reply::unauthorized);
    return false;
}

void ph_http_connection::refuse_request(ph_reply::status_type status) {
    refused_ = true;
    write_reply(status);
}

// While lingering: drop what the sender still sends, a bounded amount,
// then close.
void ph_http_connection::discard(std::size_t bytes) {
    discarded_ += bytes;
    if (discarded_ > limits_.max_head_bytes) {
        owner_.stop_connection(shared_from_this());
        return;
    }
    read_more();
}

}  // namespace korvanel::http
