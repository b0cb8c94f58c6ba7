/*
 * Tests build_document, which turns send_options into a one-line JSON notification. Members come
 * out in name order, an empty Link or FunctionGuid stays present as an empty string, and the Link
 * goes out Base64-encoded. Every byte of the texts must come back unchanged through DecodeMessage.
 */
#include "tools/message.hpp"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include "service/message_decoder.hpp"

namespace korvanel::send {
namespace {

// The false argument tells the reader not to collect comments. A failed parse is recorded, and the
// possibly empty root is still returned.
Json::Value parse(const std::string& document) {
    Json::Value root;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(document, root, false)) << document;
    return root;
}

TEST(BuildDocument, HoldsTheGivenPartsOnlyOnOneLine) {
    send_options o;
    o.title = "T";
    o.info = "I";
    // Members are written in name order. Link and FunctionGuid are left out when they were never
    // set.
    EXPECT_EQ(build_document(o), R"({"Info":"I","MsgType":"Notification","Title":"T"})");

    o.link = "http://h/";
    o.guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const std::string document = build_document(o);
    EXPECT_EQ(document.find('\n'), std::string::npos) << document;
    const Json::Value root = parse(document);
    EXPECT_EQ(root.getMemberNames(),
              (std::vector<std::string>{"FunctionGuid", "Info", "Link", "MsgType", "Title"}));
    // The Link is sent as the Base64 encoding of the address, not as the address itself.
    EXPECT_EQ(root["Link"].asString(), "aHR0cDovL2gv");
    EXPECT_EQ(root["FunctionGuid"].asString(), o.guid);
}

TEST(BuildDocument, EmptyPartsStayPresentAndEmpty) {
    send_options o;
    o.link = "";
    o.guid = "";
    const Json::Value root = parse(build_document(o));
    for (const char* name : {"Title", "Info", "Link", "FunctionGuid"}) {
        ASSERT_TRUE(root.isMember(name)) << name;
        EXPECT_EQ(root[name].asString(), "") << name;
    }
}

TEST(BuildDocument, EveryByteOfTheTextsReachesTheDispatcher) {
    std::string text;
    // Starts at 1: every ASCII byte except zero is included, since a zero character in a text is
    // one of the things check_document refuses.
    for (int c = 1; c < 128; ++c) text += static_cast<char>(c);
    text += "\xE9\x80\x9A\xE7\x9F\xA5 \xF0\x9F\x94\x94";  // 通知 🔔
    send_options o;
    o.title = text;
    o.info = "\"quoted\" \\ </script>";
    o.link = "https://\xE4\xBE\x8B\xE3\x81\x88.jp/?q=\"x\"";
    o.guid = text;
    const std::string document = build_document(o);
    // UTF-8 is written as it is, not as \u escapes.
    EXPECT_NE(document.find("\xE9\x80\x9A\xE7\x9F\xA5"), std::string::npos) << document;

    const DecodedMessage decoded = DecodeMessage(document);
    ASSERT_EQ(decoded.kind, DecodedMessage::Kind::Notification);
    EXPECT_EQ(decoded.title, o.title);
    EXPECT_EQ(decoded.info, o.info);
    EXPECT_EQ(decoded.link, *o.link);
    EXPECT_EQ(decoded.functionGuid, *o.guid);
}

}  // namespace
}  // namespace korvanel::send
