// The process calls of bench/core/files.h on POSIX systems (the native build).
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "bench/core/files.h"

namespace bench {

unsigned current_process_id() { return unsigned(getpid()); }

bool process_runs(unsigned id) { return kill(pid_t(id), 0) == 0 || errno != ESRCH; }

}  // namespace bench
