#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/exit_codes.hpp"

namespace korvanel::send {

// A text the tool reads (a document, the alert's text, a hosts list), from
// a file or standard input, with its byte order mark settled: a UTF-8 mark
// is removed (Windows PowerShell 5.1 and Notepad write one; `bom_skipped`
// says so), a UTF-16 one is refused, since the receiver reads UTF-8 only.
struct text_input {
    std::string name;  // the file's name, or "standard input"
    std::string bytes;
    bool bom_skipped = false;
    exit_code code = exit_ok;
    std::string error;  // why it cannot be used, worded to follow `name`
};

// `source` is a file name in UTF-8, or "-" for `in`.
text_input read_text(const std::string& source, std::istream& in);

// The hosts of a --hosts list: one a line, blanks around it ignored, '#'
// starting a comment, blank lines skipped.
struct hosts_list {
    std::vector<std::string> hosts;
    std::string error;  // empty when the list is usable
};
hosts_list parse_hosts(std::string_view text);

}  // namespace korvanel::send
