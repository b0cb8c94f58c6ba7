#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel::send {

// Where a file name of "-" points.
inline constexpr const char* standard_input = "-";

struct send_options {
    // The receivers: every --host in order, then the lines of --hosts.
    std::vector<std::string> hosts;
    std::optional<std::string> hosts_file;  // a file name, or "-"
    std::string port = "8086";              // decimal, 1..65535
    std::chrono::milliseconds timeout{10'000};
    unsigned parallel = 256;
    std::optional<std::string> token;    // sent as "Authorization: Bearer <token>"
    std::optional<std::string> results;  // JSON lines of the outcomes: a file, or "-"
    bool force = false;                  // send what the checks refuse
    bool verbose = false;
    // Either a document given whole (a file name, "-" for standard input)...
    std::optional<std::string> json_source;
    // ...or the parts the tool builds one from.
    std::string title;
    std::string info;
    bool info_from_stdin = false;  // --info -
    std::optional<std::string> link;
    std::optional<std::string> guid;

    // Several receivers get a line each and a summary; one gets the short
    // messages of a single send.
    bool fleet() const { return hosts_file.has_value() || hosts.size() > 1; }
};

// What the environment may supply; the command line wins over it.
struct environment {
    std::optional<std::string> host;   // KORVANEL_HOST
    std::optional<std::string> token;  // KORVANEL_TOKEN
};

struct help_request {};
struct version_request {};

struct usage_error {
    std::string message;
};

// `args` excludes the program name. Values are taken verbatim, so a title
// may start with '-'; after "--" every argument is text of the alert.
using parsed_args = std::variant<send_options, help_request, version_request, usage_error>;
parsed_args parse_args(const std::vector<std::string>& args, const environment& env = {});

// The whole help (--help) and the few lines shown after a mistake.
const char* help_text();
const char* short_usage();

// "korvanel-send 1.2.3"
std::string version_text();

}  // namespace korvanel::send
