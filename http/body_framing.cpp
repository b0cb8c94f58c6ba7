#include "http/body_framing.hpp"

#include <limits>
#include <string_view>
#include <vector>

#include "http/header.hpp"

namespace korvanel::http {

namespace {

// The comma-separated elements of every header called `name`, trimmed, the
// empty ones left out.
std::vector<std::string_view> elements(const ph_request& request, std::string_view name) {
    std::vector<std::string_view> out;
    for (const ph_header& h : request.headers) {
        if (!equal_ignoring_ascii_case(h.name, name)) continue;
        std::string_view rest = h.value;
        while (true) {
            const auto comma = rest.find(',');
            const std::string_view element = trim_blanks(rest.substr(0, comma));
            if (!element.empty()) out.push_back(element);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return out;
}

std::optional<std::uint64_t> decimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}  // namespace

ph_body_framing read_body_framing(const ph_request& request) {
    ph_body_framing framing;

    // "identity" was once a coding that changed nothing; any other coding
    // but a single "chunked" would leave bytes we cannot turn into the body.
    std::size_t chunked = 0;
    std::size_t others = 0;
    for (const std::string_view coding : elements(request, "Transfer-Encoding")) {
        if (equal_ignoring_ascii_case(coding, "chunked")) {
            ++chunked;
        } else if (!equal_ignoring_ascii_case(coding, "identity")) {
            ++others;
        }
    }
    if (others > 0 || chunked > 1) {
        framing.transfer_coding = ph_body_framing::coding::unsupported;
    } else if (chunked == 1) {
        framing.transfer_coding = ph_body_framing::coding::chunked;
    }

    // A malformed or disagreeing length is ignored rather than refused: the
    // receiver has never needed it, and the document still delimits itself.
    bool lengths_agree = true;
    for (const std::string_view text : elements(request, "Content-Length")) {
        const auto value = decimal(text);
        if (!value || (framing.content_length && *framing.content_length != *value)) {
            lengths_agree = false;
            break;
        }
        framing.content_length = value;
    }
    if (!lengths_agree) framing.content_length.reset();

    const bool http11 = request.http_version_major > 1 ||
                        (request.http_version_major == 1 && request.http_version_minor >= 1);
    if (http11) {
        for (const std::string_view expectation : elements(request, "Expect"))
            if (equal_ignoring_ascii_case(expectation, "100-continue")) framing.expect_continue = true;
    }
    return framing;
}

}  // namespace korvanel::http
