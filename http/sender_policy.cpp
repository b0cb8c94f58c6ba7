/*
 * Turns the administrator's address list and token into a sender policy and applies it to each
 * peer and request. make_sender_policy parses each entry with parse_address_block, keeps the
 * usable blocks, reports the rest and sets the token. allows matches a peer's IPv4 address against
 * the blocks. authorizes looks for a Bearer header whose token matches through
 * equal_in_constant_time. An absent list or an empty token leaves its check open.
 */
#include "http/sender_policy.hpp"

#include <utility>

#include "http/header.hpp"

namespace korvanel::http {

namespace {

// 0..max in plain decimal: no sign, no leading zero, at most three digits.
std::optional<std::uint32_t> parse_small_number(std::string_view s, std::uint32_t max) {
    // At most three digits keeps the value below 1000, so it cannot overflow; "0" passes, but "00"
    // or "08" does not.
    if (s.empty() || s.size() > 3 || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ph_address_block> parse_address_block(std::string_view text) {
    text = trim_blanks(text);
    std::uint32_t prefix = 32;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        const auto length = parse_small_number(text.substr(slash + 1), 32);
        if (!length) return std::nullopt;
        prefix = *length;
        text = text.substr(0, slash);
    }
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        const auto dot = text.find('.');
        // Parts 0 to 2 must end at a dot and part 3 must not: "1.2.3" fails at its third part, and
        // "1.2.3.4.5" fails at its fourth.
        if ((part < 3) != (dot != std::string_view::npos)) return std::nullopt;
        const auto octet = parse_small_number(text.substr(0, dot), 255);
        if (!octet) return std::nullopt;
        address = (address << 8) | *octet;
        text = part < 3 ? text.substr(dot + 1) : std::string_view{};
    }
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return ph_address_block{address & mask, mask};
}

void ph_sender_policy::allow_only(std::vector<ph_address_block> blocks) {
    allowed_ = std::move(blocks);
}

bool ph_sender_policy::allows(const boost::asio::ip::address& sender) const {
    if (!allowed_) return true;
    if (!sender.is_v4()) return false;  // the receiver listens on IPv4 only
    const std::uint32_t address = sender.to_v4().to_uint();
    for (const auto& block : *allowed_) {
        if (block.contains(address)) return true;
    }
    return false;
}

bool ph_sender_policy::authorizes(const ph_request& request) const {
    if (token_.empty()) return true;
    bool found = false;
    for (const auto& header : request.headers) {
        if (!equal_ignoring_ascii_case(header.name, "Authorization")) continue;
        const std::string_view value = trim_blanks(header.value);
        const auto blank = value.find_first_of(" \t");
        // A value with no blank has no token part after the scheme, so it cannot match.
        if (blank == std::string_view::npos) continue;
        if (!equal_ignoring_ascii_case(value.substr(0, blank), "Bearer")) continue;
        // Every candidate is compared in full: no early way out.
        found |= equal_in_constant_time(trim_blanks(value.substr(blank)), token_);
    }
    return found;
}

ph_policy_reading make_sender_policy(const std::optional<std::vector<std::string>>& allowed,
                                     const std::string& token) {
    ph_policy_reading reading;
    if (allowed) {
        std::vector<ph_address_block> blocks;
        for (const auto& entry : *allowed) {
            if (const auto block = parse_address_block(entry)) {
                blocks.push_back(*block);
            } else {
                reading.unusable_entries.push_back(entry);
            }
        }
        // Even when every entry was unusable, the empty list is still installed, so the policy
        // refuses everyone rather than falling open.
        reading.policy.allow_only(std::move(blocks));
    }
    reading.policy.require_token(token);
    return reading;
}

bool equal_in_constant_time(std::string_view given, std::string_view expected) {
    // Walks `expected` whatever `given` holds; a length mismatch still
    // costs the full walk.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Past the end of `given` a zero is compared, so the loop length depends only on
        // `expected`. When the lengths differ, the size check has already set the difference.
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0u;
        difference |= g ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

}  // namespace korvanel::http
