#pragma once

// Writes the sender policy the program reads at start, under
// HKLM\SOFTWARE\Policies\Korvanel in the 64-bit registry view (the program
// is 64-bit; a 32-bit caller would otherwise land in WOW6432Node).

#include <string>
#include <string_view>
#include <vector>

namespace korvanel::setup {

// AllowedSenders, REG_MULTI_SZ: one entry a line. Empty on success, else
// what failed.
std::wstring write_allowed_senders(const std::vector<std::string>& entries);

// SenderToken, REG_SZ. Empty on success, else what failed.
std::wstring write_sender_token(std::string_view token);

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace korvanel::setup
