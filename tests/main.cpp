#include <cstdio>

#include "tests/test_module.h"

namespace {
std::string path;
bench::Module loaded;
}  // namespace

const std::string& module_path() { return path; }

const bench::Module& module_under_test() {
    if (!loaded.handle) loaded = bench::load_module(path);
    return loaded;
}

GaugeHeader* gauge_named(const char* name) {
    try {
        return bench::find_gauge(module_under_test(), name);
    } catch (const bench::Error& error) {
        ADD_FAILURE() << error.what();
        return nullptr;
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [gtest options] PATH/Brenik.gau\n", argv[0]);
        return 2;
    }
    path = argv[1];
    try {
        module_under_test();
    } catch (const bench::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return RUN_ALL_TESTS();
}
