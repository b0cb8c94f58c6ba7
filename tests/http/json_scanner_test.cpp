#include "http/json_scanner.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using namespace std::string_literals;
using verdict = ph_json_scanner::verdict;

const char* name_of(verdict v) {
    switch (v) {
    case verdict::incomplete: return "incomplete";
    case verdict::valid: return "valid";
    case verdict::impossible: return "impossible";
    case verdict::refused: return "refused";
    }
    return "?";
}

// Feeds `body` in the given pieces; after each one the scanner must agree
// with the old rule on the body so far. Returns the last verdict.
verdict feed_checked(const std::string& body, const std::vector<std::size_t>& cuts) {
    ph_json_scanner scanner;
    verdict last = verdict::incomplete;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : body.size();
        if (to < from) continue;
        const std::string so_far = body.substr(0, to);
        last = scanner.scan(so_far);
        const ph_json_check old = check_json(so_far);
        switch (last) {
        case verdict::valid:
            EXPECT_EQ(old, ph_json_check::valid) << "at " << to;
            break;
        case verdict::refused:
            EXPECT_EQ(old, ph_json_check::refused) << "at " << to;
            break;
        case verdict::incomplete:
        case verdict::impossible:
            EXPECT_EQ(old, ph_json_check::incomplete) << name_of(last) << " at " << to;
            break;
        }
        if (last == verdict::valid || last == verdict::refused) break;
        from = to;
    }
    return last;
}

// Every byte of a short body. A long one (deep nesting) costs the old rule a
// deep parse per piece, so there only the bytes near the Reader's depth limit
// and near the end, plus every 61st when `sparse`.
std::vector<std::size_t> cuts_for(std::size_t size, bool sparse) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < size; ++i) {
        const bool near_limit = i + 4 >= ph_json_scanner::reader_depth_limit &&
                                i <= ph_json_scanner::reader_depth_limit + 8;
        if (size <= 400 || near_limit || i + 8 >= size || (sparse && i % 61 == 0))
            cuts.push_back(i);
    }
    return cuts;
}

struct row {
    const char* name;
    std::string body;
    verdict whole;  // fed in one piece
};

// Whole, in small pieces and in two pieces split at each cut: the same
// verdicts as the old rule at every step.
void check_rows(const std::vector<row>& rows) {
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(name_of(feed_checked(r.body, {})), name_of(r.whole));
        feed_checked(r.body, cuts_for(r.body.size(), true));
        for (const std::size_t cut : cuts_for(r.body.size(), false)) feed_checked(r.body, {cut});
    }
}

TEST(JsonScanner, DocumentsAndTheirEnds) {
    check_rows({
        {"object", R"({"MsgType":"Notification","Title":"t"})", verdict::valid},
        {"empty_object", "{}", verdict::valid},
        {"empty_array_with_blanks", "[ \t\r\n]", verdict::valid},
        {"nested", R"({"a":[1,-2.5e+3,true,false,null,{"b":"c"}],"d":{}})", verdict::valid},
        {"string_root", R"("text")", verdict::valid},
        {"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"])", verdict::valid},
        {"unfinished_object", R"({"a":[1,2)", verdict::incomplete},
        {"unfinished_string", R"({"a":"b\")", verdict::incomplete},
        {"blanks_only", " \r\n\t", verdict::incomplete},
        {"empty", "", verdict::incomplete},
        {"trailing_text_is_ignored", "{} x", verdict::valid},
        {"second_document_is_ignored", "[1][", verdict::valid},
        {"zero_ends_the_document", "{}\0tail"s, verdict::valid},
        {"zero_before_the_end", "{\"a\":\0}"s, verdict::impossible},
        {"zero_first", "\0{}"s, verdict::impossible},
    });
}

TEST(JsonScanner, CommentsAsTheDefaultReaderTakesThem) {
    check_rows({
        {"everywhere_allowed", "// lead\n/* a */ {\"a\" : /*v*/ [1, /*e*/ 2 // c\n ] /**/ , \"b\":{}}",
         verdict::valid},
        {"line_comment_ended_by_cr", "[1 //x\r,2]", verdict::valid},
        {"only_a_comment", "// nothing else", verdict::incomplete},
        {"open_block_comment", "/* still open", verdict::incomplete},
        {"slash_star_slash_is_not_closed", "/*/ [1]", verdict::incomplete},
        {"lone_slash_at_the_end", "/", verdict::incomplete},
        {"slash_then_other", "/x {}", verdict::impossible},
        {"comment_before_colon", R"({"a"/**/:1})", verdict::impossible},
        {"comment_inside_empty_array", "[ /*c*/ ]", verdict::impossible},
        {"comment_between_elements", "[1 /*c*/ 5]", verdict::impossible},
        // After a comment that follows a member the Reader takes any one
        // token, even a bad one, in place of the comma.
        {"any_token_after_member_comment", R"({"a":1 /*c*/ x "b":2})", verdict::valid},
        {"word_after_member_comment", R"({"a":1 /*c*/ true "b":2})", verdict::valid},
        {"bad_comment_after_member_comment", R"({"a":1 /*c*/ /x"b":2})", verdict::valid},
        {"letter_then_close_after_empty_name", R"({"":1 /**/ t})", verdict::valid},
        {"string_as_separator_then_colon", R"({"a":1 /*c*/ "b":2})", verdict::impossible},
        {"close_after_member_comment", R"({"a":1 // c
})", verdict::valid},
    });
}

TEST(JsonScanner, ReaderLeniencyAndMistakes) {
    check_rows({
        {"comma_then_close_after_empty_name", R"({"":1,})", verdict::valid},
        {"comma_then_close", R"({"a":1,})", verdict::impossible},
        {"comma_then_close_inside", R"([{"a":1,})", verdict::impossible},
        {"comma_then_close_after_empty_name_inside", R"([{"":1,})", verdict::incomplete},
        {"trailing_comma_in_array", "[1,]", verdict::impossible},
        {"value_expected", R"({"a": x)", verdict::impossible},
        {"missing_colon", R"({"a" 1})", verdict::impossible},
        {"number_as_name", "{1:2}", verdict::impossible},
        {"hello", "hello", verdict::impossible},
        {"word_cut_short", "[tru", verdict::incomplete},
        {"word_misspelt", "[trux]", verdict::impossible},
        {"word_root", "null", verdict::valid},
        {"bad_escape_found_at_the_close", R"({"a":"\x"})", verdict::impossible},
        {"bad_number_found_at_the_close", "[1e]", verdict::impossible},
        {"utf16le", "{\0\"\0a\0\"\0:\0001\0}\0"s, verdict::impossible},
        {"utf16be", "\0{\0\"\0a\0\"\0:\0001\0}"s, verdict::impossible},
        {"utf16_mark", "\xFF\xFE{\0}\0"s, verdict::impossible},
        {"utf8_mark_is_not_skipped_here", "\xEF\xBB\xBF{}", verdict::impossible},
    });
}

TEST(JsonScanner, TopLevelNumbersAtTheEndOfTheData) {
    const std::string huge = "1" + std::string(400, '0');
    // 2^1024 - 2^970, and one less.
    const std::string overflow_threshold =
        "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
        "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
        "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
        "559699508093042880177904174497792";
    std::string below_threshold = overflow_threshold;
    below_threshold.back() = '1';
    check_rows({
        {"integer", "12", verdict::valid},
        {"minus_alone_reads_as_zero", "-", verdict::valid},
        {"no_digits", "-.", verdict::incomplete},
        {"no_digits_ended", "-. ", verdict::impossible},
        {"point_then_digit", "-.5", verdict::valid},
        {"exponent_without_digits", "1e+", verdict::incomplete},
        {"exponent_without_digits_ended", "1e+]", verdict::impossible},
        {"overflow", "1e400", verdict::incomplete},
        {"overflow_ended", "1e400 ", verdict::impossible},
        {"underflow", "1e-400", verdict::valid},
        {"largest_double", "1.7976931348623157e308", verdict::valid},
        {"past_largest_double", "1.7976931348623159e308", verdict::incomplete},
        {"huge_integer", huge, verdict::incomplete},
        {"huge_integer_brought_back", huge + ".5e-300", verdict::valid},
        {"long_zero_fraction", "0." + std::string(2000, '0') + "1e2000", verdict::valid},
        // Halfway between the largest double and 2^1024 rounds up, to
        // infinity; digits past the 800th cannot change that.
        {"halfway_to_infinity", overflow_threshold, verdict::incomplete},
        {"just_below_halfway", below_threshold + "." + std::string(1000, '9'), verdict::valid},
        {"just_above_halfway", overflow_threshold + "." + std::string(1000, '0') + "1",
         verdict::incomplete},
        {"just_above_halfway_ended", overflow_threshold + "." + std::string(1000, '0') + "1,",
         verdict::impossible},
        {"zero_mantissa_huge_exponent", "0e99999999999999999999", verdict::valid},
    });
}

// JsonCpp throws past 1000 open containers when it reads a value inside the
// last one; the receiver refuses such bodies rather than wait on them.
TEST(JsonScanner, NestingLimitOfTheReader) {
    const auto arrays = [](std::size_t n) { return std::string(n, '['); };
    const auto objects = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += "{\"a\":";
        return s;
    };
    check_rows({
        {"arrays_999_closed", arrays(999) + std::string(999, ']'), verdict::valid},
        {"arrays_1000_closed", arrays(1000) + std::string(1000, ']'), verdict::valid},
        {"arrays_1000_open", arrays(1000), verdict::refused},
        {"arrays_1000_then_blank", arrays(1000) + " ", verdict::refused},
        {"arrays_1000_with_element", arrays(1000) + "1", verdict::refused},
        {"arrays_1000_comma", arrays(999) + "[1,", verdict::refused},
        {"objects_999_with_value", objects(999) + "1" + std::string(999, '}'), verdict::valid},
        {"objects_1000_colon", objects(1000), verdict::refused},
        {"earlier_mistake_stops_the_reader", "[\"\\x\"," + arrays(999) + "1", verdict::impossible},
    });
}

// The scanner may be called with nothing new, and keeps a decided verdict.
TEST(JsonScanner, VerdictStaysOnceDecided) {
    ph_json_scanner scanner;
    EXPECT_EQ(scanner.scan("{\"a\""), verdict::incomplete);
    EXPECT_EQ(scanner.scan("{\"a\""), verdict::incomplete);
    EXPECT_EQ(scanner.scan("{\"a\": x"), verdict::impossible);
    EXPECT_EQ(scanner.scan("{\"a\": x}"), verdict::impossible);

    ph_json_scanner done;
    EXPECT_EQ(done.scan("[1]"), verdict::valid);
    EXPECT_EQ(done.scan("[1] ]]]"), verdict::valid);
}

}  // namespace
}  // namespace korvanel::http
