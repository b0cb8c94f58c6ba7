/*
 * Tests check_document, which looks at a notification document before it is sent. The first test
 * runs documents that must pass. The second runs documents that must be refused, each with its
 * exit code and a fragment of the reason. Two further tests pin the size limit to the receiver's
 * http::ph_limits. The last test checks that every Link the check passes is decoded by
 * DecodeMessage back to the address that was encoded.
 */
#include "tools/document_check.hpp"

#include <gtest/gtest.h>

#include "http/limits.hpp"
#include "service/message_decoder.hpp"
#include "tools/text.hpp"

namespace korvanel::send {
namespace {

// Wraps the given members in an object that starts with MsgType "Notification", adding a comma
// only when members is not empty. For example, notification("") gives {"MsgType":"Notification"},
// and notification(R"("Title":"T")") gives {"MsgType":"Notification","Title":"T"}.
std::string notification(const std::string& members) {
    return R"({"MsgType":"Notification")" + (members.empty() ? std::string() : "," + members) + "}";
}

// Puts the argument into the Link string as it stands, with no escaping. A test string holding
// \\r\\n in C++ therefore reaches the reader as the JSON escape \r\n.
std::string link_member(const std::string& base64) { return notification(R"("Link":")" + base64 + "\""); }

// Covers null members, comments, trailing text after the object, unknown members, long text, and
// Links with full, partial or no Base64 padding.
TEST(CheckDocument, AcceptsWhatThePopupShowsAsSent) {
    const std::string accepted[] = {
        notification(""),
        notification(R"("Title":"T","Info":"I","FunctionGuid":"g","Extra":[1,{"x":2}])"),
        notification(R"("Title":null,"Link":null)"),  // null reads as absent
        notification(R"("Title":"\u901a\u77e5 \ud83d\udd14")"),
        "// a comment\n" + notification("/* and another */ \"Info\":\"I\""),
        notification("") + " trailing text the reader ignores",
        link_member(base64_encode("http://intranet/tickets?id=42")),
        link_member(base64_encode("HTTPS://\xE4\xBE\x8B\xE3\x81\x88.jp/\xE9\x80\x9A")),
        link_member(base64_encode("  https://x.example/  ")),  // the popup trims it
        link_member(""),                                       // no link at all
        link_member("aHR0cDovL3gv"),                           // 12 characters, no padding needed
        link_member("aHR0cDovL3gvYQ"),                         // unpadded last group
        link_member("aHR0cDovL3gvYQ=="),
        link_member("aHR0cDovL3gv\\r\\naGk="),  // a line break between groups
        notification(R"("Info":")" + std::string(1000, 'x') + "\""),
    };
    for (const std::string& document : accepted) {
        const auto problem = check_document(document);
        // gtest builds the streamed message only when the expectation fails, so problem->reason is
        // read only when a problem was returned.
        EXPECT_FALSE(problem) << document << "\n  -> " << problem->reason;
    }
}

// The reason field is a fragment, not the whole message: the loop below only checks that the
// refusal's reason contains it.
struct refused_case {
    std::string document;
    exit_code code;
    std::string reason;
};

TEST(CheckDocument, RefusesWhatTheProgramWouldDropOrGarble) {
    // A run of filler exactly as long as the body limit, so wrapping it in a notification always
    // goes past the limit.
    const std::string big_text(http::ph_limits{}.max_body_bytes, 'x');
    const refused_case cases[] = {
        // Not what the receiver takes.
        {"{\"MsgType\":\"Notification\",\"Title\":\"\xC3\x28\"}", exit_bad_utf8, "is not valid UTF-8 (byte 35)"},
        {notification(R"("Info":")" + big_text + "\""), exit_input,
         "bytes; a receiver takes at most 1048576"},
        {"", exit_input, "is not a JSON document (line 1, column 1:"},
        {"   \n", exit_input, "is not a JSON document"},
        {R"({"MsgType":"Notification")", exit_input, "is not a JSON document (line 1, column 26:"},
        {"{\n\"MsgType\": Notification}", exit_input, "is not a JSON document (line 2, column 12:"},
        {"MsgType=Notification", exit_input, "is not a JSON document"},
        {std::string(5000, '[') + std::string(5000, ']'), exit_input, "is nested deeper than a receiver reads"},
        // Dropped by the dispatcher.
        {"[1,2]", exit_input, "is not a JSON object: the program drops it"},
        {R"("Notification")", exit_input, "is not a JSON object"},
        {"{}", exit_input, "has no MsgType \"Notification\": the program drops it"},
        {R"({"MsgType":""})", exit_input, "has no MsgType"},
        {R"({"MsgType":"notification"})", exit_input,
         "has MsgType \"notification\", not \"Notification\": the program drops it"},
        {R"({"MsgType":"Notification "})", exit_input, "has MsgType \"Notification \""},
        {R"({"msgtype":"Notification"})", exit_input, "has no MsgType"},
        {R"({"MsgType":7})", exit_input, "has a MsgType that is a number, not a string: the program drops it"},
        {notification(R"("Title":42)"), exit_input, "has a Title that is a number, not a string: the program drops it"},
        {notification(R"("Info":["a"])"), exit_input, "has a Info that is an array, not a string"},
        {notification(R"("Link":{"url":"http://x/"})"), exit_input, "has a Link that is an object, not a string"},
        {notification(R"("FunctionGuid":1.5)"), exit_input, "has a FunctionGuid that is a number"},
        // Shown, but not as meant.
        {notification(R"("Title":true)"), exit_input, "has a Title that is true, not a string"},
        {notification(R"("Info":false)"), exit_input, "has a Info that is false, not a string"},
        {notification(R"("Title":"before\u0000after")"), exit_input,
         "has a Title with a zero character at offset 6: the program shows only what comes before it"},
        {notification(R"("Info":"\u0000")"), exit_input, "has a Info with a zero character at offset 0"},
        // Links the popup would not open.
        {link_member("http://intranet/"), exit_input,
         "has a Link that is not Base64 (':' outside the alphabet at offset 4): the address must be sent as "
         "Base64"},
        {link_member("aHR0cDov L3gv"), exit_input, "(' ' outside the alphabet at offset 8)"},
        {link_member("aHR\\n0cDovL3gv"), exit_input, "(a line break inside a group of four at offset 3)"},
        {link_member("aGk=aGk="), exit_input, "(characters after the '=' padding at offset 4)"},
        {link_member("a==="), exit_input, "('=' where no padding belongs at offset 1)"},
        {link_member("aG=k"), exit_input, "('=' where no padding belongs at offset 2)"},
        {link_member("aHR0c"), exit_input, "(one character too many at the end)"},
        {link_member(base64_encode("ftp://files.example/")), exit_input,
         "has a Link that decodes to \"ftp://files.example/\", not an http:// or https:// address: the popup "
         "would not open it"},
        {link_member(base64_encode("intranet/tickets")), exit_input, "decodes to \"intranet/tickets\""},
        {link_member(base64_encode("file:///C:/Windows/notepad.exe")), exit_input, "not an http:// or https://"},
        {link_member(base64_encode("http://")), exit_input, "not an http:// or https://"},
        {link_member(base64_encode("http://x/\"--new-window")), exit_input, "not an http:// or https://"},
        {link_member(base64_encode("   ")), exit_input, "not an http:// or https://"},
        {link_member(base64_encode(std::string("http://a/\0b", 11))), exit_input,
         "has a Link whose address holds a zero byte at offset 9: the program cuts it there"},
        {link_member(base64_encode("http://a/\xFF")), exit_input, "has a Link whose address is not UTF-8 (byte 9)"},
    };
    for (const auto& c : cases) {
        const auto problem = check_document(c.document);
        // ASSERT rather than EXPECT: the lines below dereference problem, and they must not run
        // when the document was accepted.
        ASSERT_TRUE(problem) << "accepted: " << c.document.substr(0, 200);
        EXPECT_EQ(problem->code, c.code) << problem->reason;
        EXPECT_NE(problem->reason.find(c.reason), std::string::npos)
            << "expected '" << c.reason << "'\n  got '" << problem->reason << "'";
    }
}

TEST(CheckDocument, TheSizeLimitIsTheReceivers) {
    // Exactly at the limit is still taken; one byte more is not.
    const std::string frame = notification(R"("Info":"")");
    const std::size_t limit = http::ph_limits{}.max_body_bytes;
    // The filler length is the limit minus the size of the empty-Info frame, so the whole document
    // comes to exactly max_body_bytes.
    std::string at_limit = notification(R"("Info":")" + std::string(limit - frame.size(), 'x') + "\"");
    ASSERT_EQ(at_limit.size(), limit);
    EXPECT_FALSE(check_document(at_limit));
    // The extra 'x' goes before the final two characters, the closing quote and brace, so the JSON
    // stays valid and only the size can cause the refusal.
    at_limit.insert(at_limit.size() - 2, "x");
    EXPECT_TRUE(check_document(at_limit));
}

// Only documents the check passes are compared, so a padding form the check refuses does not fail
// this test.
TEST(CheckDocument, AgreesWithTheDispatcherOnEveryAcceptedLink) {
    // Whatever the check passes, the dispatcher decodes to the address sent.
    for (const std::string address : {"http://a/", "https://ab/", "http://abc/", "https://\xE4\xBE\x8B/x y"}) {
        for (std::string encoded = base64_encode(address);; encoded.pop_back()) {
            const std::string document = link_member(encoded);
            if (!check_document(document)) {
                EXPECT_EQ(DecodeMessage(document).link, address) << encoded;
            }
            // This test runs before the loop's pop_back, so the pop never happens on an empty
            // string, and stops once no '=' is left to remove.
            if (encoded.empty() || encoded.back() != '=') break;
        }
    }
}

}  // namespace
}  // namespace korvanel::send
