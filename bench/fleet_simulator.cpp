/*
 * Plays a fleet of HTTP receivers on loopback addresses for the sender benchmark. standard_fleet
 * gives each host an address and a role, and the constructor turns the roles into ready wire
 * replies and binds one acceptor per answering host, all on one port. Each accepted connection
 * reads one whole request with Beast, counts it, may record its text by address, then writes its
 * reply and closes, or, for a silent host, holds the socket open. run drives every socket on the
 * caller's thread until stop is called from another.
 */
#include "bench/fleet_simulator.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <random>
#include <stdexcept>

#include "http/reply.hpp"

namespace korvanel::bench {

namespace asio = boost::asio;
namespace beast_http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Serialized once per host by the constructor, so connections only write a stored string.
std::string wire_reply(int status) {
    return http::ph_reply::stock_reply(static_cast<http::ph_reply::status_type>(status)).to_string();
}

}  // namespace

// Host i gets 127.(first_octet + i/62500).(i/250 % 250).(i%250 + 1), so the last byte runs 1..250;
// i = 62751 gives 127.(first_octet+1).1.2. Every hundredth host, from i = 99, refuses and every
// hundredth, from i = 49, is silent, so 10,000 hosts give 100 of each.
std::vector<simulated_host> standard_fleet(std::size_t count, unsigned first_octet) {
    std::vector<simulated_host> hosts;
    hosts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto address = asio::ip::address_v4(
            {127, static_cast<unsigned char>(first_octet + i / (250 * 250)),
             static_cast<unsigned char>(i / 250 % 250), static_cast<unsigned char>(i % 250 + 1)});
        const int answer = i % 100 == 99 ? simulated_host::refuses
                           : i % 100 == 49 ? simulated_host::silent
                                           : 200;
        hosts.push_back({address, answer});
    }
    return hosts;
}

// One accepted connection: read a whole request, answer, close.
class fleet_simulator::connection : public std::enable_shared_from_this<connection> {
public:
    connection(fleet_simulator& owner, tcp::socket socket, std::size_t host)
        : owner_(owner), socket_(std::move(socket)), host_(host) {
        // The limit is raised above Beast's default so that a large body is still read whole and
        // counted.
        parser_.body_limit(8 * 1024 * 1024);
    }

    void start() {
        // The handler holds shared_from_this, which keeps the connection alive while a read or
        // write is pending, so it must be created by make_shared, as accept_next does.
        beast_http::async_read(socket_, buffer_, parser_,
                               [self = shared_from_this()](const error_code& ec, std::size_t) {
                                   self->on_request(ec);
                               });
    }

private:
    void on_request(const error_code& ec) {
        if (ec) return;  // the sender gave up or sent no request
        // Only a complete, parsed request counts; a read error returns before this.
        ++owner_.requests_;
        if (owner_.keep_requests_) {
            const auto& head = parser_.get();
            // Rebuilds the request as text for record, turning Beast's version 11 into "1.1".
            std::string request = std::string(head.method_string()) + " " + std::string(head.target()) +
                                  " HTTP/" + std::to_string(head.version() / 10) + "." +
                                  std::to_string(head.version() % 10) + "\r\n";
            for (const auto& field : parser_.get()) {
                request += std::string(field.name_string()) + ": " + std::string(field.value()) + "\r\n";
            }
            request += "\r\n" + parser_.get().body();
            // A second request from the same address replaces the first.
            owner_.record(owner_.hosts_[host_].address.to_string(), std::move(request));
        }
        const std::string& answer = owner_.answers_[host_];
        // An empty answer marks a silent host; the pending read keeps the connection alive until
        // the sender closes or the loop stops.
        if (answer.empty()) {
            // Silent: hold the connection until the sender closes it.
            socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](const error_code&, std::size_t) {});
            return;
        }
        // The buffer refers to owner_'s stored string, which outlives the write; the socket is
        // shut down and closed whether or not the write failed.
        asio::async_write(socket_, asio::buffer(answer), [self = shared_from_this()](const error_code&, std::size_t) {
            error_code ignored;
            self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
            self->socket_.close(ignored);
        });
    }

    fleet_simulator& owner_;
    tcp::socket socket_;
    // Index into both hosts_ and answers_.
    const std::size_t host_;
    boost::beast::flat_buffer buffer_;
    beast_http::request_parser<beast_http::string_body> parser_;
    char drain_[256];
};

fleet_simulator::fleet_simulator(std::vector<simulated_host> hosts, unsigned short port, bool keep_requests)
    : hosts_(std::move(hosts)), keep_requests_(keep_requests) {
    // answers_ runs parallel to hosts_; an answer of zero or below becomes empty, which on_request
    // takes as silent.
    for (const auto& host : hosts_) {
        answers_.push_back(host.answer > 0 ? wire_reply(host.answer) : std::string());
    }
    if (port != 0) {
        // A port given by the caller is tried once; a bind failure throws out of the constructor.
        listen_all(port);
        return;
    }
    // A port free on every address: try a few from the ephemeral range.
    std::mt19937 pick(std::random_device{}());
    // Binding can fail on any one address, so the acceptors of a failed attempt are dropped and
    // another port is drawn, up to 21 attempts before the last exception is rethrown.
    std::uniform_int_distribution<int> ports(20000, 59999);
    for (int attempt = 0;; ++attempt) {
        try {
            listen_all(static_cast<unsigned short>(ports(pick)));
            return;
        } catch (const std::exception&) {
            acceptors_.clear();
            host_of_acceptor_.clear();
            if (attempt == 20) throw;
        }
    }
}

fleet_simulator::~fleet_simulator() = default;

void fleet_simulator::listen_all(unsigned short port) {
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        // Refusing hosts get no acceptor, so a connection to their address is refused by the
        // system.
        if (hosts_[i].answer == simulated_host::refuses) continue;
        auto acceptor = std::make_unique<tcp::acceptor>(io_);
        const tcp::endpoint endpoint(hosts_[i].address, port);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(tcp::acceptor::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen();
        acceptors_.push_back(std::move(acceptor));
        // host_of_acceptor_ maps an acceptor's index back to its host's index.
        host_of_acceptor_.push_back(i);
    }
    port_ = port;
    // Accepts start only after every bind succeeded, so a failed attempt leaves no pending
    // operation behind.
    for (std::size_t a = 0; a < acceptors_.size(); ++a) accept_next(a);
}

void fleet_simulator::accept_next(std::size_t listener) {
    acceptors_[listener]->async_accept([this, listener](const error_code& ec, tcp::socket socket) {
        // operation_aborted means the acceptor was closed; any other error only skips that
        // connection and accepting goes on.
        if (ec == asio::error::operation_aborted) return;
        if (!ec) std::make_shared<connection>(*this, std::move(socket), host_of_acceptor_[listener])->start();
        accept_next(listener);
    });
}

void fleet_simulator::run() {
    // The work guard keeps run from returning while no operation is pending, so only stop ends it.
    const auto guard = asio::make_work_guard(io_);
    io_.run();
}

void fleet_simulator::stop() { io_.stop(); }

void fleet_simulator::record(const std::string& address, std::string request) {
    // record runs on the loop's thread while received may be called from another; received returns
    // a copy taken under the lock.
    const std::lock_guard lock(mutex_);
    received_[address] = std::move(request);
}

std::map<std::string, std::string> fleet_simulator::received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace korvanel::bench
