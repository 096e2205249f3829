// The one kind of failure the bench reports: its text names the file, gauge
// or argument at fault and what would fix it.
#pragma once

#include <stdexcept>

namespace bench {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace bench
