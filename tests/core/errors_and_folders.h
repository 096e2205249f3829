// What the native tests of the core share: checks of the bench's error
// messages, and a temporary folder of a test's own with files written into
// it. (The Windows tests have theirs in tests/kit.h and tests/panel_files.h;
// tests/ may not include tests/core/.)
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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
