// The process calls of bench/core/files.h on POSIX systems (the native build).
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "bench/core/files.h"

namespace bench {

unsigned current_process_id() { return unsigned(getpid()); }

// Ids beyond pid_t's range (or 0, this process's group) name no process.
bool process_runs(unsigned id) {
    if (id == 0 || id > 0x7fffffffu) return false;
    return kill(pid_t(id), 0) == 0 || errno != ESRCH;
}

}  // namespace bench
