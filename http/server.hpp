#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

#include "http/connection_manager.hpp"
#include "http/connection_owner.hpp"
#include "http/event_log.hpp"
#include "http/limits.hpp"
#include "http/message_queue.hpp"
#include "http/sender_policy.hpp"

namespace korvanel::http {

// The notification receiver: listens on every IPv4 interface, serves one
// request per connection and queues the bodies for the dispatcher.
//
// It holds against floods: connections are capped overall and per sender
// address, so are the request bytes they hold and the time a request may
// take; the queue is shared fairly between addresses. Past a cap it refuses
// the newcomer cheaply and keeps serving the rest, and says so through
// `events` once a minute per address, not once per connection.
//
// Threads: the constructor runs on the creating thread before `run`; `run`
// and every handler run on the receiver thread; `pop_message` is called from
// the dispatcher thread. The queue lock is the only state they share.
class ph_http_server final : private ph_connection_owner {
public:
    // Resolves `port` as a service name and listens; one accept is pending
    // when this returns. Throws boost::system::system_error on failure.
    explicit ph_http_server(const std::string& port, const ph_limits& limits = {},
                            ph_sender_policy policy = {}, ph_event_sink events = {});
    ph_http_server(const ph_http_server&) = delete;
    ph_http_server& operator=(const ph_http_server&) = delete;

    // Runs the event loop until it has no more work. The loop never runs dry
    // in service, because a finished accept always arms the next one.
    void run();

    // Closes the listener and every connection; `run` then returns. Callable
    // from any thread. The notifier never stops its receiver; tests and tools do.
    void stop();

    // Runs `task` inside the event loop, on the receiver thread.
    void post(std::function<void()> task);

    // Returns false, queueing nothing, when the queue or `sender`'s share
    // of it is full.
    bool push_message(std::string message, const boost::asio::ip::address& sender = {}) override;
    // `hook` runs after every body queued, outside the queue lock, on the
    // pushing thread: it wakes the consumer. Set it before `run`.
    void on_queued(std::function<void()> hook) { queued_hook_ = std::move(hook); }
    // The next body, taking senders in turn (each one's in the order they
    // came), or "" when the queue is empty.
    std::string pop_message();

    void handle_accept(const boost::system::error_code& ec);

    const ph_sender_policy& policy() const override { return policy_; }
    // A refusal, for the log (rate-limited). Any thread.
    void note_refusal(ph_refusal reason, const boost::asio::ip::address& sender) override;
    // Live connections; receiver thread only.
    const ph_connection_manager& connections() const { return connection_manager_; }

    // The port actually bound; differs from the requested one only for "0".
    unsigned short port() const { return port_; }
    // Accepts that failed so far; read from any thread.
    std::size_t failed_accepts() const { return failed_accepts_.load(); }

private:
    // What the connections see of this server; theirs alone.
    ph_connection_owner& as_owner() { return *this; }
    // The connections' budgets live in the connection set.
    void stop_connection(const ph_connection_ptr& c) override { connection_manager_.stop(c); }
    bool begin_linger() override { return connection_manager_.begin_linger(); }
    bool admit_bytes(std::size_t& held, std::size_t more) override {
        return connection_manager_.admit_bytes(held, more);
    }

    // A fresh next connection, then the one pending accept into it.
    void start_accept();
    void accept_into_next_connection();
    // The accepted connection, unless a cap or the policy turns it away.
    void admit_next_connection();
    void refuse_at_once(ph_reply::status_type status);

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    const ph_limits limits_;
    const ph_sender_policy policy_;
    ph_refusal_log refusals_;
    ph_connection_ptr new_connection_;
    ph_connection_manager connection_manager_;
    boost::asio::steady_timer accept_retry_;
    unsigned short port_ = 0;
    std::atomic<std::size_t> failed_accepts_{0};

    ph_message_queue queue_;
    std::function<void()> queued_hook_;
};

// True for accept errors that mean the process or system is out of sockets
// or memory: accepting again at once would only spin.
bool is_resource_exhaustion(const boost::system::error_code& ec);

}  // namespace korvanel::http
