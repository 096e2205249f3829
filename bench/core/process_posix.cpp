// The process calls of bench/core/files.h on POSIX systems (the native build).
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "bench/core/files.h"
#include "bench/core/text.h"

namespace bench {

unsigned current_process_id() { return unsigned(getpid()); }

std::string code_page_text(std::string_view text) { return windows_1252_to_utf8(text); }

// Ids beyond pid_t's range (or 0, this process's group) name no process.
bool process_runs(unsigned id) {
    if (id == 0 || id > 0x7fffffffu) return false;
    return kill(pid_t(id), 0) == 0 || errno != ESRCH;
}

}  // namespace bench
