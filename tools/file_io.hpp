#pragma once

#include <string>
#include <string_view>

namespace korvanel::send {

// Files named in UTF-8, with the system's own words when they fail
// (strerror on POSIX, FormatMessage on Windows).

struct file_contents {
    std::string bytes;
    std::string error;  // empty when the whole file was read
};
file_contents read_file(const std::string& name);

// A file created (or emptied) for writing.
class output_file {
public:
    explicit output_file(const std::string& name);
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Why the file could not be opened or the last write failed; empty if fine.
    const std::string& error() const { return error_; }
    bool write(std::string_view bytes);

private:
    void* handle_ = nullptr;  // the platform's handle; see file_*.cpp
    std::string error_;
};

}  // namespace korvanel::send
