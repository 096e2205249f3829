// A temporary folder of a test's own with files written into it, for the
// native tests of the core and the Windows tests alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/core/files.h"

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
