/*
 * Sets up the IPv4 listener and drives the accept loop. Each accept lands in new_connection_.
 * handle_accept either retries after an error or passes the connection to admit_next_connection,
 * which starts it or refuses it according to the caps and the address policy, then arms the next
 * accept. Bodies come in through push_message into the shared queue, which pop_message drains from
 * another thread.
 */
#include "http/server.hpp"

#include "http/connection.hpp"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

namespace korvanel::http {

using boost::asio::ip::tcp;

// Several members read limits_ during construction, which works because limits_ is declared before
// them. new_connection_ must also exist before the body arms the first accept.
ph_http_server::ph_http_server(const std::string& port, const ph_limits& limits,
                               ph_sender_policy policy, ph_event_sink events)
    : acceptor_(io_),
      limits_(limits),
      policy_(std::move(policy)),
      refusals_(std::move(events), limits_.refusal_log_interval, limits_.policy_log_interval),
      new_connection_(std::make_shared<ph_http_connection>(io_, as_owner(), limits_)),
      connection_manager_(limits_),
      accept_retry_(io_),
      queue_(limits_) {
    tcp::resolver resolver(io_);
    const auto results = resolver.resolve(tcp::v4(), "", port,
                                          tcp::resolver::passive | tcp::resolver::address_configured);
    // resolve throws when nothing matches; otherwise the first result is the endpoint used.
    const tcp::endpoint endpoint = results.begin()->endpoint();

    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(tcp::socket::max_listen_connections);
    // For port "0" the system picks a free port, which is read back here.
    port_ = acceptor_.local_endpoint().port();
    accept_into_next_connection();
}

void ph_http_server::run() { io_.run(); }

void ph_http_server::stop() {
    // Posting keeps all closing on the receiver thread. Closing the acceptor ends the pending
    // accept with operation_aborted, and handle_accept then arms nothing new.
    boost::asio::post(io_, [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        accept_retry_.cancel();
        connection_manager_.stop_all();
    });
}

void ph_http_server::post(std::function<void()> task) { boost::asio::post(io_, std::move(task)); }

void ph_http_server::start_accept() {
    new_connection_ = std::make_shared<ph_http_connection>(io_, as_owner(), limits_);
    accept_into_next_connection();
}

void ph_http_server::accept_into_next_connection() {
    acceptor_.async_accept(new_connection_->socket(), new_connection_->peer(),
                           [this](const boost::system::error_code& ec) { handle_accept(ec); });
}

void ph_http_server::handle_accept(const boost::system::error_code& ec) {
    if (ec == boost::asio::error::operation_aborted || !acceptor_.is_open()) return;

    if (ec) {
        // One failed accept must not end accepting for good. When sockets
        // have run out, the backlog will fail again at once: wait a little.
        ++failed_accepts_;
        if (is_resource_exhaustion(ec)) {
            accept_retry_.expires_after(limits_.accept_retry_delay);
            accept_retry_.async_wait([this](const boost::system::error_code& wait_ec) {
                // stop cancels this timer, so wait_ec is then set; the is_open check covers a stop
                // that lands just as the timer expires.
                if (!wait_ec && acceptor_.is_open()) start_accept();
            });
        } else {
            start_accept();
        }
        return;
    }

    admit_next_connection();
}

void ph_http_server::admit_next_connection() {
    const boost::asio::ip::address sender = new_connection_->peer_address();
    // At the overall cap, an address outside the policy still gets 403 rather than 503, so the log
    // and the reply give the real reason.
    if (connection_manager_.size() >= limits_.max_connections) {
        // Out of room: answer and close on the spot, holding nothing, and
        // accept into the same object again.
        const bool allowed = policy_.allows(sender);
        note_refusal(allowed ? ph_refusal::too_many_connections : ph_refusal::address_not_allowed,
                     sender);
        refuse_at_once(allowed ? ph_reply::service_unavailable : ph_reply::forbidden);
        // The same object can be reused because refuse_at_once closed its socket without handing
        // it to anyone.
        accept_into_next_connection();
        return;
    }
    if (!policy_.allows(sender)) {
        note_refusal(ph_refusal::address_not_allowed, sender);
        connection_manager_.refuse(new_connection_, ph_reply::forbidden);
    } else if (connection_manager_.count_from(sender) >= limits_.max_connections_per_address) {
        note_refusal(ph_refusal::too_many_from_address, sender);
        connection_manager_.refuse(new_connection_, ph_reply::service_unavailable);
    } else {
        connection_manager_.start(new_connection_);
    }
    // The object now belongs to the manager, so start_accept makes a fresh one before the next
    // accept.
    start_accept();
}

void ph_http_server::refuse_at_once(ph_reply::status_type status) {
    static const std::string forbidden = ph_reply::stock_reply(ph_reply::forbidden).to_string();
    static const std::string unavailable =
        ph_reply::stock_reply(ph_reply::service_unavailable).to_string();
    const std::string& reply = status == ph_reply::forbidden ? forbidden : unavailable;
    auto& socket = new_connection_->socket();
    boost::system::error_code ignored;
    // A fresh socket's send buffer takes these few bytes whole, or not at all.
    socket.non_blocking(true, ignored);
    // Non-blocking mode keeps a full send buffer from stalling the loop. A short write or any
    // error is ignored, because the socket closes right after.
    socket.write_some(boost::asio::buffer(reply), ignored);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void ph_http_server::note_refusal(ph_refusal reason, const boost::asio::ip::address& sender) {
    refusals_.refused(reason, sender);
}

bool ph_http_server::push_message(std::string message, const boost::asio::ip::address& sender) {
    switch (queue_.push(std::move(message), sender)) {
    case ph_message_queue::push_result::queued:
        // The queue's lock is released by now: the hook may take its own.
        if (queued_hook_) queued_hook_();
        return true;
    case ph_message_queue::push_result::full:
        note_refusal(ph_refusal::queue_full, sender);
        return false;
    case ph_message_queue::push_result::sender_full:
        note_refusal(ph_refusal::sender_queue_full, sender);
        return false;
    }
    return false;
}

std::string ph_http_server::pop_message() { return queue_.pop(); }

// Only these four count as exhaustion; handle_accept retries any other accept error at once.
bool is_resource_exhaustion(const boost::system::error_code& ec) {
    namespace error = boost::asio::error;
    return ec == error::no_descriptors       // EMFILE / WSAEMFILE
           || ec == error::no_buffer_space   // ENOBUFS / WSAENOBUFS
           || ec == error::no_memory         // ENOMEM
           || ec == boost::system::errc::too_many_files_open_in_system;  // ENFILE
}

}  // namespace korvanel::http
