/*
 * Converts between UTF-8 and UTF-16 in two passes, the first call measuring and the second filling
 * a string of that length.
 */
#include "bench/sim/utf16.h"

#include <windows.h>

namespace bench {

std::wstring wide_path(const std::string& utf8) {
    // The length is passed explicitly, so no terminating zero is counted; empty input gives length
    // 0.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string utf8_text(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace bench
