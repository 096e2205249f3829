// A flight file: read, or one error by line and column; what is read can be
// played from its first row to its last.
#include <cmath>
#include <cstdint>

#include "bench/core/error.h"
#include "bench/core/timeline.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bench::Timeline timeline;
    try {
        timeline = bench::parse_timeline(fuzz::text(data, size), "fuzz.csv");
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what(), "fuzz.csv:");
        return 0;
    }
    fuzz::expect(std::isfinite(timeline.start) && timeline.end >= timeline.start, "a flight that runs backwards");
    const int updates = bench::update_count(timeline);
    fuzz::expect(updates >= 1, "a flight of no update");
    for (int k : {0, updates / 2, updates - 1}) {
        const double t = bench::update_time(timeline, k);
        fuzz::expect(t >= timeline.start && t <= timeline.end + 1e-6, "an update outside the flight");
        (void)bench::values_at(timeline, t);
    }
    return 0;
}
