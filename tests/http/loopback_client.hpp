#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "http/server.hpp"

namespace korvanel::http::testing {

using namespace std::chrono_literals;

// A blocking test client on 127.0.0.1 whose reads have a time limit, so a
// test can tell "no reply yet" from "closed". Given another loopback
// address (127.0.0.2, ...) it plays a sender on another machine.
class loopback_client {
public:
    explicit loopback_client(unsigned short port, const std::string& from = "127.0.0.1");

    void send(const std::string& bytes);

    struct received {
        std::string bytes;
        bool closed = false;  // the server ended the connection
    };
    // Reads until the server closes the connection or `limit` passes.
    received read(std::chrono::milliseconds limit = 10s);

    // Abortive close: the server sees a reset.
    void reset();
    void close();

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
};

// Sends one request and returns everything the server answered before closing.
std::string exchange(unsigned short port, const std::string& request,
                     const std::string& from = "127.0.0.1");

// A receiver on an ephemeral loopback port with its event loop on a thread.
class running_server {
public:
    explicit running_server(const ph_limits& limits = {}, ph_sender_policy policy = {},
                            ph_event_sink events = {});
    ~running_server();
    running_server(const running_server&) = delete;
    running_server& operator=(const running_server&) = delete;

    ph_http_server& server() { return server_; }
    unsigned short port() const { return server_.port(); }

private:
    ph_http_server server_;
    std::thread loop_;
};

std::string wire_reply(ph_reply::status_type status);

// A request written in pieces, and what it must come to.
struct outcome_case {
    const char* name;
    std::vector<std::string> segments;  // written apart, a pause between them
    std::string reply;                  // "" for none (yet)
    std::vector<std::string> queued;
};

// Writes the case's segments on a new connection, checking that during the
// `pause` after each but the last nothing comes back and the connection
// stays open. Then the reply must come and the connection close (or, when
// none is due, nothing come for 300 ms), and the queue hold `queued`.
void expect_outcome(running_server& server, const outcome_case& c, std::chrono::milliseconds pause);

// Pops everything queued so far, oldest (in the queue's turn order) first.
inline std::vector<std::string> drain(ph_http_server& server) {
    std::vector<std::string> out;
    for (std::string m = server.pop_message(); !m.empty(); m = server.pop_message()) out.push_back(m);
    return out;
}

}  // namespace korvanel::http::testing
