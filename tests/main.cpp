/*
 * Runs the GoogleTest suite against one built module, whose path comes from the command line.
 * main() stores the path first, then loads the module once; the tests share it through
 * module_under_test(). The helpers look gauges up in that module, to call a mouse handler or to
 * report mismatches as test failures.
 */
#include <cstdio>

#include "gauges/fuel_selector.h"
#include "tests/module_argument.h"
#include "tests/test_module.h"

namespace {
std::string path;
bench::Module loaded;
}  // namespace

const std::string& module_path() { return path; }

const bench::Module& module_under_test() {
    // A null handle means not loaded yet. If load_module throws, the assignment never happens, so
    // the next call tries again.
    if (!loaded.handle) loaded = bench::load_module(path);
    return loaded;
}

void fuel_cock_as_loaded() {
    GaugeHeader* gauge = nullptr;
    try {
        gauge = bench::find_gauge(module_under_test(), "fuel_selector");
    } catch (const bench::Error&) {
        return;  // a module without one
    }
    // ALL's own handler, as a click on its label calls it.
    const MouseBox& all = fuel_selector::settings[fuel_selector::all].box;
    for (MouseRect* row = gauge->mouse_rects; row && row->kind != mouse_end; ++row)
        if (row->kind == mouse_area && row->handler && row->box.x == all.x && row->box.y == all.y) {
            MousePoint point{all.x + all.width / 2, all.y + all.height / 2};
            row->handler(&point, row->mouse_flags);
        }
}

GaugeHeader* gauge_named(const char* name) {
    try {
        return bench::find_gauge(module_under_test(), name);
    } catch (const bench::Error& error) {
        // ADD_FAILURE, unlike ASSERT_*, may stand in a function that returns a value; the test
        // goes on, so callers must handle the nullptr.
        ADD_FAILURE() << error.what();
        return nullptr;
    }
}

void expect_tooltip_only(const GaugeHeader* gauge, uint32_t help_id) {
    ASSERT_NE(gauge, nullptr);
    const MouseRect* rows = gauge->mouse_rects;
    ASSERT_NE(rows, nullptr) << gauge->name;
    const uint32_t kinds[] = {1, 3, 0};
    const uint32_t help_ids[] = {help_id, 0, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << gauge->name << " mouse row " << i + 1);
        EXPECT_EQ(rows[i].kind, kinds[i]);
        EXPECT_EQ(rows[i].help_id, help_ids[i]);
        EXPECT_EQ(rows[i].cursor, -1);
        // The OR is 0 only when all four numbers are 0.
        EXPECT_EQ(rows[i].box.x | rows[i].box.y | rows[i].box.width | rows[i].box.height, 0);
        EXPECT_EQ(rows[i].mouse_flags, 0u);
        EXPECT_EQ(rows[i].event_id, 0u);
        EXPECT_EQ(rows[i].handler, nullptr);
        EXPECT_EQ(rows[i].data, nullptr);
    }
}

int main(int argc, char** argv) {
    const char* argument = module_argument(argc, argv);
    if (!argument) return 2;
    path = argument;
    try {
        // Loading here gives a module that cannot be loaded one message and exit code 2, before
        // any test runs.
        module_under_test();
    } catch (const bench::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return RUN_ALL_TESTS();
}
