/*
 * Checks what an administrator gives for the sender policy. parse_sender_list splits the text at
 * commas, trims each entry and hands it to entry_error, which reads the address through
 * parse_address and parse_decimal and then checks any prefix. The first bad entry sets error and
 * clears entries, so a caller gets either the whole list or none of it. token_error checks the
 * token character by character. Nothing here writes anything.
 */
#include "installer/policy/policy_input.hpp"

#include <cstdint>
#include <optional>

namespace korvanel::setup {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number of at most `max_digits` digits and at most `max`, without
// leading zeros.
std::optional<unsigned> parse_decimal(std::string_view s, std::size_t max_digits, unsigned max) {
    if (s.empty() || s.size() > max_digits) return std::nullopt;
    // A lone "0" passes because its size is 1; "01" or "010" is refused.
    if (s.size() > 1 && s.front() == '0') return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        // With at most three digits the value stays at or below 999, so it cannot overflow before
        // the max test.
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parse_address(std::string_view s) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth octet takes the rest of the text, so "1.2.3.4.5" fails there: "4.5" holds a
        // dot, which is not a digit.
        std::size_t dot = part < 3 ? s.find('.') : s.size();
        if (dot == std::string_view::npos) return std::nullopt;
        auto octet = parse_decimal(s.substr(0, dot), 3, 255);
        if (!octet) return std::nullopt;
        address = address << 8 | *octet;
        s.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return address;
}

std::string dotted(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
           std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::string quoted(std::string_view s) { return '"' + std::string(s) + '"'; }

// Empty when `entry` is an address or a block, else why not.
std::string entry_error(std::string_view entry) {
    std::size_t slash = entry.find('/');
    std::string_view address_text = entry.substr(0, slash);
    auto address = parse_address(address_text);
    if (!address) return quoted(entry) + " is not an IPv4 address or CIDR block";
    if (slash == std::string_view::npos) return {};

    auto prefix = parse_decimal(entry.substr(slash + 1), 2, 32);
    if (!prefix) return quoted(entry) + ": the prefix length after / must be 0 to 32";
    // A prefix of 0 is special-cased because shifting a 32-bit value by 32 is undefined. Prefix 16
    // gives (1 << 16) - 1 = 0xFFFF.
    std::uint32_t host_mask = *prefix == 0 ? 0xFFFFFFFFu : (std::uint32_t{1} << (32 - *prefix)) - 1;
    if (*address & host_mask) {
        return quoted(entry) + " has host bits set; the block is " + dotted(*address & ~host_mask) +
               '/' + std::to_string(*prefix);
    }
    return {};
}

}  // namespace

std::string sender_list::joined() const {
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty()) out += ',';
        out += entry;
    }
    return out;
}

sender_list parse_sender_list(std::string_view text) {
    sender_list list;
    if (trim(text).empty()) {
        list.error = "the sender list is empty";
        return list;
    }
    std::size_t position = 0;
    while (true) {
        std::size_t comma = text.find(',', position);
        std::string_view entry =
            trim(text.substr(position, comma == std::string_view::npos ? comma : comma - position));
        if (entry.empty()) {
            list.error = "the sender list has an empty entry (two commas in a row, or one at an end)";
            // Entries already accepted are dropped, so a refused list never leaves a partial one
            // behind.
            list.entries.clear();
            return list;
        }
        if (auto error = entry_error(entry); !error.empty()) {
            list.error = std::move(error);
            list.entries.clear();
            return list;
        }
        list.entries.emplace_back(entry);
        if (comma == std::string_view::npos) break;
        position = comma + 1;
    }
    return list;
}

std::string token_error(std::string_view token) {
    if (token.empty()) return "the sender token is empty";
    // Trailing '=' signs are skipped, so "abc==" checks only "abc". An '=' anywhere before the end
    // fails the character test below.
    std::size_t end = token.find_last_not_of('=');
    if (end == std::string_view::npos) return "the sender token is only \"=\" signs";
    for (std::size_t i = 0; i <= end; ++i) {
        char c = token[i];
        bool allowed = is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
        if (!allowed) {
            return "the sender token may hold only letters, digits and - . _ ~ + / (and = at its "
                   "end); character " +
                   std::to_string(i + 1) + " is not one of them";
        }
    }
    return {};
}

}  // namespace korvanel::setup
