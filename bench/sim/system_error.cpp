/*
 * Asks FormatMessageA for the text and trims its tail; the zeroed buffer yields an empty string if
 * the call fails.
 */
#include "bench/sim/system_error.h"

#include <cstring>

namespace bench {

std::string system_message(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text, nullptr);
    std::string message = text;
    while (!message.empty() && strchr("\r\n .;", message.back())) message.pop_back();
    return message;
}

}  // namespace bench
