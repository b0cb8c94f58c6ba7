/*
 * Sends one document as an HTTP POST to many hosts on a single Asio event loop. fleet_run starts
 * an attempt for each host while fewer than `parallel` are in flight, keeps it in the host's
 * `active_` slot, and launches the next host as each one finishes. An attempt arms its deadline,
 * then connects at once to a numeric address or asks the run's lookup pool to resolve a name, then
 * writes the request and reads the reply together. An attempt reports through finish, which closes
 * its socket and timer and hands the result to the run; handlers that complete later see
 * `finished_` and return.
 */
#include "tools/fleet.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <optional>

#include "tools/lookup.hpp"

namespace korvanel::send {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;
using clock = std::chrono::steady_clock;

// Replies past this are cut: only the status line matters.
constexpr std::size_t max_reply_body = 64 * 1024;
// Lookups at once, for fleets given by name.
constexpr unsigned lookup_threads = 16;

using request_type = http::request<http::span_body<const char>>;

// Formats whole milliseconds as seconds with trailing zeros dropped: 2500 gives "2.5 s", 10000
// gives "10 s", 50 gives "0.05 s".
std::string seconds_text(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 and dropping the leading 1 pads the remainder to three digits, so 50 ms
        // becomes "050" and not "50".
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += '.' + fraction;
    }
    return text + " s";
}

// An IPv6 literal needs brackets to keep its colons apart from the port.
std::string with_port(const std::string& host, const std::string& port) {
    // A host already in brackets is kept as it is; any other host with a colon is taken as IPv6,
    // so "::1" with "8086" gives "[::1]:8086".
    const bool bare_ipv6 = host.find(':') != std::string::npos && !host.starts_with("[");
    return bare_ipv6 ? "[" + host + "]:" + port : host + ":" + port;
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    return with_port(endpoint.address().to_string(), std::to_string(endpoint.port()));
}

std::string first_line(std::string_view bytes) {
    // When neither CR nor LF occurs, `end` is npos and the min caps the cut at 80 bytes; substr
    // clamps it to a shorter text.
    const auto end = bytes.find_first_of("\r\n");
    return std::string(bytes.substr(0, std::min<std::size_t>(end, 80)));
}

class fleet_run;

// One host: look up, connect, write the request and read the reply within
// the deadline. The write and the read run side by side, because a receiver
// may answer and close before the last byte of the request has gone out.
class attempt : public std::enable_shared_from_this<attempt> {
public:
    attempt(fleet_run& run, std::size_t index, std::string host);
    void start();
    void looked_up(const error_code& ec, const lookup_pool::endpoints& found);

private:
    void connect(const lookup_pool::endpoints& found);
    void on_connect(const error_code& ec, const tcp::endpoint& endpoint);
    void on_read(const error_code& ec);
    void on_deadline();
    void finish(outcome what, std::string detail);

    fleet_run& run_;
    const std::size_t index_;
    host_result result_;
    const std::string where_;  // host:port as given, for messages
    const clock::time_point started_ = clock::now();
    tcp::socket socket_;
    asio::steady_timer deadline_;
    request_type request_;
    boost::beast::flat_buffer buffer_;
    http::response_parser<http::string_body> parser_;
    // These flags record the phase: on_deadline words its message from `looking_up_` and
    // `connected_`, and every handler returns at once when `finished_` is set.
    bool looking_up_ = false;
    bool connected_ = false;
    bool finished_ = false;
};

class fleet_run {
public:
    // The run keeps references to the hosts, the delivery and the callback, so they must outlive
    // it; deliver keeps the run on its own stack. `active_` starts with one empty slot per host.
    fleet_run(const std::vector<std::string>& hosts, const delivery& what,
              const std::function<void(const host_result&)>& on_result)
        : hosts_(hosts), what_(what), on_result_(on_result), active_(hosts.size()) {}

    // io_.run returns once no handler is pending, that is after every attempt has finished and its
    // cancelled operations have drained.
    void run() {
        launch_more();
        io_.run();
    }

    asio::io_context& io() { return io_; }
    const delivery& what() const { return what_; }

    // The pool is built on the first name to resolve, so a fleet of addresses starts no threads.
    // The answer captures the run and the index, not the attempt, and finds the attempt through
    // its slot, which is empty once that host has finished.
    void look_up(std::size_t index, const std::string& host) {
        if (!lookups_) lookups_.emplace(io_, lookup_threads);
        lookups_->lookup(host, what_.port, [this, index](const error_code& ec,
                                                         const lookup_pool::endpoints& found) {
            // The host may have timed out while its lookup ran.
            if (const auto a = active_[index]) a->looked_up(ec, found);
        });
    }

    // The result is reported before the slot is emptied; the attempt itself lives on in the
    // handler that called finish until that handler returns. The freed place goes at once to the
    // next waiting host.
    void finished(std::size_t index, const host_result& result) {
        on_result_(result);
        active_[index].reset();
        --in_flight_;
        launch_more();
    }

private:
    void launch_more() {
        // With `parallel` 256 and 1000 hosts, the first call starts hosts 0 to 255, and each call
        // from finished starts one more until `next_` reaches 1000.
        while (in_flight_ < what_.parallel && next_ < hosts_.size()) {
            const std::size_t index = next_++;
            ++in_flight_;
            active_[index] = std::make_shared<attempt>(*this, index, hosts_[index]);
            active_[index]->start();
        }
    }

    asio::io_context io_{1};
    const std::vector<std::string>& hosts_;
    const delivery& what_;
    const std::function<void(const host_result&)>& on_result_;
    // The hosts in flight; a finished host's slot is emptied at once, so a
    // fleet of any size holds only `parallel` connections' worth of memory.
    std::vector<std::shared_ptr<attempt>> active_;
    std::size_t next_ = 0;
    unsigned in_flight_ = 0;
    std::optional<lookup_pool> lookups_;  // destroyed before the loop
};

attempt::attempt(fleet_run& run, std::size_t index, std::string host)
    : run_(run),
      index_(index),
      where_(with_port(host, run.what().port)),
      socket_(run.io()),
      deadline_(run.io()) {
    result_.host = std::move(host);
    const delivery& what = run.what();
    request_.method(http::verb::post);
    request_.target("/");
    request_.version(10);
    request_.set(http::field::host, where_);
    request_.set(http::field::user_agent, "korvanel-send");
    request_.set(http::field::content_type, "application/json; charset=utf-8");
    if (what.token) request_.set(http::field::authorization, "Bearer " + *what.token);
    // The span body refers to the shared document's bytes, so every attempt sends the same buffer;
    // `what` holds the document for the whole run.
    request_.body() = {what.document->data(), what.document->size()};
    request_.prepare_payload();
    // A longer reply body stops the read with an error, but on_read still reports the status once
    // the header is parsed.
    parser_.body_limit(max_reply_body);
}

void attempt::start() {
    // Armed before the lookup or connect, the deadline bounds the whole attempt; its handler skips
    // the operation_aborted that finish's cancel produces.
    deadline_.expires_after(run_.what().timeout);
    deadline_.async_wait([self = shared_from_this()](const error_code& ec) {
        if (!ec) self->on_deadline();
    });
    std::string literal = result_.host;
    if (literal.size() > 2 && literal.front() == '[' && literal.back() == ']') {
        literal = literal.substr(1, literal.size() - 2);
    }
    error_code not_numeric;
    const auto address = asio::ip::make_address(literal, not_numeric);
    // A numeric host skips the lookup pool and connects straight away; a name sets `looking_up_`,
    // so a deadline in that phase reports no address.
    if (!not_numeric) {
        connect({tcp::endpoint(address, static_cast<unsigned short>(std::stoul(run_.what().port)))});
        return;
    }
    looking_up_ = true;
    run_.look_up(index_, result_.host);
}

void attempt::looked_up(const error_code& ec, const lookup_pool::endpoints& found) {
    looking_up_ = false;
    if (finished_) return;
    // A lookup that succeeds with no address is unresolved too; the system's message is added only
    // when there is an error.
    if (ec || found.empty()) {
        finish(outcome::unresolved,
               "cannot resolve host " + result_.host + (ec ? ": " + ec.message() : std::string{}));
        return;
    }
    connect(found);
}

void attempt::connect(const lookup_pool::endpoints& found) {
    // The first candidate is recorded before connecting, so a host that fails or times out while
    // connecting still reports an address; a successful connect replaces it with the endpoint that
    // answered.
    result_.address = endpoint_text(found.front());
    asio::async_connect(socket_, found,
                        [self = shared_from_this()](const error_code& ec, const tcp::endpoint& endpoint) {
                            self->on_connect(ec, endpoint);
                        });
}

void attempt::on_connect(const error_code& ec, const tcp::endpoint& endpoint) {
    if (finished_) return;
    if (ec) {
        // Refused is reported only when the error async_connect hands back is connection_refused;
        // any other connect error is a plain failure.
        if (ec == asio::error::connection_refused) {
            finish(outcome::refused, "connection refused by " + where_);
        } else {
            finish(outcome::failed, "cannot connect to " + where_ + ": " + ec.message());
        }
        return;
    }
    connected_ = true;
    result_.address = endpoint_text(endpoint);
    // A failed write shows in the read too (a reset, or a close without a
    // reply); a receiver that answered before taking every byte is fine.
    http::async_write(socket_, request_, [self = shared_from_this()](const error_code&, std::size_t) {});
    http::async_read(socket_, buffer_, parser_,
                     [self = shared_from_this()](const error_code& ec, std::size_t) { self->on_read(ec); });
}

void attempt::on_read(const error_code& ec) {
    if (finished_) return;
    // The header check comes before any error check, so a status counts even when the read ended
    // in an error: a 200 whose body passes 64 KiB fails on the body limit, yet the host is
    // delivered.
    if (parser_.is_header_done()) {
        // A reply whose body was cut short or overlong still has its status.
        const auto& reply = parser_.get();
        result_.status = static_cast<int>(reply.result_int());
        result_.status_line = "HTTP/" + std::to_string(reply.version() / 10) + "." +
                              std::to_string(reply.version() % 10) + " " +
                              std::to_string(result_.status);
        if (!reply.reason().empty()) result_.status_line += " " + std::string(reply.reason());
        if (result_.status == 200) {
            finish(outcome::delivered, {});
        } else {
            finish(outcome::answered, "the receiver answered " + result_.status_line);
        }
        return;
    }
    if (ec == http::error::end_of_stream) {
        finish(outcome::failed, where_ + " closed the connection without a reply");
    } else if (ec.category() == http::make_error_code(http::error::bad_version).category()) {
        const auto bytes = buffer_.data();
        finish(outcome::failed,
               "not an HTTP reply: " +
                   first_line({static_cast<const char*>(bytes.data()), bytes.size()}));
    } else {
        finish(outcome::failed, "connection to " + where_ + " lost: " + ec.message());
    }
}

// The message names the phase that ran out of time: the lookup, the wait for a reply after
// connecting, or the connect itself.
void attempt::on_deadline() {
    if (finished_) return;
    const std::string within = " within " + seconds_text(run_.what().timeout);
    if (looking_up_) {
        finish(outcome::timed_out, "no address for " + result_.host + within);
    } else if (connected_) {
        finish(outcome::timed_out, "no reply from " + where_ + within);
    } else {
        finish(outcome::timed_out, "no connection to " + where_ + within);
    }
}

void attempt::finish(outcome what, std::string detail) {
    // Set first, so that the handlers aborted by the close below return without acting.
    finished_ = true;
    deadline_.cancel();
    error_code ignored;
    socket_.close(ignored);  // pending operations end with operation_aborted
    result_.outcome = what;
    result_.detail = std::move(detail);
    result_.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started_);
    // finished may empty this attempt's slot and start new attempts; the attempt stays alive
    // through the shared pointer of the handler that led here.
    run_.finished(index_, result_);
}

}  // namespace

const char* outcome_name(outcome o) {
    switch (o) {
    case outcome::delivered:
        return "delivered";
    case outcome::answered:
        return "answered";
    case outcome::refused:
        return "refused";
    case outcome::timed_out:
        return "timed_out";
    case outcome::unresolved:
        return "unresolved";
    case outcome::failed:
        break;
    }
    return "failed";
}

void deliver(const std::vector<std::string>& hosts, const delivery& what,
             const std::function<void(const host_result&)>& on_result) {
    // With no host there is nothing to wait for, so no loop or pool is built; otherwise the call
    // blocks until every host has a result.
    if (hosts.empty()) return;
    fleet_run run(hosts, what, on_result);
    run.run();
}

}  // namespace korvanel::send
