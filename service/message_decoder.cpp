/*
 * Turns one received body into a DecodedMessage. The body is cut at its first zero byte and parsed
 * leniently as JSON, then MsgType is read and, for notifications only, four more members are read
 * as text in a fixed order. The first member that is not text stops decoding with kind BadMember
 * and that member's name, and Link is Base64-decoded.
 */
#include "service/message_decoder.hpp"

#include <optional>

#include <json/value.h>

#include "http/lenient_json.hpp"
#include "http/up_to_zero.hpp"
#include "service/base64.hpp"

namespace korvanel {

namespace {

std::string UpToZero(const std::string& s) { return std::string(http::up_to_first_zero(s)); }

// A member as text: a string gives its characters, null or absence the empty
// text, a boolean "true" or "false". Anything else has no text (nullopt).
// A root that is not an object has no members.
std::optional<std::string> MemberText(const Json::Value& root, const char* name) {
    // A root that is an array gives empty text for every member, so its MsgType is not
    // Notification and the message is Ignored.
    if (!root.isObject()) return std::string();
    const Json::Value* member = root.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr || member->isNull()) return std::string();
    if (member->isString()) return member->asString();
    // For example, {"MsgType":"Notification","Title":true} yields the title "true".
    if (member->isBool()) return std::string(member->asBool() ? "true" : "false");
    return std::nullopt;
}

}  // namespace

DecodedMessage DecodeMessage(const std::string& body) {
    DecodedMessage out;
    out.document = UpToZero(body);

    Json::Value root;
    if (http::parse_lenient_json(out.document, root) != http::ph_json_check::valid) {
        out.kind = DecodedMessage::Kind::NotJson;
        return out;
    }

    struct Field {
        const char* name;
        std::string* target;
    };
    const auto read = [&](const Field& f) {
        auto text = MemberText(root, f.name);
        if (!text) {
            out.kind = DecodedMessage::Kind::BadMember;
            out.badMember = f.name;
            return false;
        }
        *f.target = std::move(*text);
        return true;
    };

    // MsgType is read first, so a numeric Title in an ignored message is never reported.
    if (!read({"MsgType", &out.msgType})) return out;
    if (out.msgType != "Notification") {
        out.kind = DecodedMessage::Kind::Ignored;
        return out;
    }
    std::string link64;
    for (const Field& f : {Field{"Title", &out.title}, Field{"Info", &out.info},
                           Field{"Link", &link64}, Field{"FunctionGuid", &out.functionGuid}}) {
        if (!read(f)) return out;
    }
    out.title = UpToZero(out.title);
    out.info = UpToZero(out.info);
    link64 = UpToZero(link64);
    // The link is Base64-decoded, then cut again at the first zero byte the decoding produced.
    out.link = UpToZero(Base64Decode(link64.data(), link64.size()));
    out.kind = DecodedMessage::Kind::Notification;
    return out;
}

}  // namespace korvanel
