#pragma once

#include <optional>
#include <string>

#include "tools/exit_codes.hpp"

namespace korvanel::send {

struct document_problem {
    exit_code code = exit_input;  // exit_bad_utf8 or exit_input
    // What is wrong, worded to follow the document's name:
    // "has MsgType "notification", not "Notification" ..."
    std::string reason;
};

// Reads `document` as the receiver and the program will, with their own
// code (the receiver's JSON check, the dispatcher's decoder and Base64, the
// popup's rule for links), and tells the first reason it would not become
// the alert it looks like: not UTF-8, over the receiver's size limit, not a
// JSON document, not a Notification, a member that is not a string, a text
// the program cuts at a zero character, a Link that is not Base64 of an
// http:// or https:// address. Nothing when it would be shown as sent.
std::optional<document_problem> check_document(const std::string& document);

}  // namespace korvanel::send
