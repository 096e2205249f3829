// The live window front end: a window on a gauge module, as a panel designer
// uses it.
#pragma once

#include <iosfwd>

#include "bench/front/options.h"

namespace bench {

// Runs "view MODULE [GAUGE ...] [options]"; returns the exit code: 0 closed,
// 1 the module or a gauge could not be loaded or no window opened.
int run_window(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace bench
