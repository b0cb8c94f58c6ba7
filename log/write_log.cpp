#include "log/write_log.hpp"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <io.h>
#include <mutex>
#include <vector>

#include "log/log_format.hpp"
#include "log/write_log_testing.hpp"

namespace korvanel {

namespace {

// Deliberately never destroyed: worker threads may still log while the
// process's static objects are being torn down.
struct LogState {
    std::mutex lock;
    std::wstring directoryOverride;       // guarded by lock
    std::uint64_t capBytes = kDayLogCapBytes;  // guarded by lock
    std::wstring fullPath;                // the day's file found full; guarded by lock
};
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

const wchar_t kFixedDirectory[] = L"C:\\Client_log\\";

std::wstring CapMessage(std::uint64_t cap) {
    return L"The log reached its limit of " + std::to_wstring(cap) +
           L" bytes; nothing more is written to it today";
}

// Whether the file already ends with the cap line: a program restarted on
// a full day must not write it twice.
bool EndsWithCapLine(const std::wstring& path, std::uint64_t cap) {
    const std::wstring message = CapMessage(cap);
    std::string tail(message.begin(), message.end());
    tail += "\r\n";
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return false;
    std::string last(tail.size(), '\0');
    const bool found = _fseeki64(file, -static_cast<long long>(tail.size()), SEEK_END) == 0 &&
                       std::fread(last.data(), 1, last.size(), file) == last.size() && last == tail;
    std::fclose(file);
    return found;
}

void AppendLine(std::wstring_view message) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LogTime t{now.wYear, now.wMonth,  now.wDay,         now.wHour,
                    now.wMinute, now.wSecond, now.wMilliseconds};
    const std::string bytes = LogLineBytes(t, GetCurrentThreadId(), message);

    LogState& state = State();
    // One lock around create-open-write-close: lines of concurrent callers
    // neither interleave nor overwrite each other.
    const std::lock_guard<std::mutex> hold(state.lock);
    const std::wstring directory =
        state.directoryOverride.empty() ? kFixedDirectory : state.directoryOverride;
    if (_waccess(directory.c_str(), 0) == -1) _wmkdir(directory.c_str());
    const std::wstring path = directory + LogFileName(t);
    if (path == state.fullPath) return;
    // Binary append: the line already carries its CR LF ends.
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (file == nullptr) return;
    const long long size = _filelengthi64(_fileno(file));
    if (size >= 0 && static_cast<std::uint64_t>(size) + bytes.size() > state.capBytes) {
        if (!EndsWithCapLine(path, state.capBytes)) {
            const std::string capLine = LogLineBytes(t, GetCurrentThreadId(), CapMessage(state.capBytes));
            std::fwrite(capLine.data(), 1, capLine.size(), file);
        }
        state.fullPath = path;
    } else {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

}  // namespace

void WriteLog(const wchar_t* format, ...) {
    std::vector<wchar_t> buffer(512);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
            AppendLine(std::wstring_view(buffer.data(), static_cast<std::size_t>(n)));
            return;
        }
        // vswprintf does not say how much room it needs; grow until it fits.
        if (buffer.size() >= (1u << 20)) return;
        buffer.resize(buffer.size() * 4);
    }
}

void WriteLogText(std::wstring_view text) { AppendLine(text); }

std::wstring LogDirectory() {
    LogState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.directoryOverride.empty() ? kFixedDirectory : state.directoryOverride;
}

ScopedLogCapForTesting::ScopedLogCapForTesting(std::uint64_t bytes) {
    LogState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    m_previous = state.capBytes;
    state.capBytes = bytes;
    state.fullPath.clear();
}

ScopedLogCapForTesting::~ScopedLogCapForTesting() {
    LogState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.capBytes = m_previous;
    state.fullPath.clear();
}

void SetLogDirectoryForTesting(const std::wstring& directory) {
    LogState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.directoryOverride = directory;
}

}  // namespace korvanel
