// The module path every test program of a built module takes on its command
// line, after GoogleTest's own options.
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

// Reads GoogleTest's options; the path left, or nullptr after printing how to
// call the program.
inline const char* module_argument(int& argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2) return argv[1];
    std::fprintf(stderr, "usage: %s [gtest options] PATH/Brenik.gau\n", argv[0]);
    return nullptr;
}
