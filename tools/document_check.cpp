/*
 * Tells whether a document would become the alert it looks like, by running it through the
 * receiver's JSON check, the dispatcher's DecodeMessage and the link rules in service code, and
 * then comparing their results with a plain JSON parse of the same text. Helpers turn a parser
 * error offset into a line and column, measure Base64 without decoding it, and name a JSON value's
 * type. Each check returns a reason worded to follow the document's name. Only the UTF-8 check
 * uses exit_bad_utf8; every other check uses exit_input.
 */
#include "tools/document_check.hpp"

#include <json/value.h>

#include <algorithm>
#include <exception>

#include "http/lenient_json.hpp"
#include "http/limits.hpp"
#include "http/request_reader.hpp"
#include "service/message_decoder.hpp"
#include "service/web_link.hpp"
#include "tools/text.hpp"

namespace korvanel::send {

namespace {

// The order matters: MsgType is checked first because the dispatcher reads it first and stops
// there.
constexpr const char* member_names[] = {"MsgType", "Title", "Info", "Link", "FunctionGuid"};

document_problem problem(std::string reason) { return {exit_input, std::move(reason)}; }

std::string quoted(std::string_view text) {
    // At most the first 60 bytes are shown. A 70-byte text appears as its first 60 bytes followed
    // by "...", all in quotes.
    constexpr std::size_t shown = 60;
    std::string out = "\"";
    out += text.substr(0, shown);
    if (text.size() > shown) out += "...";
    return out + "\"";
}

// Where the reader stopped, as "line L, column C: what it expected".
std::string syntax_error(const std::string& document) {
    // Parsing stops at the first zero byte, so positions count within that prefix. "nothing" is
    // given when that prefix parses even though the whole document did not.
    const std::string text = document.substr(0, document.find('\0'));
    Json::Value ignored;
    http::ph_json_error error;
    switch (http::parse_lenient_json(text, ignored, &error)) {
    case http::ph_json_check::valid:
        return "nothing";
    case http::ph_json_check::refused:
        return "nested too deeply";
    case http::ph_json_check::incomplete:
        break;
    }
    if (error.message.empty()) return "unreadable";
    const std::size_t offset = error.offset;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           error.message;
}

const char* type_name(const Json::Value& value) {
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return "a number";
    case Json::booleanValue:
        // A boolean is named by its value, since the decoder reads it as that word. Null and
        // strings never reach here from the caller, so the default stands for strings alone.
        return value.asBool() ? "true" : "false";
    case Json::arrayValue:
        return "an array";
    case Json::objectValue:
        return "an object";
    default:
        return "a string";
    }
}

bool in_alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Standard Base64 as the program's decoder reads it right: line breaks only
// between groups of four, '=' only to pad the last group, and a last group
// of two or three characters may go unpadded. Gives the decoded length, or
// the reason the text is not such Base64.
struct base64_shape {
    std::size_t decoded_length = 0;
    std::string error;
};

// `count` counts alphabet characters and '=' but skips line breaks, so the check on `count % 4`
// holds across lines.
base64_shape measure_base64(std::string_view text) {
    const auto fault = [](std::string what, std::size_t offset) {
        return base64_shape{0, what.append(" at offset ").append(std::to_string(offset))};
    };
    std::size_t count = 0;    // characters of groups so far
    std::size_t padding = 0;  // '=' seen
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (count % 4 != 0) return fault("a line break inside a group of four", i);
            continue;
        }
        if (padding > 0 && c != '=') return fault("characters after the '=' padding", i);
        if (c == '=') {
            // A '=' may start only at the third or fourth place of a group. At the third place it
            // must be followed by a second '='. So "Zg==" passes, "Zg=" is refused at offset 2,
            // and "Z=" is refused at offset 1.
            const bool lone = padding == 0 && count % 4 == 2 && (i + 1 >= text.size() || text[i + 1] != '=');
            if (count % 4 < 2 || lone) return fault("'=' where no padding belongs", i);
            ++padding;
        } else if (!in_alphabet(c)) {
            const auto byte = static_cast<unsigned char>(c);
            return fault(byte >= 0x20 && byte < 0x7F ? std::string("'") + c + "' outside the alphabet"
                                                     : "byte " + std::to_string(byte) + " outside the alphabet",
                         i);
        }
        ++count;
    }
    // One leftover character cannot carry a whole byte. For example "Zm9vY" has a count of 5.
    if (count % 4 == 1) return {0, "one character too many at the end"};
    const std::size_t data = count - padding;
    // Every four characters give three bytes, and a partial group of two or three gives one or
    // two. "Zm9vYg==" has 6 characters of data: 6/4*3 = 3, plus 2-1 = 1, so 4 bytes. Unpadded
    // "Zm9vYg" gives the same 4.
    return {data / 4 * 3 + (data % 4 == 0 ? 0 : data % 4 - 1), {}};
}

std::optional<std::string> link_problem(const std::string& link64, const std::string& address) {
    if (link64.empty()) return std::nullopt;  // no link: the popup shows none
    const base64_shape shape = measure_base64(link64);
    if (!shape.error.empty()) {
        std::string reason = "has a Link that is not Base64 (" + shape.error + ")";
        // An address pasted as plain text gets a hint, since that is the likely cause.
        if (link64.starts_with("http:") || link64.starts_with("https:")) {
            reason += ": the address must be sent as Base64 of its UTF-8 bytes, "
                      "which --link does for you";
        }
        return reason;
    }
    // The program's decoder cuts the address at its first zero byte.
    if (address.size() < shape.decoded_length) {
        return "has a Link whose address holds a zero byte at offset " +
               std::to_string(address.size()) + ": the program cuts it there";
    }
    if (const auto bad = find_invalid_utf8(address)) {
        return "has a Link whose address is not UTF-8 (byte " + std::to_string(*bad) + ")";
    }
    // The address is widened and trimmed the way the service code does it, then judged with
    // IsOpenableLink, so this verdict follows that code's rules.
    std::wstring wide = wide_from_utf8(address);
    TrimLink(wide);
    if (!IsOpenableLink(wide)) {
        return "has a Link that decodes to " + quoted(address) +
               ", not an http:// or https:// address: the popup would not open it";
    }
    return std::nullopt;
}

}  // namespace

std::optional<document_problem> check_document(const std::string& document) {
    if (const auto bad = find_invalid_utf8(document)) {
        return document_problem{exit_bad_utf8, "is not valid UTF-8 (byte " + std::to_string(*bad) + ")"};
    }
    // The limit comes from a default ph_limits, so it matches a receiver running with default
    // limits.
    const std::size_t limit = http::ph_limits{}.max_body_bytes;
    if (document.size() > limit) {
        return problem("is " + std::to_string(document.size()) + " bytes; a receiver takes at most " +
                       std::to_string(limit));
    }
    switch (http::check_json(document)) {
    case http::ph_json_check::valid:
        break;
    case http::ph_json_check::refused:
        return problem("is nested deeper than a receiver reads JSON");
    case http::ph_json_check::incomplete:
        return problem("is not a JSON document (" + syntax_error(document) + ")");
    }

    // The dispatcher's own reading of the body.
    const DecodedMessage message = DecodeMessage(document);
    if (message.kind == DecodedMessage::Kind::NotJson) {
        return problem("is not a JSON document the program reads");
    }

    // The types the decoder does not tell apart: it reads a boolean as the
    // word, and drops the message at a number, array or object.
    Json::Value root;
    // The document is parsed a second time into a value tree, to see the member types that the
    // decoder's result does not report.
    if (http::parse_lenient_json(document, root) == http::ph_json_check::refused) {
        return problem("is nested deeper than a receiver reads JSON");
    }
    if (!root.isObject()) return problem("is not a JSON object: the program drops it");
    // MsgType first: the dispatcher reads it first and stops there.
    for (const char* name : member_names) {
        const Json::Value* member = root.find(name, name + std::char_traits<char>::length(name));
        // A member of the wrong type is reported before the Ignored check in the same pass. For
        // MsgType, a bad type wins over "not a Notification". Once MsgType passes, an Ignored
        // message is reported at once, and later members are not looked at.
        if (member != nullptr && !member->isString() && !member->isNull()) {
            std::string reason = std::string("has a ") + name + " that is " + type_name(*member) +
                                 ", not a string";
            if (message.kind == DecodedMessage::Kind::BadMember) reason += ": the program drops it";
            return problem(std::move(reason));
        }
        if (message.kind == DecodedMessage::Kind::Ignored) {
            if (message.msgType.empty()) return problem("has no MsgType \"Notification\": the program drops it");
            return problem("has MsgType " + quoted(message.msgType) +
                           ", not \"Notification\": the program drops it");
        }
    }
    // This is reached when the decoder refused a member that the type loop accepted, so the
    // decoder's own member name is used.
    if (message.kind == DecodedMessage::Kind::BadMember) {
        return problem("has a " + message.badMember + " that is not a string: the program drops it");
    }

    for (const auto& [name, shown] : {std::pair<const char*, const std::string*>{"Title", &message.title},
                                      {"Info", &message.info}}) {
        const std::string sent = root[name].isString() ? root[name].asString() : std::string();
        if (shown->size() < sent.size()) {
            return problem(std::string("has a ") + name + " with a zero character at offset " +
                           std::to_string(shown->size()) + ": the program shows only what comes before it");
        }
    }
    const std::string link64 = root["Link"].isString() ? root["Link"].asString() : std::string();
    // The Link is cut at its first zero character before its Base64 is measured.
    if (auto reason = link_problem(link64.substr(0, link64.find('\0')), message.link)) {
        return problem(std::move(*reason));
    }
    return std::nullopt;
}

}  // namespace korvanel::send
