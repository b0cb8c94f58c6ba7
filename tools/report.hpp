#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "tools/exit_codes.hpp"
#include "tools/fleet.hpp"

namespace korvanel::send {

exit_code exit_code_for(outcome o);

// One line for a person: host, outcome, address, time, then what happened.
//   desk-17 delivered 10.0.0.17:8086 4ms
//   desk-18 answered 10.0.0.18:8086 3ms the receiver answered HTTP/1.0 503 ...
std::string result_line(const host_result& result);

// One JSON object on one line: host, address, outcome, status, milliseconds
// (and detail, when something went wrong).
std::string result_json_line(const host_result& result);

// What a fleet send came to, host by host.
class tally {
public:
    void add(const host_result& result);

    std::size_t hosts() const { return hosts_; }
    // "50 hosts: 44 delivered, 1 refused, 1 timed out, 4 other (...)"
    std::string summary() const;
    // 0 when every host answered 200; otherwise the code of the most common
    // failure, the lower code on a tie.
    exit_code exit() const;

private:
    std::size_t hosts_ = 0;
    std::array<std::size_t, 9> by_exit_{};  // indexed by exit code
    std::map<std::string, std::size_t> other_;  // "answered 503", "unresolved", ...
};

}  // namespace korvanel::send
