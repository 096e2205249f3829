// Little-endian numbers read out of bytes, as PE files and bitmaps store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bench {

// The number at `at`; 0 when its bytes do not all lie within `bytes`.
constexpr uint16_t le16(std::span<const unsigned char> bytes, uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return 0;
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

constexpr uint32_t le32(std::span<const unsigned char> bytes, uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return 0;
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

}  // namespace bench
