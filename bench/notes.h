// The install text of a gauge module, read from the module itself through the
// bench, so that it always matches the build it ships with.
#pragma once

#include <string>

#include "bench/host.h"

namespace bench {

// Where the file goes; a panel.cfg line for every gauge, at its place on the
// panel picture and at its own size (its background picture's); the
// simulation variables each gauge reads (source variables, and those its value
// functions were seen reading in one update); the key events each active mouse
// area sends (its handler called once, at the area's centre). Calls the
// module's value functions and mouse handlers; throws Error if one fails.
std::string install_notes(const Module& module);

}  // namespace bench
