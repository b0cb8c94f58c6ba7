/*
 * Loads a text from a file or standard input and settles a leading byte order mark, and splits a
 * hosts list into names. Failures come back in the returned struct, with an exit code and a
 * message, and are not thrown; parse_hosts stops at the first bad line.
 */
#include "tools/input.hpp"

#include <istream>
#include <sstream>

#include "tools/file_io.hpp"
#include "tools/options.hpp"

namespace korvanel::send {

text_input read_text(const std::string& source, std::istream& in) {
    text_input text;
    if (source == standard_input) {
        text.name = "standard input";
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) {
            text.code = exit_input;
            text.error = "cannot be read";
            return text;
        }
        text.bytes = std::move(buffer).str();
    } else {
        text.name = source;
        file_contents file = read_file(source);
        if (!file.error.empty()) {
            text.code = exit_input;
            text.error = "cannot be read: " + file.error;
            return text;
        }
        text.bytes = std::move(file.bytes);
    }
    // A UTF-16 mark sets the error but leaves the bytes in place, so the caller must check `code`.
    if (text.bytes.starts_with("\xEF\xBB\xBF")) {
        text.bytes.erase(0, 3);
        text.bom_skipped = true;
    } else if (text.bytes.starts_with("\xFF\xFE") || text.bytes.starts_with("\xFE\xFF")) {
        text.code = exit_bad_utf8;
        text.error = "is UTF-16 (it starts with a UTF-16 byte order mark): save it as UTF-8";
    }
    return text;
}

hosts_list parse_hosts(std::string_view text) {
    hosts_list list;
    std::size_t line_number = 0;
    while (!text.empty()) {
        // Every line is counted, blank or not, so an error names the line as an editor shows it.
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The comment is cut before trimming, so "  web1  # rack 2\r" ends as "web1", with the CR
        // of a CRLF file trimmed too.
        line = line.substr(0, line.find('#'));
        const auto first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r\f\v") + 1 - first);
        // A blank or tab left inside means two names on one line, which ends the parse with an
        // error.
        if (line.find_first_of(" \t") != std::string_view::npos) {
            list.error = "line " + std::to_string(line_number) + " holds more than one host: \"" +
                         std::string(line) + "\"";
            return list;
        }
        list.hosts.emplace_back(line);
    }
    if (list.hosts.empty()) list.error = "holds no host";
    return list;
}

}  // namespace korvanel::send
