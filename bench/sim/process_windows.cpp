// The process calls of bench/core/files.h on Windows.
#include <windows.h>

#include "bench/core/files.h"

namespace bench {

unsigned current_process_id() { return unsigned(GetCurrentProcessId()); }

bool process_runs(unsigned id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

}  // namespace bench
