// Running gaugebench's command lines in-process, as the tests do.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "bench/cli.h"

// Runs one command line; returns its exit code and keeps what it wrote.
inline int run_bench(const std::vector<std::string>& args, std::string* out_text = nullptr,
                     std::string* err_text = nullptr) {
    std::ostringstream out, err;
    const int code = bench::run_command(args, out, err);
    if (out_text) *out_text = out.str();
    if (err_text) *err_text = err.str();
    return code;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
