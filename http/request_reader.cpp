#include "http/request_reader.hpp"

#include <algorithm>
#include <string_view>

namespace korvanel::http {

namespace {

// Windows PowerShell 5.1 puts one before every body it sends as UTF-8.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

ph_read_outcome outcome(ph_read_outcome::action_type action) { return {action, {}}; }

}  // namespace

ph_read_outcome ph_request_reader::feed(const char* data, std::size_t size) {
    bytes_received_ += size;
    const std::size_t body_before = request_.body.size();
    const auto [verdict, consumed] = parser_.parse(request_, data, data + size);
    (void)consumed;
    if (!verdict) return outcome(ph_read_outcome::reject);
    raw_body_bytes_ += request_.body.size() - body_before;

    // Everything received that is not body is head, complete or not.
    if (bytes_received_ - raw_body_bytes_ > limits_.max_head_bytes)
        return outcome(ph_read_outcome::reject);
    if (parser_.current_state() < ph_request_parser::body_begin)
        return outcome(ph_read_outcome::read_more);

    if (!framing_) {
        framing_ = read_body_framing(request_);
        if (framing_->transfer_coding == ph_body_framing::coding::unsupported)
            return outcome(ph_read_outcome::reject);
    }
    if (framing_->transfer_coding == ph_body_framing::coding::chunked &&
        !decode_chunks(body_before))
        return outcome(ph_read_outcome::reject);
    return judge_body();
}

ph_read_outcome ph_request_reader::judge_body() {
    if (raw_body_bytes_ == 0 && framing_->expect_continue && !continue_sent_ &&
        framing_->content_length != 0u) {
        continue_sent_ = true;
        return outcome(ph_read_outcome::send_continue);
    }
    const bool chunked = framing_->transfer_coding == ph_body_framing::coding::chunked;
    const bool body_ended = chunked && chunks_.state() == ph_chunked_decoder::status::done;
    const bool mark_known = skip_byte_order_mark(body_ended);

    if (request_.method == "POST") return judge_post(mark_known, chunked, body_ended);

    // Any other method is taken unchecked with the first read that brings
    // body bytes, or, when chunked, whole with its last chunk.
    if (!mark_known || request_.body.empty() || (chunked && !body_ended)) {
        if (over_body_limit()) return outcome(ph_read_outcome::reject);
        return wait();
    }
    return {ph_read_outcome::queue, request_.body};
}

ph_read_outcome ph_request_reader::judge_post(bool mark_known, bool chunked, bool body_ended) {
    const auto verdict =
        mark_known ? scanner_.scan(request_.body) : ph_json_scanner::verdict::incomplete;
    switch (verdict) {
    case ph_json_scanner::verdict::valid:
        document_ended_ = true;
        if (chunked && !body_ended) {
            // Answering now would close on a sender still writing its last
            // chunk, and a reset can cost it our reply.
            if (over_body_limit()) return outcome(ph_read_outcome::reject);
            return outcome(ph_read_outcome::read_more);
        }
        {
            std::string message = request_.body;
            message.push_back('\0');
            return {ph_read_outcome::queue, std::move(message)};
        }
    case ph_json_scanner::verdict::impossible:
    case ph_json_scanner::verdict::refused:
        return outcome(ph_read_outcome::reject);
    case ph_json_scanner::verdict::incomplete:
        break;
    }
    if (body_ended || over_body_limit()) return outcome(ph_read_outcome::reject);
    return wait();
}

// Not complete yet. A POST whose declared length has all arrived may still
// get late bytes (senders that count characters instead of bytes), but not
// for long.
ph_read_outcome ph_request_reader::wait() const {
    const auto& length = framing_->content_length;
    if (request_.method == "POST" &&
        framing_->transfer_coding == ph_body_framing::coding::none && length &&
        raw_body_bytes_ >= *length)
        return outcome(ph_read_outcome::await_late_bytes);
    return outcome(ph_read_outcome::read_more);
}

// Decodes, in place, the raw bytes this read appended to the body.
bool ph_request_reader::decode_chunks(std::size_t raw_from) {
    std::string& body = request_.body;
    const std::size_t produced =
        chunks_.decode(body.data() + raw_from, body.size() - raw_from, body.data() + raw_from);
    body.resize(raw_from + produced);
    return chunks_.state() != ph_chunked_decoder::status::malformed;
}

// Drops a UTF-8 byte order mark from the start of the body. Returns false
// while the body is still a proper beginning of one that may grow.
bool ph_request_reader::skip_byte_order_mark(bool body_ended) {
    if (mark_settled_) return true;
    std::string& body = request_.body;
    const std::size_t seen = std::min(body.size(), byte_order_mark.size());
    if (std::string_view(body).substr(0, seen) != byte_order_mark.substr(0, seen)) {
        mark_settled_ = true;
    } else if (seen == byte_order_mark.size()) {
        body.erase(0, seen);
        mark_settled_ = true;
    } else {
        mark_settled_ = body_ended;
    }
    return mark_settled_;
}

bool ph_request_reader::sender_finished() const {
    if (!framing_) return false;
    if (framing_->transfer_coding == ph_body_framing::coding::chunked)
        return chunks_.state() == ph_chunked_decoder::status::done;
    if (framing_->content_length) return raw_body_bytes_ >= *framing_->content_length;
    return document_ended_;
}

bool ph_request_reader::over_body_limit() const {
    return request_.body.size() + chunks_.pending_data() > limits_.max_body_bytes;
}

}  // namespace korvanel::http
