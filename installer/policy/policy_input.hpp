#pragma once

// What an administrator gives the installers for the sender policy, checked
// before anything is written: a wrong list must not lock out the back end or
// leave the machine open, so the installers refuse it.

#include <string>
#include <string_view>
#include <vector>

namespace korvanel::setup {

struct sender_list {
    // The entries as the program will read them, one per value line.
    std::vector<std::string> entries;
    // Empty when the list is good; otherwise says which entry is wrong and why.
    std::string error;

    bool ok() const { return error.empty(); }
    // The entries joined by commas, the form netsh takes for remoteip=.
    std::string joined() const;
};

// IPv4 addresses ("192.0.2.5") and CIDR blocks ("10.1.0.0/16") separated by
// commas; blanks around an entry are ignored. Refused: an empty list or
// entry, anything but dotted decimal (no leading zeros, which some parsers
// read as octal), a prefix outside 0..32, and a block with host bits set
// ("10.1.2.3/16": the error names 10.1.0.0/16).
sender_list parse_sender_list(std::string_view text);

// Empty when `token` may be the sender token, else why not. A bearer token
// travels in an HTTP header, so it takes the characters RFC 6750 allows
// there: letters, digits, "-._~+/", and "=" only at its end.
std::string token_error(std::string_view token);

}  // namespace korvanel::setup
