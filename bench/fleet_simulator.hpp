#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvanel::bench {

// One simulated workstation on its own loopback address (Linux routes all
// of 127/8 to lo, so 127.x.y.z needs no setup).
struct simulated_host {
    enum : int {
        refuses = -1,  // nothing listens there: the connection is refused
        silent = 0,    // takes the request and never answers
    };
    boost::asio::ip::address_v4 address;
    int answer = 200;  // the status it answers with, or one of the above
};

// `count` hosts from 127.`first_octet`.0.1 on (250 per third octet), every
// 100th refusing connections and every 100th, offset by 50, never answering;
// the rest answer 200.
std::vector<simulated_host> standard_fleet(std::size_t count, unsigned first_octet = 20);

// A fleet of receivers served from one process and one event loop: a
// listening socket per host that does not refuse, all on the same port.
// Each connection gets one request read whole (head and Content-Length
// body), then the receiver's canned reply for the host's status and a
// close, or, for a silent host, nothing until the sender hangs up.
class fleet_simulator {
public:
    // Port 0 picks one that is free on every address. Throws when the
    // sockets cannot be set up (an address or the port in use, too few
    // descriptors).
    fleet_simulator(std::vector<simulated_host> hosts, unsigned short port, bool keep_requests = false);
    ~fleet_simulator();
    fleet_simulator(const fleet_simulator&) = delete;
    fleet_simulator& operator=(const fleet_simulator&) = delete;

    unsigned short port() const { return port_; }
    const std::vector<simulated_host>& hosts() const { return hosts_; }

    // Runs the event loop on the calling thread until stop().
    void run();
    // From any thread.
    void stop();

    std::size_t requests() const { return requests_.load(); }
    // The last request each address received (kept only when asked for).
    std::map<std::string, std::string> received() const;

private:
    class connection;
    void listen_all(unsigned short port);
    void accept_next(std::size_t listener);
    void record(const std::string& address, std::string request);

    std::vector<simulated_host> hosts_;
    std::vector<std::string> answers_;  // wire replies, by host index
    boost::asio::io_context io_{1};
    std::vector<std::unique_ptr<boost::asio::ip::tcp::acceptor>> acceptors_;
    std::vector<std::size_t> host_of_acceptor_;
    unsigned short port_ = 0;
    const bool keep_requests_;
    std::atomic<std::size_t> requests_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> received_;  // guarded by mutex_
};

}  // namespace korvanel::bench
