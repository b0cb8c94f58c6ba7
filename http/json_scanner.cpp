#include "http/json_scanner.hpp"

#include <algorithm>
#include <array>
#include <exception>

#include "http/lenient_json.hpp"
#include "http/up_to_zero.hpp"

namespace korvanel::http {

ph_json_check check_json(std::string_view body) {
    Json::Value scratch;
    return parse_lenient_json(body, scratch);
}

namespace {

// The Reader's skipSpaces; every other byte starts a token.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Byte classes for the two long runs the scan skips over in one go.
enum : unsigned char { plain = 0, blank = 1, ends_string_run = 2 };
constexpr std::array<unsigned char, 256> byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\r', '\n'}) classes[static_cast<unsigned char>(c)] = blank;
    for (const char c : {'"', '\\', '\0'})
        classes[static_cast<unsigned char>(c)] = ends_string_run;
    return classes;
}();
unsigned char byte_class(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// Only whether a number overflows matters, and the threshold (2^1024 - 2^970,
// reached by rounding) has 309 digits: a mantissa cut after 800 compares
// with it exactly as the whole one does.
constexpr std::size_t significant_cap = 800;
constexpr std::int64_t exponent_saturation = 1'000'000'000'000;
// Past this either way a nonzero number is infinite or rounds to zero.
constexpr std::int64_t exponent_clamp = 100'000;

}  // namespace

void ph_json_scanner::number_summary::mantissa_digit(char c) {
    if (significant.empty() && c == '0') {
        ++leading_zeros;
    } else if (significant.size() < significant_cap) {
        significant.push_back(c);
    }
}

void ph_json_scanner::number_summary::exponent_digit(char c) {
    ++exponent_digits;
    exponent_value = std::min(exponent_value * 10 + (c - '0'), exponent_saturation);
}

ph_json_scanner::verdict ph_json_scanner::scan(std::string_view body) {
    if (verdict_ != verdict::incomplete) return verdict_;
    body_ = body;
    const char* const data = body.data();
    const std::size_t size = body.size();
    while (pos_ < size && verdict_ == verdict::incomplete) {
        // The long runs first: string content and blanks between tokens.
        if (token_ == token::string) {
            std::size_t i = pos_;
            while (i < size && byte_class(data[i]) != ends_string_run) ++i;
            if (i != pos_) string_empty_ = false;
            pos_ = i;
            if (pos_ == size) break;
        } else if (token_ == token::none && context_ != context::done) {
            while (pos_ < size && byte_class(data[pos_]) == blank) ++pos_;
            if (pos_ == size) break;
        }
        const char c = data[pos_];
        if (c == '\0') {
            // The document ends at the first zero byte, whatever follows.
            settle();
            break;
        }
        if (step(c)) ++pos_;
    }
    if (verdict_ == verdict::incomplete) {
        // Two answers of the Reader depend on where the data ends.
        if (context_ == context::array_first && stack_.size() >= reader_depth_limit) {
            settle();  // it reads a first element here, one level too deep
        } else if (token_ == token::number && top_number_ && number_accepted()) {
            verdict_ = verdict::valid;  // a number at the end is a whole number
        }
    }
    body_ = {};
    return verdict_;
}

// Returns false when `c` is not used up and must be looked at again.
bool ph_json_scanner::step(char c) {
    switch (token_) {
    case token::none:
        return structure(c);
    case token::string:
        if (c == '"') {
            token_ = token::none;
            string_ended();
            return true;
        }
        string_empty_ = false;
        if (c == '\\') token_ = token::string_escape;
        return true;
    case token::string_escape:
        // The Reader steps over any byte after a backslash; whether the
        // escape means anything is for its decoding, at the end.
        token_ = token::string;
        return true;
    case token::number:
        if (number_continues(c)) return true;
        token_ = token::none;
        token_ended();
        return false;
    case token::word:
        if (c == word_[word_at_]) {
            if (word_[++word_at_] == '\0') {
                token_ = token::none;
                token_ended();
            }
            return true;
        }
        token_ = token::none;
        // The Reader takes the first letter alone as a bad token. That is no
        // mistake only as the separator after a comment in an object, and
        // then the next token starts right after that letter.
        if (context_ == context::member_gap && word_at_ == 1) {
            context_ = context::member_name;
            return false;
        }
        fail();
        return true;
    case token::slash:
        if (c == '*') {
            token_ = token::block_comment;
        } else if (c == '/') {
            token_ = token::line_comment;
        } else {
            token_ = token::none;  // the Reader swallows this byte with the '/'
            bad_comment();
        }
        return true;
    case token::line_comment:
        if (c == '\n' || c == '\r') {
            token_ = token::none;
            comment_ended();
        }
        return true;
    case token::block_comment:
        if (c == '*') token_ = token::block_comment_star;
        return true;
    case token::block_comment_star:
        if (c == '/') {
            token_ = token::none;
            comment_ended();
        } else if (c != '*') {
            token_ = token::block_comment;
        }
        return true;
    }
    return true;
}

// Between tokens: what the Reader expects here, and what `c` begins.
bool ph_json_scanner::structure(char c) {
    if (is_blank(c)) return true;
    switch (context_) {
    case context::value:
        switch (c) {
        case '{':
            push(true);
            context_ = context::member_name;
            return true;
        case '[':
            push(false);
            context_ = context::array_first;
            return true;
        default:
            start_token(c);
            if (token_ == token::none) fail();
            return true;
        }
    case context::array_first:
        if (c == ']') {
            pop();
            value_ended();
            return true;
        }
        // Only spaces count before an empty array's ']': a comment starts
        // the first element.
        read_child_value();
        return false;
    case context::member_name:
        if (c == '/' || c == '"') {
            start_token(c);
        } else if (c == '}' && stack_.back().last_name_empty) {
            pop();
            value_ended();
        } else {
            fail();
        }
        return true;
    case context::colon:
        // No comment between a name and its colon: the Reader reads the
        // colon as the very next token.
        if (c == ':') {
            read_child_value();
        } else {
            fail();
        }
        return true;
    case context::after_member:
        if (c == ',') {
            context_ = context::member_name;
        } else if (c == '}') {
            pop();
            value_ended();
        } else if (c == '/') {
            start_token(c);
        } else {
            fail();
        }
        return true;
    case context::member_gap:
        // After a comment that follows a member, the Reader takes '}' or any
        // one token at all (even a bad one) in place of the comma.
        if (c == '}') {
            pop();
            value_ended();
            return true;
        }
        start_token(c);
        if (token_ == token::none) context_ = context::member_name;  // a one-byte token
        return true;
    case context::after_element:
        if (c == ',') {
            read_child_value();
        } else if (c == ']') {
            pop();
            value_ended();
        } else if (c == '/') {
            start_token(c);
        } else {
            fail();
        }
        return true;
    case context::done:
        return true;
    }
    return true;
}

// Starts a token that runs past its first byte; leaves token_ at none when
// `c` begins none.
void ph_json_scanner::start_token(char c) {
    switch (c) {
    case '"':
        token_ = token::string;
        string_empty_ = true;
        return;
    case '/':
        token_ = token::slash;
        return;
    case 't':
        word_ = "true";
        break;
    case 'f':
        word_ = "false";
        break;
    case 'n':
        word_ = "null";
        break;
    default:
        if (c != '-' && !is_digit(c)) return;
        token_ = token::number;
        number_part_ = number_part::integer;
        top_number_ = stack_.empty() && context_ == context::value;
        if (top_number_) {
            number_ = {};
            if (c != '-') {
                ++number_.integer_digits;
                number_.mantissa_digit(c);
            }
        }
        return;
    }
    token_ = token::word;
    word_at_ = 1;
}

// The Reader's readNumber: digits, then '.' and digits, then 'e' or 'E', an
// optional sign and digits, each part possibly empty.
bool ph_json_scanner::number_continues(char c) {
    const bool digit = is_digit(c);
    switch (number_part_) {
    case number_part::integer:
    case number_part::fraction:
        if (digit) {
            if (top_number_) {
                ++(number_part_ == number_part::integer ? number_.integer_digits
                                                        : number_.fraction_digits);
                number_.mantissa_digit(c);
            }
            return true;
        }
        if (c == '.' && number_part_ == number_part::integer) {
            number_part_ = number_part::fraction;
            number_.dot = true;
            return true;
        }
        if (c == 'e' || c == 'E') {
            number_part_ = number_part::exponent_start;
            number_.exponent = true;
            return true;
        }
        return false;
    case number_part::exponent_start:
        if (c == '+' || c == '-') {
            number_part_ = number_part::exponent_sign;
            number_.exponent_negative = c == '-';
            return true;
        }
        [[fallthrough]];
    case number_part::exponent_sign:
    case number_part::exponent_digits:
        if (!digit) return false;
        number_part_ = number_part::exponent_digits;
        if (top_number_) number_.exponent_digit(c);
        return true;
    }
    return false;
}

void ph_json_scanner::string_ended() {
    switch (context_) {
    case context::member_name:
        stack_.back().last_name_empty = string_empty_;
        context_ = context::colon;
        break;
    case context::member_gap:
        context_ = context::member_name;
        break;
    default:
        value_ended();
        break;
    }
}

// A number or a word has ended.
void ph_json_scanner::token_ended() {
    if (context_ == context::member_gap) {
        context_ = context::member_name;
    } else {
        value_ended();
    }
}

void ph_json_scanner::comment_ended() {
    if (context_ == context::after_member) context_ = context::member_gap;
}

// '/' followed by neither '*' nor '/'.
void ph_json_scanner::bad_comment() {
    if (context_ == context::member_gap) {
        context_ = context::member_name;
    } else {
        fail();
    }
}

void ph_json_scanner::value_ended() {
    if (stack_.empty()) {
        context_ = context::done;
        settle();
        return;
    }
    context_ = stack_.back().object ? context::after_member : context::after_element;
}

void ph_json_scanner::push(bool object) { stack_.push_back({object, true}); }

void ph_json_scanner::pop() { stack_.pop_back(); }

// The Reader is about to read a value inside the innermost container; past
// its depth limit that throws, unless a mistake it met earlier (one this scan
// leaves to it, in a string escape or a number) already ended its parse.
void ph_json_scanner::read_child_value() {
    if (stack_.size() >= reader_depth_limit) {
        settle();
    } else {
        context_ = context::value;
    }
}

// A mistake the Reader cannot get past, whatever follows.
void ph_json_scanner::fail() { settle(); }

// The Reader's answer on the body as it stands is final from here on.
void ph_json_scanner::settle() {
    switch (check_json(body_)) {
    case ph_json_check::valid:
        verdict_ = verdict::valid;
        break;
    case ph_json_check::refused:
        verdict_ = verdict::refused;
        break;
    case ph_json_check::incomplete:
        verdict_ = verdict::impossible;
        break;
    }
}

// The Reader's verdict on a top-level number that the data ends in. An
// integer that fits is taken as it is; anything else goes through the C++
// library's conversion to double, which refuses a number without digits, an
// exponent without digits and a result too large for a double. The Reader
// then judges a short number of the same size, so a long number costs no
// more than a short one however often it is looked at.
bool ph_json_scanner::number_accepted() const {
    const number_summary& n = number_;
    if (!n.dot && !n.exponent && n.integer_digits == 0) return true;  // "-" reads as -0
    if (n.integer_digits + n.fraction_digits == 0) return false;
    if (n.exponent && n.exponent_digits == 0) return false;
    if (n.significant.empty()) return true;  // zero
    std::int64_t exponent = static_cast<std::int64_t>(n.integer_digits) -
                            static_cast<std::int64_t>(n.leading_zeros) +
                            (n.exponent_negative ? -n.exponent_value : n.exponent_value);
    exponent = std::clamp(exponent, -exponent_clamp, exponent_clamp);
    const std::string same_size = "0." + n.significant + 'e' + std::to_string(exponent);
    return check_json(same_size) == ph_json_check::valid;
}

}  // namespace korvanel::http
