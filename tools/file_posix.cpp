/*
 * The POSIX side of read_file and output_file, using open, read and write. Reads and writes are
 * retried after EINTR, and failures carry strerror's sentence. The descriptor is kept in the void*
 * handle as fd + 1, so nullptr means "not open" even for descriptor 0.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/file_io.hpp"

namespace korvanel::send {

namespace {

// Adding 1 keeps nullptr free to mean "no file", even when descriptor 0 is the one opened.
int fd_of(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1; }
void* handle_of(int fd) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1); }

}  // namespace

file_contents read_file(const std::string& name) {
    file_contents out;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = std::strerror(errno);
        return out;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            out.bytes.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // The partial bytes are discarded, so a caller sees either the whole file or an error.
            out.error = std::strerror(errno);  // a folder says "Is a directory" here
            out.bytes.clear();
            break;
        }
    }
    ::close(fd);
    return out;
}

output_file::output_file(const std::string& name) {
    // O_TRUNC empties an existing file, and the 0666 mode is reduced by the process umask.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return;
    }
    handle_ = handle_of(fd);
}

output_file::~output_file() {
    if (handle_ != nullptr) ::close(fd_of(handle_));
}

bool output_file::write(std::string_view bytes) {
    if (handle_ == nullptr) return false;
    while (!bytes.empty()) {
        // A short write is followed by another write of the remaining bytes.
        const ssize_t n = ::write(fd_of(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace korvanel::send
