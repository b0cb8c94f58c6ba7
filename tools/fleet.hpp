#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvanel::send {

enum class outcome {
    delivered,   // the receiver answered 200
    answered,    // the receiver answered something else; see `status`
    refused,     // every address of the host refused the connection
    timed_out,   // the deadline passed first
    unresolved,  // the host name did not resolve
    failed,      // any other network failure, not HTTP, or closed without a reply
};

// The word used in result lines and JSON: "delivered", "timed_out", ...
const char* outcome_name(outcome o);

struct host_result {
    std::string host;     // as given
    std::string address;  // "address:port" of the last address tried, or empty
    send::outcome outcome = outcome::failed;
    int status = 0;           // the reply's status code; 0 when none came
    std::string status_line;  // "HTTP/1.0 200 OK", when a reply came
    std::string detail;       // what went wrong, for every outcome but delivered
    std::chrono::milliseconds elapsed{0};
};

struct delivery {
    std::string port = "8086";
    std::chrono::milliseconds timeout{10'000};  // per host, from its start
    unsigned parallel = 256;
    std::optional<std::string> token;
    std::shared_ptr<const std::string> document;
};

// POSTs the document to every host, at most `parallel` at once, all on one
// Asio event loop on the calling thread (host names are looked up on a few
// helper threads, since the system's lookup blocks). `on_result` is called
// on the calling thread as each host finishes, in the order they finish.
void deliver(const std::vector<std::string>& hosts, const delivery& what,
             const std::function<void(const host_result&)>& on_result);

}  // namespace korvanel::send
