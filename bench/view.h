// gaugebench view: a live window on a gauge module, as a panel designer uses it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bench {

// Runs "view MODULE [GAUGE ...] [options]" (args[0] is "view"); returns the
// exit code: 0 closed, 1 the module or a gauge could not be loaded, 2 wrong
// arguments.
int run_view(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace bench
