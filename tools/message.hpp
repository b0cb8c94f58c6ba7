#pragma once

#include <string>

#include "tools/options.hpp"

namespace korvanel::send {

// The notification document, written by JsonCpp on one line with UTF-8 kept
// as it is: "MsgType", "Title" and "Info", and "Link" (Base64 of the
// address's UTF-8 bytes) and "FunctionGuid" when given. The texts must be
// valid UTF-8.
std::string build_document(const send_options& options);

}  // namespace korvanel::send
