#pragma once
// The administrator's sender policy, read once at start from the registry.
#include <windows.h>

#include "http/sender_policy.hpp"

namespace korvanel {

// HKLM\SOFTWARE\Policies\Korvanel:
//   AllowedSenders  REG_MULTI_SZ  IPv4 addresses and CIDR blocks that may send
//   SenderToken     REG_SZ        requests must carry "Authorization: Bearer <it>"
// Without them anyone may send, as always. Entries that do not parse are
// logged and skipped; a value that is there but holds nothing usable
// refuses everyone rather than fall open. Writes a line saying what holds.
inline constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Korvanel";

http::ph_sender_policy ReadSenderPolicy(HKEY root = HKEY_LOCAL_MACHINE, const wchar_t* subkey = kPolicyKey);

}  // namespace korvanel
