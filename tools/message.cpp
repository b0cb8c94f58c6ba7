/*
 * Fills a JsonCpp object from the options and writes it with empty indentation, which JsonCpp
 * renders on a single line; MsgType is always "Notification", and Link and FunctionGuid appear
 * only when set.
 */
#include "tools/message.hpp"

#include <json/value.h>
#include <json/writer.h>

#include "tools/text.hpp"

namespace korvanel::send {

std::string build_document(const send_options& options) {
    Json::Value doc(Json::objectValue);
    doc["MsgType"] = "Notification";
    doc["Title"] = options.title;
    doc["Info"] = options.info;
    if (options.link) doc["Link"] = base64_encode(*options.link);
    if (options.guid) doc["FunctionGuid"] = *options.guid;

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, doc);
}

}  // namespace korvanel::send
