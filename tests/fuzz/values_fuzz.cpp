// A values file: read, or one error by line and column; what is read is
// written and read back the same.
#include <cmath>
#include <cstdint>

#include "bench/core/error.h"
#include "bench/core/values.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bench::ValueSet set;
    try {
        set = bench::parse_values(fuzz::text(data, size), "fuzz.values");
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what(), "fuzz.values:");
        return 0;
    }
    const std::string text = bench::format_values(set, "read back");
    const bench::ValueSet back = bench::parse_values(text, "written.values");
    fuzz::expect(back.values.size() == set.values.size(), "a set read back with other tokens", text);
    for (size_t i = 0; i < set.values.size(); ++i) {
        const double a = set.values[i].second, b = back.values[i].second;
        fuzz::expect(back.values[i].first == set.values[i].first && (a == b || (std::isnan(a) && std::isnan(b))),
                     "a set read back with other values", text);
    }
    return 0;
}
