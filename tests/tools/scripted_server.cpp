/*
 * Runs a test receiver that serves one connection on its own thread. The constructor binds an
 * ephemeral port, queues one accept and hands io_ to a thread, so all socket work then happens in
 * completion handlers on that thread. read_more appends each chunk to received_ under mutex_,
 * which lets received() read it from the test thread. Once complete_body_size sees the whole
 * request, the server writes answer_ and closes, or keeps reading when there is no answer. The
 * destructor posts the closing onto the loop and joins it.
 */
#include "scripted_server.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace korvanel::send::testing {

using boost::asio::ip::tcp;

scripted_server::scripted_server(std::optional<std::string> answer, const std::string& address)
    : acceptor_(io_, tcp::endpoint(boost::asio::ip::make_address(address), 0)),
      socket_(io_),
      answer_(std::move(answer)) {
    // The port is fixed before the loop thread exists, so port() needs no lock.
    port_ = acceptor_.local_endpoint().port();
    acceptor_.async_accept(socket_, [this](const boost::system::error_code& ec) {
        if (!ec) read_more();
    });
    // The thread starts after the accept is queued, so io_.run() has work and does not return at
    // once.
    loop_ = std::thread([this] { io_.run(); });
}

scripted_server::~scripted_server() {
    // Closing from inside the loop keeps the sockets on one thread. Closing cancels the pending
    // accept or read, run() then runs out of work, and join returns.
    boost::asio::post(io_, [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        socket_.close(ignored);
    });
    loop_.join();
}

std::string scripted_server::received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

void scripted_server::read_more() {
    socket_.async_read_some(boost::asio::buffer(chunk_),
                            [this](const boost::system::error_code& ec, std::size_t n) {
                                bool complete = false;
                                {
                                    const std::lock_guard lock(mutex_);
                                    // The bytes are appended before the error check, so data that
                                    // arrives together with an error or end of file is still
                                    // recorded.
                                    received_.append(chunk_, n);
                                    complete = complete_body_size(received_).has_value();
                                }
                                // Any error, including the client closing its side, ends the
                                // reading, and no handler is queued after it.
                                if (ec) return;
                                if (complete && answer_) {
                                    on_request_complete();
                                } else {
                                    // With no answer_, the server reads even after a complete
                                    // request, so a client that sends more is never blocked.
                                    read_more();  // a silent server keeps draining
                                }
                            });
}

void scripted_server::on_request_complete() {
    boost::asio::async_write(socket_, boost::asio::buffer(*answer_),
                             [this](const boost::system::error_code&, std::size_t) {
                                 boost::system::error_code ignored;
                                 socket_.shutdown(tcp::socket::shutdown_both, ignored);
                                 socket_.close(ignored);
                             });
}

// The header is searched with a leading CRLF, so the request line cannot match, and a match past
// the blank line is ignored. stoul stops at the CR after the digits. For example, with head_end at
// 100 and 110 bytes received, the body is 110 - 100 - 4 = 6. A Content-Length of 6 returns 6,
// while 8 returns nullopt until more arrives.
std::optional<std::size_t> complete_body_size(const std::string& request) {
    const auto head_end = request.find("\r\n\r\n");
    if (head_end == std::string::npos) return std::nullopt;
    const std::string name = "\r\nContent-Length: ";
    const auto at = request.find(name);
    if (at == std::string::npos || at > head_end) return std::nullopt;
    const std::size_t length = std::stoul(request.substr(at + name.size()));
    const std::size_t body = request.size() - head_end - 4;
    if (body < length) return std::nullopt;
    return body;
}

}  // namespace korvanel::send::testing
