// The system's own words for an error code.
#pragma once

#include <windows.h>

#include <string>

namespace bench {

// The system's text for `code`, without the line end, spaces, full stop or
// semicolon it ends with, so that more can follow it; empty if the system
// has no text for it.
std::string system_message(DWORD code);

}  // namespace bench
