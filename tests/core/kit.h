// What tests share that needs no Windows: checks of the bench's messages, and
// files for the readers' tests (a temporary folder of a test's own, text
// files and .bmp pictures written into it). The Windows tests' kit
// (tests/kit.h) includes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/core/error.h"
#include "bench/core/files.h"

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The call throws a bench::Error whose message holds `part`; the failure gives
// the message, or says that nothing was thrown.
inline testing::AssertionResult throws_error(const std::function<void()>& call, const std::string& part) {
    try {
        call();
    } catch (const bench::Error& error) {
        if (contains(error.what(), part)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the error \"" << error.what() << "\" does not say \"" << part << "\"";
    }
    return testing::AssertionFailure() << "no error; expected one saying \"" << part << "\"";
}

// A fresh folder under the temporary folder, removed with everything in it.
struct TempFolder {
    std::string path;
    explicit TempFolder(const std::string& name) {
        path = (std::filesystem::temp_directory_path() /
                ("brenik-" + name + "-" + std::to_string(bench::current_process_id())))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An uncompressed 24-bit bottom-up .bmp of `pixels` (0xRRGGBB, top row first).
inline std::string bmp_bytes(int width, int height, const std::vector<uint32_t>& pixels) {
    const int stride = (width * 3 + 3) & ~3;
    std::string bytes(54 + size_t(stride) * height, '\0');
    auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, uint32_t(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixels[size_t(y) * width + x];
            const size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
            put(at, rgb & 0xff, 1), put(at + 1, rgb >> 8 & 0xff, 1), put(at + 2, rgb >> 16 & 0xff, 1);
        }
    return bytes;
}
