/*
 * The Windows side of read_file and output_file. UTF-8 file names are widened for CreateFileW, and
 * system error codes become UTF-8 sentences through FormatMessageW. handle_closer closes the read
 * handle on every return path. output_file stores the HANDLE itself in `handle_`, where nullptr
 * means the file was not opened.
 */
#include <windows.h>

#include "tools/file_io.hpp"
#include "tools/text.hpp"

namespace korvanel::send {

namespace {

std::wstring wide_name(const std::string& utf8) { return wide_from_utf8(utf8); }

// The system's sentence for an error code, in UTF-8, without its line end.
std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // through `&text`. It must be released with LocalFree.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message;
    // On Windows wchar_t is 16 bits, so each unit copies straight into the u16string.
    if (length > 0 && text != nullptr) message.assign(text, text + length);
    if (text != nullptr) ::LocalFree(text);
    // Trailing line ends, spaces and periods are trimmed so the sentence can sit inside a message
    // such as "... cannot be written: <sentence>". A code with no system text becomes "error N".
    while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ' ||
                                message.back() == u'.')) {
        message.pop_back();
    }
    if (message.empty()) return "error " + std::to_string(code);
    return utf8_from_utf16(message);
}

// Closes a file handle when the scope ends.
class handle_closer {
public:
    explicit handle_closer(HANDLE h) : h_(h) {}
    ~handle_closer() {
        if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    }
    handle_closer(const handle_closer&) = delete;
    handle_closer& operator=(const handle_closer&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace

file_contents read_file(const std::string& name) {
    file_contents out;
    // Sharing for read and write lets the tool read a file that another process still has open for
    // writing.
    const handle_closer file(::CreateFileW(wide_name(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        out.error = system_message(::GetLastError());
        return out;
    }
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr)) {
            out.error = system_message(::GetLastError());
            // The partial bytes are discarded, so a caller sees either the whole file or an error.
            out.bytes.clear();
            break;
        }
        if (n == 0) break;
        out.bytes.append(chunk, n);
    }
    return out;
}

output_file::output_file(const std::string& name) {
    // CREATE_ALWAYS creates the file, or empties it if it exists.
    const HANDLE h = ::CreateFileW(wide_name(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = system_message(::GetLastError());
        return;
    }
    handle_ = h;
}

output_file::~output_file() {
    if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
}

bool output_file::write(std::string_view bytes) {
    if (handle_ == nullptr) return false;
    while (!bytes.empty()) {
        DWORD n = 0;
        // When fewer bytes are written than asked, the loop writes the rest.
        if (!::WriteFile(static_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr)) {
            error_ = system_message(::GetLastError());
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

}  // namespace korvanel::send
