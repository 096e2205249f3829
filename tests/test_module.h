// The module under test: loaded once per test program from the path given on
// its command line, with the bench's service table installed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bench/sim/guarded.h"
#include "bench/sim/loader.h"
#include "bench/sim/service_table.h"
#include "bench/sim/variables.h"
#include "tests/kit.h"

const bench::Module& module_under_test();
const std::string& module_path();

// The gauge of that name, failing the test if it is missing.
GaugeHeader* gauge_named(const char* name);

// A bitmap resource of the module under test.
inline bench::Bitmap picture(uint32_t id) { return bench::load_bitmap(module_under_test(), id); }

// Brightest channel of a pixel, 0-255.
inline int level(uint32_t rgb) { return std::max({bench::red(rgb), bench::green(rgb), bench::blue(rgb)}); }

// Brightness (as level) at a point between pixel centres, interpolated bilinearly.
inline double brightness(const bench::Bitmap& bitmap, double x, double y) {
    x -= 0.5, y -= 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) { return double(level(bitmap.at(px, py))); };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Checks a mouse list that only carries a tooltip: an opening row with the help
// id, a closing row and the end row, each with no box, cursor -1 and no handler.
void expect_tooltip_only(const GaugeHeader* gauge, uint32_t help_id);

// The n-th element of a gauge in drawing order, as its record type.
template <typename Element>
Element* element_at(const char* gauge, size_t n) {
    auto elements = bench::chain(gauge_named(gauge));
    if (n >= elements.size()) {
        ADD_FAILURE() << gauge << " has no element " << n;
        return nullptr;
    }
    return reinterpret_cast<Element*>(elements[n]);
}

// Puts the fuel cock back at ALL, where a freshly loaded module has it: the
// module keeps the position last clicked while it is loaded, and each test
// program loads it once.
void fuel_cock_as_loaded();

// Starts each test with the module as loaded, an empty service log and no
// simulation variables set, and checks afterwards that the module called no
// service it has no business calling.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fuel_cock_as_loaded();
        bench::service_log().clear();
        bench::sim_vars().clear();
    }
    void TearDown() override {
        EXPECT_TRUE(bench::service_log().unexpected.empty())
            << "module called service " << bench::service_log().unexpected.front();
        bench::sim_vars().clear();
    }
};
