#include "bench/core/location.h"

namespace bench {

std::string prefix(const Location& at) {
    std::string text = at.file;
    if (at.line > 0) {
        text.append(":").append(std::to_string(at.line));
        if (at.column > 0) text.append(":").append(std::to_string(at.column));
    }
    text.append(": ");
    return text;
}

}  // namespace bench
