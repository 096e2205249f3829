// Paths are UTF-8 inside the bench; the Windows calls take them as UTF-16.
#pragma once

#include <string>

namespace bench {

std::wstring wide_path(const std::string& utf8);
std::string utf8_text(const std::wstring& text);

}  // namespace bench
