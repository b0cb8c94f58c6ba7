#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/lenient_json.hpp"

namespace korvanel::http {

// The completion rule as it was first written: `body` up to its first zero
// byte, parsed whole by JsonCpp's default (old) Reader. It is the reference
// the scanner below is held to, and the scanner calls it wherever a document
// may have ended, so the Reader keeps the last word.
ph_json_check check_json(std::string_view body);

// Decides, as a POST body grows, whether check_json would accept it, at a
// cost per byte that does not depend on how the body is split or shaped.
//
// It follows the old Reader token by token (strings and escapes, numbers,
// the three words, both kinds of comment, objects and arrays with the
// Reader's own leniencies) and runs check_json only where a top-level value
// may have ended, where the Reader would pass its nesting limit, where the
// first zero byte cuts the document, or where the scan has seen a mistake no
// later byte can undo. So the verdict equals check_json's on the body as it
// stands, with `impossible` told apart from `incomplete`.
class ph_json_scanner {
public:
    enum class verdict {
        incomplete,  // not a document yet; more bytes may make it one
        valid,       // the reader accepts the body as it stands
        impossible,  // no continuation can make the reader accept it
        refused,     // the reader gives up: nesting past its limit
    };

    // `body` is the whole body so far: the bytes an earlier call saw, then
    // any new ones. Once the verdict is not `incomplete` it stays.
    verdict scan(std::string_view body);

    // Containers the Reader may hold open; reading a value inside the
    // last one throws (JSONCPP_DEPRECATED_STACK_LIMIT).
    static constexpr std::size_t reader_depth_limit = 1000;

private:
    enum class context : std::uint8_t {
        value,          // a value, after blanks and comments
        array_first,    // after '[': spaces, then ']' or the first element
        member_name,    // a name, or '}' when the last name was ""
        colon,          // spaces, then ':' (a comment here is a mistake)
        after_member,   // ',', '}' or a comment
        member_gap,     // after that comment: '}' or any one token as separator
        after_element,  // ',' or ']', after blanks and comments
        done,           // the top-level value has ended
    };
    enum class token : std::uint8_t {
        none,
        string,
        string_escape,
        number,
        word,           // true, false, null
        slash,          // '/', the next byte says which comment, if any
        line_comment,
        block_comment,
        block_comment_star,
    };
    enum class number_part : std::uint8_t {
        integer, fraction, exponent_start, exponent_sign, exponent_digits
    };

    struct frame {
        bool object;
        bool last_name_empty;  // the Reader lets '}' follow ',' after a "" name
    };

    // What a top-level number has shown so far, enough to build a short
    // number the Reader judges the same way (see number_accepted).
    struct number_summary {
        bool dot = false;
        bool exponent = false;
        bool exponent_negative = false;
        std::uint64_t integer_digits = 0;
        std::uint64_t fraction_digits = 0;
        std::uint64_t exponent_digits = 0;
        std::uint64_t leading_zeros = 0;  // before the first nonzero mantissa digit
        std::int64_t exponent_value = 0;  // saturated
        std::string significant;          // mantissa digits from the first nonzero one, capped

        void mantissa_digit(char c);
        void exponent_digit(char c);
    };

    bool step(char c);
    bool structure(char c);
    bool number_continues(char c);
    void start_token(char c);
    void string_ended();
    void token_ended();
    void comment_ended();
    void bad_comment();
    void value_ended();
    void push(bool object);
    void pop();
    void read_child_value();

    void fail();
    void settle();
    bool number_accepted() const;

    std::string_view body_;  // during scan()
    std::size_t pos_ = 0;
    verdict verdict_ = verdict::incomplete;
    context context_ = context::value;
    token token_ = token::none;
    number_part number_part_ = number_part::integer;
    const char* word_ = nullptr;  // the word being matched, and how far
    std::uint8_t word_at_ = 0;
    bool string_empty_ = false;  // nothing yet between the quotes
    bool top_number_ = false;    // the current number is the top-level value
    number_summary number_;
    std::vector<frame> stack_;
};

}  // namespace korvanel::http
