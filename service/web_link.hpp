#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// What the popup's "Click to enter" does with an alert's link, free of
// Windows so that senders can check a link before they send it.

// Removes white space (as iswspace sees it) from both ends, in place.
void TrimLink(std::wstring& link);

// Whether a trimmed link may be handed to the shell: an absolute http:// or
// https:// address (scheme in any letter case) with something after the
// slashes, and no quote or control character anywhere.
bool IsOpenableLink(std::wstring_view link);

}  // namespace korvanel
