// The simulator may run with the FPU's invalid-operation and divide-by-zero
// exceptions unmasked. Every value function of the module, fed any reading in
// its source and in every variable it refreshes itself, must raise neither.
#include <float.h>
#include <windows.h>

#include <cstdio>
#include <limits>
#include <set>

#include "tests/test_module.h"

namespace {

std::string current_call;

LONG CALLBACK report_fpu_fault(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code == STATUS_FLOAT_INVALID_OPERATION || code == STATUS_FLOAT_DIVIDE_BY_ZERO ||
        code == STATUS_FLOAT_STACK_CHECK) {
        std::fprintf(stderr, "FPU fault 0x%08lX in %s\n", code, current_call.c_str());
        std::fflush(stderr);
        ExitProcess(1);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Calls a value function with invalid operation and divide by zero unmasked.
double call_unmasked(double (*call)(ElementHeader*), ElementHeader* element) {
    const unsigned saved = _controlfp(0, 0);
    _clearfp();
    _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_OVERFLOW | _EM_DENORMAL, _MCW_EM);
    const double value = call(element);
    _clearfp();
    _controlfp(saved, _MCW_EM);
    return value;
}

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
    PVOID handler = AddVectoredExceptionHandler(1, report_fpu_fault);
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
                        current_call = what;
                        call_unmasked(call_value_function, element);
                    }
            source_of(element).value = saved_source;
            for (uint32_t token : tokens)
                if (token) bench::sim_vars().erase(token);
        }
    }
    RemoveVectoredExceptionHandler(handler);
}

}  // namespace
