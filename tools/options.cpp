/*
 * Turns the command-line words and two environment values into send_options, or into a help or
 * version request or a usage error. parse_args checks for help and version first, then
 * parse_with_cli11 collects every occurrence of each option into raw_args. parse_args then rejects
 * repeats, validates port, timeout, parallel and token, fills defaults from the environment, and
 * chooses between a JSON document and title and info parts. Failures come back as usage_error
 * values; CLI11's parse exceptions are caught and turned into them.
 */
#include "tools/options.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace korvanel::send {

namespace {

// Plain decimal digits, at most five, from `min` to `max`.
std::optional<unsigned> parse_number(const std::string& text, unsigned min, unsigned max) {
    // Five digits at most keeps stoul in range; leading zeros pass, so "08086" gives 8086.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text);
    if (value < min || value > max) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<std::string> parse_port(const std::string& text) {
    if (!parse_number(text, 1, 65535)) return std::nullopt;
    return text;
}

std::optional<std::chrono::milliseconds> parse_timeout(const std::string& text) {
    // Plain decimals only: "1e3", "inf" and "0x10" are more likely slips.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    // strtod stops at anything it cannot read, so "1.2.3" leaves `end` on the second dot and "."
    // leaves it on the first; the end check below refuses both.
    const double seconds = std::strtod(text.c_str(), &end);
    // A day is far beyond any useful wait and keeps the arithmetic finite.
    if (errno != 0 || *end != '\0' || !(seconds > 0) || seconds > 86400) return std::nullopt;
    // Rounded up so any positive time is at least 1 ms: "2.5" gives 2500, "0.0001" gives 1.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}


// A bearer token goes into a header line: visible ASCII only, so that it can
// neither end the line nor carry bytes a receiver would read differently.
bool valid_token(const std::string& token) {
    // The two bounds together refuse blanks, control bytes, DEL and any byte of 0x80 or above,
    // whether char is signed (such bytes are negative) or unsigned.
    return !token.empty() &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

// Each option is collected as a list, one value per occurrence, so that a
// repeat is reported by name instead of silently winning.
struct raw_args {
    std::vector<std::string> host, hosts, port, timeout, parallel, token, results, json, title,
        info, link, guid;
    std::vector<std::string> text;  // the words after the options
    bool force = false;
    bool verbose = false;
};

void parse_with_cli11(const std::vector<std::string>& args, raw_args& raw) {
    CLI::App app{"", "korvanel-send"};
    app.set_help_flag();  // help and version are answered before the parse
    const auto option = [&](const char* name, std::vector<std::string>& into) {
        // allow_extra_args(false) makes each occurrence take one value, leaving later words for
        // the text.
        app.add_option(name, into)->allow_extra_args(false)->type_name("");
    };
    option("--host", raw.host);
    option("--hosts", raw.hosts);
    option("--port", raw.port);
    option("--timeout", raw.timeout);
    option("--parallel", raw.parallel);
    option("--token", raw.token);
    option("--results", raw.results);
    option("--json", raw.json);
    option("--title", raw.title);
    option("--info", raw.info);
    option("--link", raw.link);
    option("--guid", raw.guid);
    app.add_flag("--force", raw.force)->disable_flag_override();
    app.add_flag("-v,--verbose", raw.verbose)->disable_flag_override();
    app.add_option("text", raw.text);

    // "--name=value" is split here, so that an empty value after '=' is a
    // value too, and a flag given a value is named plainly. An argument
    // that is the value of the option before it stays whole.
    std::vector<std::string> split;
    bool options_ended = false;
    bool is_value = false;
    // For example, "--title=Hi" becomes "--title" and "Hi"; in "--title --x=1" the second word is
    // the title's value and stays whole; after a bare "--" nothing is split.
    for (const std::string& arg : args) {
        const auto eq = arg.find('=');
        if (options_ended || is_value || !arg.starts_with("--") || eq == std::string::npos) {
            // A "--" ends the options only when it is not itself an option's value.
            options_ended = options_ended || (!is_value && arg == "--");
            // The next word is a value when this word names an option whose minimum expected count
            // is above zero, which a flag's is not.
            is_value = !options_ended && !is_value && arg.starts_with("-") &&
                       app.get_option_no_throw(arg) != nullptr &&
                       app.get_option_no_throw(arg)->get_expected_min() > 0;
            split.push_back(arg);
            continue;
        }
        is_value = false;
        const std::string name = arg.substr(0, eq);
        if (name == "--force" || name == "--verbose") {
            throw CLI::ParseError(name + " takes no value", CLI::ExitCodes::ExtrasError);
        }
        split.push_back(name);
        split.push_back(arg.substr(eq + 1));
    }
    // CLI11's parse of a vector takes the words in reverse order, last first.
    std::vector<std::string> reversed(split.rbegin(), split.rend());
    app.parse(reversed);
}

}  // namespace

parsed_args parse_args(const std::vector<std::string>& args, const environment& env) {
    // Asking for help or the version beats every mistake around it.
    for (const std::string& arg : args) {
        // The scan stops at "--", so a text word "--help" after it is sent, not answered.
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return help_request{};
        if (arg == "--version") return version_request{};
    }

    raw_args raw;
    try {
        parse_with_cli11(args, raw);
    } catch (const CLI::ParseError& e) {
        return usage_error{e.what()};
    }

    // --host is left out: it may repeat, one host per occurrence.
    for (const auto& [name, values] : {
             std::pair<const char*, const std::vector<std::string>*>{"--hosts", &raw.hosts},
             {"--port", &raw.port},
             {"--timeout", &raw.timeout},
             {"--parallel", &raw.parallel},
             {"--token", &raw.token},
             {"--results", &raw.results},
             {"--json", &raw.json},
             {"--title", &raw.title},
             {"--info", &raw.info},
             {"--link", &raw.link},
             {"--guid", &raw.guid},
         }) {
        if (values->size() > 1) return usage_error{std::string(name) + " given twice"};
    }

    send_options options;
    options.force = raw.force;
    options.verbose = raw.verbose;
    for (const std::string& host : raw.host) {
        if (host.empty()) return usage_error{"--host must not be empty"};
        options.hosts.push_back(host);
    }
    if (!raw.hosts.empty()) options.hosts_file = raw.hosts.front();
    if (options.hosts.empty() && !options.hosts_file) {
        // The environment host or localhost is used only when neither --host nor --hosts was
        // given; an empty KORVANEL_HOST counts as unset.
        options.hosts.push_back(env.host && !env.host->empty() ? *env.host : "localhost");
    }
    if (!raw.port.empty()) {
        const auto port = parse_port(raw.port.front());
        if (!port) return usage_error{"--port needs a number from 1 to 65535, not " + in_quotes(raw.port.front())};
        options.port = *port;
    }
    if (!raw.timeout.empty()) {
        const auto timeout = parse_timeout(raw.timeout.front());
        if (!timeout) {
            return usage_error{"--timeout needs seconds above 0 and at most 86400, as in 2.5, not " +
                               in_quotes(raw.timeout.front())};
        }
        options.timeout = *timeout;
    }
    if (!raw.parallel.empty()) {
        const auto parallel = parse_number(raw.parallel.front(), 1, 10'000);
        if (!parallel) {
            return usage_error{"--parallel needs a number from 1 to 10000, not " +
                               in_quotes(raw.parallel.front())};
        }
        options.parallel = *parallel;
    }
    if (!raw.token.empty()) {
        if (!valid_token(raw.token.front())) {
            return usage_error{"--token must be printable ASCII without blanks"};
        }
        options.token = raw.token.front();
    } else if (env.token && !env.token->empty()) {
        if (!valid_token(*env.token)) {
            return usage_error{"KORVANEL_TOKEN must be printable ASCII without blanks"};
        }
        options.token = env.token;
    }
    if (!raw.results.empty()) options.results = raw.results.front();

    const bool parts = !raw.title.empty() || !raw.info.empty() || !raw.link.empty() ||
                       !raw.guid.empty() || !raw.text.empty();
    if (!raw.json.empty()) {
        if (parts) {
            return usage_error{
                "--json sends a document as it stands: it cannot be combined with --title, "
                "--info, --link, --guid or a text"};
        }
        options.json_source = raw.json.front();
    } else {
        if (!raw.info.empty() && !raw.text.empty()) {
            return usage_error{"the alert's text is given twice: by --info and after the options"};
        }
        if (raw.title.empty() || (raw.info.empty() && raw.text.empty())) {
            return usage_error{"--title and --info (or the text after the options) are required, or --json"};
        }
        options.title = raw.title.front();
        if (!raw.info.empty()) {
            // "-" marks the text as coming from standard input, and `info` is left empty.
            options.info_from_stdin = raw.info.front() == standard_input;
            if (!options.info_from_stdin) options.info = raw.info.front();
        } else {
            // Words after the options, as a shell splits them, joined again.
            for (const std::string& word : raw.text) {
                if (!options.info.empty()) options.info += ' ';
                options.info += word;
            }
        }
        if (!raw.link.empty()) options.link = raw.link.front();
        if (!raw.guid.empty()) options.guid = raw.guid.front();
    }

    // The booleans add as 0 or 1, counting the options that would read standard input; two of them
    // would compete for one stream.
    const int readers = (options.json_source == standard_input) + options.info_from_stdin +
                        (options.hosts_file == standard_input);
    if (readers > 1) {
        return usage_error{"only one of --json -, --info - and --hosts - can read standard input"};
    }
    return options;
}

const char* short_usage() {
    return R"(usage: korvanel-send [OPTIONS] --title T --info I|- [--link URL] [--guid G]
       korvanel-send [OPTIONS] --title T [--] TEXT...
       korvanel-send [OPTIONS] --json FILE|-
Run 'korvanel-send --help' for the options.
)";
}

const char* help_text() {
    return R"(usage: korvanel-send [OPTIONS] --title T --info I|- [--link URL] [--guid G]
       korvanel-send [OPTIONS] --title T [--] TEXT...
       korvanel-send [OPTIONS] --json FILE|-
       korvanel-send --help | --version

Sends a notification to Korvanel receivers as an HTTP/1.0 POST, after
checking that the program will show it.

The alert:
  --title T        alert title (UTF-8)
  --info I         alert text (UTF-8); "-" reads it from standard input
  TEXT...          the alert text as words after the options, instead of
                   --info; after "--" words may start with "-"
  --link URL       http:// or https:// address the alert opens; sent Base64
  --guid G         identifier of the alert (default: the receiver makes one)
  --json FILE      send the JSON document in FILE as it stands ("-": stdin)
  --force          send even what the checks refuse

The receivers:
  --host H         receiver host name or address; may repeat
                   (default $KORVANEL_HOST, else localhost)
  --hosts FILE     one host a line ("-": stdin); '#' starts a comment
  --port P         receiver TCP port (default 8086)
  --token T        sent as "Authorization: Bearer T" (default $KORVANEL_TOKEN)
  --timeout S      give up on a host after S seconds, fractions allowed
                   (default 10, at most 86400)
  --parallel N     hosts in flight at once (default 256)
  --results FILE   one JSON line per host ("-": stdout)
  -v, --verbose    print the document sent and each reply's status line
  -h, --help       print this help
  --version        print the version

With several hosts, each gets a line on stdout and a summary goes to stderr.

Exit codes: 0 every receiver answered 200, 1 other network or protocol error,
2 bad arguments, 3 invalid UTF-8, 4 input unreadable or a document the program
would not show, 5 host not resolvable, 6 connection refused, 7 timed out,
8 reply not 200. With several hosts: the code of the most common failure.
)";
}

std::string version_text() { return std::string("korvanel-send ") + KORVANEL_VERSION; }

}  // namespace korvanel::send
