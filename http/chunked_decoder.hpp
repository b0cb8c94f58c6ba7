#pragma once

#include <cstddef>
#include <cstdint>

namespace korvanel::http {

// Incremental decoder of a `Transfer-Encoding: chunked` body: size lines in
// hex with optional extensions, chunk data, the last (zero) chunk and an
// optional trailer section, every line ending in CR LF. Extensions and
// trailers are read over and dropped. It keeps its place between calls, so
// the body may arrive split anywhere.
class ph_chunked_decoder {
public:
    enum class status {
        more,       // the last chunk has not ended yet
        done,       // the body is complete; later bytes are not the body's
        malformed,  // not chunked framing; stays so
    };

    // `max_line_bytes` bounds one size line, and the whole trailer section.
    explicit ph_chunked_decoder(std::size_t max_line_bytes = 4096)
        : max_line_bytes_(max_line_bytes) {}

    // Decodes `in[0, size)`, writing the chunk data to `out`, which may be
    // `in` itself or any place before it (the data never outgrows the
    // framing). Returns the number of data bytes written. Bytes after the
    // end of the body, or after a mistake, are left alone.
    std::size_t decode(const char* in, std::size_t size, char* out);

    status state() const;
    // Data bytes the current chunk has announced but not yet delivered.
    std::uint64_t pending_data() const { return state_ == chunk_data ? remaining_ : 0; }

private:
    enum state_type : std::uint8_t {
        size_first,    // the first hex digit of a size line
        size_digits,
        size_blank,    // blanks after the size, before ';' or CR
        extension,     // ";name=value", up to CR
        size_lf,
        chunk_data,
        data_cr,
        data_lf,
        trailer_line_start,
        trailer_line,
        trailer_lf,
        final_lf,
        finished,
        broken,
    };

    bool consume(char c);

    std::size_t max_line_bytes_;
    state_type state_ = size_first;
    std::uint64_t remaining_ = 0;  // chunk size, then bytes still to come
    std::size_t line_bytes_ = 0;   // of the current size line, or of the trailers
};

}  // namespace korvanel::http
