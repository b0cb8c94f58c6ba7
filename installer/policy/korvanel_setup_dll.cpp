// korvanel-setup.dll: the installers' check and write of the sender policy,
// so that the NSIS setup and the MSI refuse the same lists and write the
// same values. The setup never installs it: NSIS unpacks it into its
// temporary folder and calls it through the System plug-in, the MSI keeps
// it in its Binary table for its custom actions.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "installer/policy/policy_input.hpp"
#include "installer/policy/policy_registry_win.hpp"

using namespace korvanel::setup;

namespace {

// The deferred action sees only this text: the checked list (commas) and the
// token, on two lines. Neither may hold a line feed, so the split is safe.
constexpr wchar_t write_action[] = L"KorvanelWritePolicy";

// Copies `text` into a caller's buffer of `size` characters, cut to fit.
void copy_out(std::wstring_view text, wchar_t* out, int size) {
    if (!out || size <= 0) return;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(out, n);
    out[n] = L'\0';
}

std::wstring get_property(MSIHANDLE install, const wchar_t* name) {
    DWORD size = 0;
    wchar_t empty[1] = L"";
    if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA) return {};
    std::wstring value(size + 1, L'\0');
    size += 1;
    if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
    value.resize(size);
    return value;
}

// One line in the installer's log; an error is also shown when the install
// has a user interface.
void log(MSIHANDLE install, INSTALLMESSAGE kind, const std::wstring& text) {
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, (L"Korvanel: " + text).c_str());
    MsiProcessMessage(install, kind, record);
}

}  // namespace

extern "C" {

// For NSIS. Returns 0 and the list as netsh takes it (commas, no blanks) in
// `out`, or 1 and what is wrong with it.
__declspec(dllexport) int __stdcall CheckSenders(const wchar_t* list, wchar_t* out, int out_size) {
    sender_list senders = parse_sender_list(narrow(list ? list : L""));
    copy_out(widen(senders.ok() ? senders.joined() : senders.error), out, out_size);
    return senders.ok() ? 0 : 1;
}

// For NSIS. Returns 0, or 1 and what is wrong with the token in `out`.
__declspec(dllexport) int __stdcall CheckToken(const wchar_t* token, wchar_t* out, int out_size) {
    std::string error = token_error(narrow(token ? token : L""));
    copy_out(widen(error), out, out_size);
    return error.empty() ? 0 : 1;
}

// For NSIS. Writes the values given (an empty one is left as it is).
// Returns 0, or 1 and what failed in `out`.
__declspec(dllexport) int __stdcall WritePolicyValues(const wchar_t* list, const wchar_t* token, wchar_t* out,
                                                      int out_size) {
    std::wstring error;
    if (list && *list) {
        sender_list senders = parse_sender_list(narrow(list));
        error = senders.ok() ? write_allowed_senders(senders.entries) : widen(senders.error);
    }
    if (error.empty() && token && *token) {
        std::string token_text = narrow(token);
        std::string token_problem = token_error(token_text);
        error = token_problem.empty() ? write_sender_token(token_text) : widen(token_problem);
    }
    copy_out(error, out, out_size);
    return error.empty() ? 0 : 1;
}

// MSI, immediate, before InstallInitialize: refuses a wrong SENDERS or TOKEN
// before anything is changed, sets FWREMOTE (the firewall rule's remoteip=)
// and hands the checked values to the deferred write.
__declspec(dllexport) UINT __stdcall CheckPolicy(MSIHANDLE install) {
    std::wstring senders_text = get_property(install, L"SENDERS");
    std::wstring token = get_property(install, L"TOKEN");
    std::wstring joined;
    if (!senders_text.empty()) {
        sender_list senders = parse_sender_list(narrow(senders_text));
        if (!senders.ok()) {
            log(install, INSTALLMESSAGE_ERROR, L"SENDERS refused: " + widen(senders.error));
            return ERROR_INSTALL_FAILURE;
        }
        joined = widen(senders.joined());
        MsiSetPropertyW(install, L"FWREMOTE", joined.c_str());
        log(install, INSTALLMESSAGE_INFO, L"allowed senders " + joined);
    }
    if (!token.empty()) {
        if (std::string error = token_error(narrow(token)); !error.empty()) {
            log(install, INSTALLMESSAGE_ERROR, L"TOKEN refused: " + widen(error));
            return ERROR_INSTALL_FAILURE;
        }
    }
    MsiSetPropertyW(install, write_action, (joined + L"\n" + token).c_str());
    return ERROR_SUCCESS;
}

// MSI, deferred, not impersonated: writes the values CheckPolicy passed.
__declspec(dllexport) UINT __stdcall WritePolicy(MSIHANDLE install) {
    std::wstring data = get_property(install, L"CustomActionData");
    std::size_t line_end = data.find(L'\n');
    std::wstring list = data.substr(0, line_end);
    std::wstring token = line_end == std::wstring::npos ? L"" : data.substr(line_end + 1);
    if (list.empty() && token.empty()) return ERROR_SUCCESS;

    wchar_t error[512] = L"";
    if (WritePolicyValues(list.c_str(), token.c_str(), error, 512) != 0) {
        log(install, INSTALLMESSAGE_ERROR, std::wstring(L"writing the sender policy: ") + error);
        return ERROR_INSTALL_FAILURE;
    }
    log(install, INSTALLMESSAGE_INFO, L"sender policy written");
    return ERROR_SUCCESS;
}

}  // extern "C"
