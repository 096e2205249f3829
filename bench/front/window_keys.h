// The live window's keys, one table: F1 shows it in the window, and the view
// command's help lists it.
#pragma once

#include <span>

namespace bench {

struct KeyHelp {
    const char* keys;
    const char* what;
};
std::span<const KeyHelp> window_keys();

}  // namespace bench
