// What every fuzz target checks of the bench's errors: one line, whole (no
// NUL to cut it short when printed, no control character but a tab), naming
// where once, at its start.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void fail(const char* rule, std::string_view message) {
    std::fprintf(stderr, "fuzz: %s: [%.*s]\n", rule, int(message.size()), message.data());
    std::abort();
}

inline void expect(bool holds, const char* rule, std::string_view message = {}) {
    if (!holds) fail(rule, message);
}

// `message` (std::string, so a NUL inside still counts) starts with `where`
// (when given), not twice over, and is one line.
inline void check_message(const std::string& message, std::string_view where = {}) {
    expect(!message.empty(), "an empty message");
    expect(message.find('\0') == std::string::npos, "a NUL in the message", message);
    expect(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos,
           "a message of more than one line", message);
    for (unsigned char c : message) expect((c >= 0x20 && c != 0x7f) || c == 0x09, "a control byte in the message", message);
    if (where.empty()) return;
    expect(message.starts_with(where), "a message not naming where", message);
    // "fuzz.csv:2:4: fuzz.csv:2:4: ...": where, then where again.
    const size_t after = message.find(": ", where.size());
    expect(after == std::string::npos || message.compare(after + 2, where.size(), where) != 0, "where named twice",
           message);
}

inline std::string_view text(const unsigned char* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
