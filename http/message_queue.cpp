/*
 * Keeps one first-in, first-out line per sender address under a single mutex, so the receiver
 * thread can push while the dispatcher thread pops. push checks the whole queue's limits first,
 * then the sender's share, and changes no state until both pass. pop serves the address at the
 * front of turns_ and puts it at the back again while its line still holds bodies. messages_ and
 * bytes_ always equal the totals over all lines.
 */
#include "http/message_queue.hpp"

#include <utility>

namespace korvanel::http {

ph_message_queue::ph_message_queue(const ph_limits& limits) : limits_(limits) {}

ph_message_queue::push_result ph_message_queue::push(std::string message, const address& sender) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The whole-queue check comes first, so a push that breaks both limits reports full rather
    // than sender_full.
    if (messages_ >= limits_.max_queued_messages ||
        bytes_ + message.size() > limits_.max_queued_bytes) {
        return push_result::full;
    }
    const auto found = lines_.find(sender);
    if (found != lines_.end() &&
        (found->second.messages.size() >= limits_.max_queued_messages_per_address ||
         found->second.bytes + message.size() > limits_.max_queued_bytes_per_address)) {
        return push_result::sender_full;
    }
    // A sender with no line yet is checked here, before lines_[sender] would create one, so a
    // refused push never leaves an empty line behind; with the default 32 MiB share, a first body
    // of 33 MiB is refused.
    if (found == lines_.end() && message.size() > limits_.max_queued_bytes_per_address) {
        return push_result::sender_full;
    }
    sender_line& line = found != lines_.end() ? found->second : lines_[sender];
    // Only an empty line joins turns_, which keeps each address in turns_ exactly once.
    if (line.messages.empty()) turns_.push_back(sender);
    line.bytes += message.size();
    bytes_ += message.size();
    ++messages_;
    line.messages.push_back(std::move(message));
    return push_result::queued;
}

std::string ph_message_queue::pop() {
    std::string result;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (turns_.empty()) return result;
    const address sender = turns_.front();
    turns_.pop_front();
    // The lookup cannot miss: every address in turns_ has a line with at least one body.
    const auto line = lines_.find(sender);
    result = std::move(line->second.messages.front());
    line->second.messages.pop_front();
    line->second.bytes -= result.size();
    bytes_ -= result.size();
    --messages_;
    if (line->second.messages.empty()) {
        lines_.erase(line);
    } else {
        turns_.push_back(sender);  // its next body waits for everyone else's turn
    }
    return result;
}

std::size_t ph_message_queue::size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

}  // namespace korvanel::http
