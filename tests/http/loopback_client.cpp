/*
 * Runs the HTTP receiver over real loopback sockets for tests. loopback_client connects from a
 * chosen 127.x address, writes bytes and reads against a deadline by running its own io_context.
 * running_server owns a ph_http_server on an ephemeral port and runs its loop on a thread;
 * destruction stops the server and joins the thread. expect_outcome combines the two: it writes a
 * case's segments, checks the silence between them, then the final reply, the close and what the
 * server queued.
 */
#include "loopback_client.hpp"

#include <functional>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

namespace korvanel::http::testing {

using boost::asio::ip::tcp;

loopback_client::loopback_client(unsigned short port, const std::string& from) : socket_(io_) {
    socket_.open(tcp::v4());
    // Port 0 lets the system pick the local port, so only the source address is fixed.
    socket_.bind(tcp::endpoint(boost::asio::ip::make_address_v4(from), 0));
    socket_.connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port));
}

void loopback_client::send(const std::string& bytes) {
    boost::asio::write(socket_, boost::asio::buffer(bytes));
}

loopback_client::received loopback_client::read(std::chrono::milliseconds limit) {
    received out;
    char chunk[4096];
    bool reading = true;
    // Each completion starts the next read, so reads chain until an error. The handlers capture
    // these locals by reference, so read must not return while one is pending.
    std::function<void()> next = [&] {
        socket_.async_read_some(boost::asio::buffer(chunk),
                                [&](const boost::system::error_code& ec, std::size_t n) {
                                    out.bytes.append(chunk, n);
                                    if (ec) {
                                        // End of stream or a reset counts as closed; only the
                                        // cancel below does not.
                                        out.closed = ec != boost::asio::error::operation_aborted;
                                        reading = false;
                                        return;
                                    }
                                    next();
                                });
    };
    next();
    io_.restart();
    io_.run_for(limit);
    if (reading) {
        // When the limit runs out first, cancelling and running again lets the pending handler
        // finish before chunk and out leave scope. restart is needed because run_for leaves the
        // context stopped.
        socket_.cancel();
        io_.restart();
        io_.run();  // collect the cancelled read
    }
    return out;
}

void loopback_client::reset() {
    // A zero linger turns close into a reset instead of an orderly shutdown.
    socket_.set_option(tcp::socket::linger(true, 0));
    socket_.close();
}

void loopback_client::close() { socket_.close(); }

std::string exchange(unsigned short port, const std::string& request, const std::string& from) {
    loopback_client client(port, from);
    client.send(request);
    return client.read().bytes;
}

running_server::running_server(const ph_limits& limits, ph_sender_policy policy,
                               ph_event_sink events)
    : server_("0", limits, std::move(policy), std::move(events)), loop_([this] { server_.run(); }) {}

running_server::~running_server() {
    server_.stop();
    loop_.join();
}

void expect_outcome(running_server& server, const outcome_case& c, std::chrono::milliseconds pause) {
    SCOPED_TRACE(c.name);
    loopback_client client(server.port());
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
        client.send(c.segments[i]);
        if (i + 1 < c.segments.size()) {
            const auto early = client.read(pause);
            EXPECT_EQ(early.bytes, "");
            EXPECT_FALSE(early.closed);
        }
    }
    const auto got = client.read(c.reply.empty() ? 300ms : 10s);
    EXPECT_EQ(got.bytes, c.reply);
    EXPECT_EQ(got.closed, !c.reply.empty());
    // The body is queued before the reply goes out.
    EXPECT_EQ(drain(server.server()), c.queued);
}

std::string wire_reply(ph_reply::status_type status) {
    return ph_reply::stock_reply(status).to_string();
}

}  // namespace korvanel::http::testing
