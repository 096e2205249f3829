// The watch on guarded calls, on value functions made up here: a call is
// timed on its own, however many calls came before it, and one that is in the
// bench's own code when its time is up is let finish that first.
#include <windows.h>

#include <string>

#include "bench/sim/guarded.h"
#include "tests/kit.h"

namespace {

// Holds the time limit at `seconds` for one test and gives back the usual 2 s.
struct TimeLimit {
    explicit TimeLimit(double seconds) { bench::set_call_time_limit(seconds); }
    ~TimeLimit() { bench::set_call_time_limit(2); }
};

// Spins, without a system call on the way, for `ms` milliseconds.
void spin_ms(double ms) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while (double(now.QuadPart - start.QuadPart) * 1000 < ms * double(frequency.QuadPart));
}

double spin_ms_each = 0;
double STDCALL spins(NeedleElement*) {
    spin_ms(spin_ms_each);
    return 1;
}

volatile bool service_finished = false;
double STDCALL stuck_after_a_long_service(NeedleElement*) {
    {
        bench::InService busy;
        spin_ms(250);
        service_finished = true;
    }
    for (;;) spin_ms(1);
}

NeedleElement made_up(NeedleValueFunction function) {
    NeedleElement needle{};
    needle.header.kind = element_needle;
    needle.header.resource_id = 0x1100;
    needle.value_function = function;
    return needle;
}

TEST(GuardedCalls, CallsThatReturnInTimeAreNeverStoppedHoweverManyFollowOneAnother) {
    // 40 calls of 10 ms each under a 50 ms limit: 400 ms of calls in a row,
    // each well within the limit. Then one of half the limit on its own.
    const TimeLimit limit(0.05);
    NeedleElement needle = made_up(spins);
    spin_ms_each = 10;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(bench::call_value_function(needle), 1) << "call " << i;
    spin_ms_each = 25;
    EXPECT_EQ(bench::call_value_function(needle), 1);
}

TEST(GuardedCalls, ACallInTheBenchsOwnCodeIsStoppedOnlyOnceItIsBack) {
    // The time is up 50 ms into a 250 ms service; the call is stopped after it.
    const TimeLimit limit(0.05);
    NeedleElement needle = made_up(stuck_after_a_long_service);
    service_finished = false;
    EXPECT_TRUE(throws_error([&] { bench::call_value_function(needle); },
                             "value function of needle 0x1100 did not return within 0.05 s"));
    EXPECT_TRUE(service_finished) << "stopped inside the bench's own code";
    // And the next call runs as usual.
    spin_ms_each = 0;
    NeedleElement quick = made_up(spins);
    EXPECT_EQ(bench::call_value_function(quick), 1);
}

}  // namespace
