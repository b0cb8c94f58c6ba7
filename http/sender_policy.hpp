#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "http/request.hpp"

namespace korvanel::http {

// An IPv4 network: "10.1.0.0/16", or one address ("192.0.2.5", a /32).
struct ph_address_block {
    std::uint32_t network = 0;  // host order, host bits cleared
    std::uint32_t mask = 0;     // host order

    bool contains(std::uint32_t address) const { return (address & mask) == network; }
    friend bool operator==(const ph_address_block&, const ph_address_block&) = default;
};

// Dotted decimal with an optional prefix length; blanks around it are
// ignored, anything else odd (leading zeros, which some readers take for
// octal, a missing part, a prefix past 32) makes it unusable. Host bits
// below the prefix are dropped, as a router would.
std::optional<ph_address_block> parse_address_block(std::string_view text);

// Who may send, as the administrator set it. Without any setting everyone
// may, without a token: the notifier as it always was.
class ph_sender_policy {
public:
    ph_sender_policy() = default;

    // Only these blocks may connect. An empty list refuses everyone: a
    // policy whose every entry was unusable must not fall open.
    void allow_only(std::vector<ph_address_block> blocks);
    // Requests must carry "Authorization: Bearer <token>"; empty lifts it.
    void require_token(std::string token) { token_ = std::move(token); }

    bool restricts_addresses() const { return allowed_.has_value(); }
    bool requires_token() const { return !token_.empty(); }
    std::size_t allowed_block_count() const { return allowed_ ? allowed_->size() : 0; }

    bool allows(const boost::asio::ip::address& sender) const;
    // True when no token is required or one of the request's Authorization
    // headers carries it: scheme "Bearer" in any letter case, token exact.
    bool authorizes(const ph_request& request) const;

private:
    std::optional<std::vector<ph_address_block>> allowed_;
    std::string token_;
};

// The policy from the administrator's raw values, and the entries that had
// to be ignored (for the log). `allowed` empty (not absent) means the value
// is there with no entry, which refuses everyone.
struct ph_policy_reading {
    ph_sender_policy policy;
    std::vector<std::string> unusable_entries;
};
ph_policy_reading make_sender_policy(const std::optional<std::vector<std::string>>& allowed,
                                     const std::string& token);

// Compares in a time that depends only on `expected`'s length, so a sender
// cannot find the token byte by byte from how long a refusal takes.
bool equal_in_constant_time(std::string_view given, std::string_view expected);

}  // namespace korvanel::http
