#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvanel::send {

// Host-name lookups for an event loop. The system's lookup blocks and cannot
// be cancelled, and Asio's resolver runs one lookup at a time per loop; a
// fleet of names needs several at once. A few threads do the lookups and
// post each answer to the loop. Once the pool is destroyed, answers still
// to come are dropped, and a thread stuck in a slow lookup is left to end
// on its own rather than hold the caller past its deadline.
class lookup_pool {
public:
    using endpoints = std::vector<boost::asio::ip::tcp::endpoint>;
    using answer = std::function<void(const boost::system::error_code&, const endpoints&)>;

    lookup_pool(boost::asio::io_context& io, unsigned max_threads);
    ~lookup_pool();
    lookup_pool(const lookup_pool&) = delete;
    lookup_pool& operator=(const lookup_pool&) = delete;

    // Looks `host` up for TCP `port`; `done` runs on the event loop, unless
    // the pool is gone by then. `done` must not own anything of the loop's.
    void lookup(const std::string& host, const std::string& port, answer done);

private:
    struct shared;
    std::shared_ptr<shared> shared_;
    unsigned max_threads_;
};

}  // namespace korvanel::send
