// The process calls of bench/core/files.h on Windows.
#include <windows.h>

#include "bench/core/files.h"

namespace bench {

unsigned current_process_id() { return unsigned(GetCurrentProcessId()); }

std::string code_page_text(std::string_view text) {
    if (text.empty()) return {};
    // Goes by way of UTF-16. Each conversion is called twice, first without a buffer to learn the
    // length.
    const int size = int(text.size());
    std::wstring wide(size_t(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), int(wide.size()));
    std::string out(size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), int(out.size()), nullptr, nullptr);
    return out;
}

bool process_runs(unsigned id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    // Windows reports an invalid parameter when no process has this id. Other failures, such as
    // denied access, count as running.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    // A process handle is signalled on exit, so a zero wait that times out means it still runs.
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

}  // namespace bench
