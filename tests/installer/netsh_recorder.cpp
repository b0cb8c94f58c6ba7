// Stands in for netsh.exe in the test Wine prefix (Wine's own does nothing):
// appends its arguments, exactly as the installer passed them, as one line
// to C:\netsh-calls.txt. "delete" fails as netsh's does when no rule has the
// name, so the installers must not depend on it succeeding.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    const wchar_t* line = GetCommandLineW();
    // Skip the program's own name, quoted or not, and the blanks after it.
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;

    std::wstring arguments(line);
    int size = WideCharToMultiByte(CP_UTF8, 0, arguments.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments.c_str(), -1, utf8.data(), size, nullptr, nullptr);

    FILE* record = _wfopen(L"C:\\netsh-calls.txt", L"ab");
    if (!record) return 2;
    std::fprintf(record, "%s\n", utf8.c_str());
    std::fclose(record);
    return arguments.find(L" delete ") != std::wstring::npos ? 1 : 0;
}
