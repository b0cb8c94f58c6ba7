#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvanel::send {

// Standard alphabet, padded with '='; the receiver decodes exactly this.
std::string base64_encode(std::string_view bytes);

// Offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF count
// as ill-formed), or nothing when all of `text` is valid.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

// UTF-16 to UTF-8. A lone surrogate becomes its own three-byte form, which
// find_invalid_utf8 then reports, so a broken command-line argument is
// refused rather than silently replaced.
std::string utf8_from_utf16(std::u16string_view text);

// Well-formed UTF-8 (see find_invalid_utf8) as the platform's wide text:
// UTF-16 on Windows, UTF-32 elsewhere.
std::wstring wide_from_utf8(std::string_view text);

}  // namespace korvanel::send
