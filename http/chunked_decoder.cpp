/*
 * Decodes chunked body framing as a byte-by-byte state machine. decode copies chunk data through
 * in bulk and passes every framing byte to consume, which moves state_ through the size digits,
 * optional blanks and extension, CR LF, the data and its CR LF, and, after the zero-size chunk,
 * the trailer lines and the final empty line. remaining_ carries the chunk size across calls, and
 * line_bytes_ carries the length checked against max_line_bytes_. Once consume returns false the
 * state is broken for good; decode stops at both broken and finished.
 */
#include "http/chunked_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvanel::http {

namespace {

// Both letter cases are accepted, and -1 marks a byte that is not a hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Matches the C0 controls and DEL; callers let a tab through where blanks may appear.
bool is_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 31 || u == 127;
}

}  // namespace

ph_chunked_decoder::status ph_chunked_decoder::state() const {
    switch (state_) {
    case finished:
        return status::done;
    case broken:
        return status::malformed;
    default:
        return status::more;
    }
}

std::size_t ph_chunked_decoder::decode(const char* in, std::size_t size, char* out) {
    std::size_t produced = 0;
    std::size_t at = 0;
    while (at < size && state_ != finished && state_ != broken) {
        if (state_ == chunk_data) {
            // The result never exceeds size - at, so the cast back to size_t keeps its value.
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(remaining_, size - at));
            // Never ahead of the input: each data byte was one input byte.
            std::memmove(out + produced, in + at, n);
            produced += n;
            at += n;
            remaining_ -= n;
            if (remaining_ == 0) state_ = data_cr;
            continue;
        }
        // A false return leaves at on the offending byte, so that byte and everything after it
        // stay unconsumed.
        if (!consume(in[at])) {
            state_ = broken;
            break;
        }
        ++at;
    }
    return produced;
}

bool ph_chunked_decoder::consume(char c) {
    // The count is taken before the comparison, so with a limit of 4096 the 4097th counted byte
    // fails. CR and LF bytes are never counted.
    const auto counted = [this] { return ++line_bytes_ <= max_line_bytes_; };
    switch (state_) {
    case size_first: {
        const int digit = hex_value(c);
        if (digit < 0) return false;
        remaining_ = static_cast<std::uint64_t>(digit);
        line_bytes_ = 1;
        state_ = size_digits;
        return true;
    }
    case size_digits: {
        const int digit = hex_value(c);
        if (digit >= 0) {
            // A value above max >> 4 would lose high bits when multiplied by 16. A value of
            // exactly max >> 4 still fits after adding up to 15.
            if (remaining_ > std::numeric_limits<std::uint64_t>::max() >> 4) return false;
            remaining_ = remaining_ * 16 + static_cast<std::uint64_t>(digit);
            return counted();
        }
        if (c == ' ' || c == '\t') {
            state_ = size_blank;
            return counted();
        }
        // Any other byte is treated as if blanks had come first: ';' opens an extension, CR ends
        // the line, and anything else fails.
        [[fallthrough]];
    }
    case size_blank:
        if (c == ' ' || c == '\t') return counted();
        if (c == ';') {
            state_ = extension;
            return counted();
        }
        if (c != '\r') return false;
        state_ = size_lf;
        return true;
    case extension:
        if (c == '\r') {
            state_ = size_lf;
            return true;
        }
        if (is_control(c) && c != '\t') return false;  // a bare LF included
        return counted();
    case size_lf:
        if (c != '\n') return false;
        // A zero size ends the chunks, and the trailer section follows it.
        state_ = remaining_ == 0 ? trailer_line_start : chunk_data;
        line_bytes_ = 0;  // from here on it counts the trailer section
        return true;
    case data_cr:
        if (c != '\r') return false;
        state_ = data_lf;
        return true;
    case data_lf:
        if (c != '\n') return false;
        state_ = size_first;
        return true;
    case trailer_line_start:
        if (c == '\r') {
            state_ = final_lf;
            return true;
        }
        if (is_control(c)) return false;
        state_ = trailer_line;
        return counted();
    case trailer_line:
        if (c == '\r') {
            state_ = trailer_lf;
            return true;
        }
        if (is_control(c) && c != '\t') return false;
        return counted();
    case trailer_lf:
        if (c != '\n') return false;
        state_ = trailer_line_start;
        return true;
    case final_lf:
        if (c != '\n') return false;
        state_ = finished;
        return true;
    // decode handles chunk_data itself and stops before the end states, so these cases fall
    // through to the false below.
    case chunk_data:
    case finished:
    case broken:
        break;
    }
    return false;
}

}  // namespace korvanel::http
