#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/command.hpp"
#include "tools/text.hpp"

namespace {

std::string utf8(const wchar_t* text) {
    const std::wstring_view wide(text);
    return korvanel::send::utf8_from_utf16(std::u16string(wide.begin(), wide.end()));
}

std::optional<std::string> variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::optional<std::string>(utf8(value)) : std::nullopt;
}

}  // namespace

// main() would receive the arguments in the ANSI code page, which loses
// every character outside it (CJK on a Western system); wmain gets UTF-16.
int wmain(int argc, wchar_t** argv) {
    // Sources read from stdin are sent byte for byte: no CRLF translation.
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));
    const korvanel::send::environment env{variable(L"KORVANEL_HOST"), variable(L"KORVANEL_TOKEN")};
    return korvanel::send::run_send(args, env, std::cin, std::cout, std::cerr);
}
