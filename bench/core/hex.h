// Numbers in hexadecimal as the bench prints them: "0x1100" for a resource
// id, "0x0040A000" for an address.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// "0x" and at least `digits` upper-case hex digits (0: as many as needed).
std::string hex(uint64_t value, int digits = 0);

}  // namespace bench
