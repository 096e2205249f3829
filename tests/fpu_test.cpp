// The simulator may run with the FPU's exceptions unmasked. Every value
// function of the module, fed any reading in its source and in every variable
// it refreshes itself, must not fault under the test kit's policy (tests/kit.h).
#include <float.h>
#include <windows.h>

#include <cstdio>
#include <limits>
#include <set>

#include "tests/test_module.h"

namespace {

double call_value_function(ElementHeader* element) {
    if (element->kind == element_needle) {
        auto* needle = reinterpret_cast<NeedleElement*>(element);
        return needle->value_function(needle);
    }
    auto* icon = reinterpret_cast<IconElement*>(element);
    return icon->value_function(icon);
}

ModuleVar& source_of(ElementHeader* element) {
    return element->kind == element_needle ? reinterpret_cast<NeedleElement*>(element)->source
                                           : reinterpret_cast<IconElement*>(element)->source;
}

using ValueFunctions = ModuleTest;

TEST_F(ValueFunctions, RaiseNoFpuFaultWhateverTheirInputs) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double readings[] = {0.0, -0.0, 1.0, -1.0, 25.0, 1e6, -1e6, std::numeric_limits<double>::quiet_NaN(),
                               inf, -inf};
    for (GaugeHeader* gauge : bench::gauges(module_under_test())) {
        for (ElementHeader* element : bench::chain(gauge)) {
            if (element->kind != element_needle && element->kind != element_icon) continue;
            // Which variables does the function refresh for itself?
            bench::service_log().clear();
            call_value_function(element);
            std::set<uint32_t> own;
            for (const auto& read : bench::service_log().reads) own.insert(read.token);
            ASSERT_LE(own.size(), 2u) << gauge->name << ": more variables than this test combines";
            std::vector<uint32_t> tokens(own.begin(), own.end());
            tokens.resize(2, 0);  // token 0 stands for "none"
            const double saved_source = source_of(element).value;
            for (double source : readings)
                for (double first : readings)
                    for (double second : readings) {
                        if (!tokens[0] && first != readings[0]) continue;
                        if (!tokens[1] && second != readings[0]) continue;
                        if (tokens[0]) bench::set_var(tokens[0], first);
                        if (tokens[1]) bench::set_var(tokens[1], second);
                        source_of(element).value = source;
                        char what[200];
                        std::snprintf(what, sizeof what, "%s value function (kind %u), source %g, token %u = %g, token %u = %g",
                                      gauge->name, unsigned(element->kind), source, unsigned(tokens[0]), first,
                                      unsigned(tokens[1]), second);
                        call_unmasked([&] { return call_value_function(element); }, what);
                    }
            source_of(element).value = saved_source;
            for (uint32_t token : tokens)
                if (token) bench::sim_vars().erase(token);
        }
    }
}

// The kit's policy itself: a division by zero or an overflow that a routine
// leaves as its last operation ends the program, naming the call.
TEST(FpuPolicy, UnmaskedCallStopsAtADivisionByZeroAndAnOverflow) {
    volatile double zero = 0, big = 1e308;
    EXPECT_DEATH(call_unmasked([&] { return 1.0 / zero; }, "the division"), "FPU fault 0xC000008E in the division");
    EXPECT_DEATH(call_unmasked([&] { return big * 10; }, "the product"), "FPU fault 0xC0000091 in the product");
    EXPECT_EQ(call_unmasked([&] { return big / 3; }, "a quotient"), 1e308 / 3) << "an ordinary call returns its value";
}

}  // namespace
