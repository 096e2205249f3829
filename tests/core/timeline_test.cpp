// The flight timeline: its CSV format read, values between the rows, the
// updates at 18 a second, and the shipped flight. Playing it on the built
// module's gauges is tested under Wine (tests/replay_test.cpp).
#include "bench/core/timeline.h"

#include <algorithm>
#include <cmath>

#include "bench/core/catalogue.h"
#include "tests/core/errors_and_folders.h"

namespace {

// Spaces around header cells, a hexadecimal token (0x141 is 321), a blank line and CRLF line ends
// must not change what is read. An empty cell sets nothing, so a token's curve runs on between its
// neighbouring filled cells.
TEST(Timeline, ReadsUnitsEmptyCellsAndCommentsAndInterpolates) {
    const bench::Timeline timeline = bench::parse_timeline(
        "# a comment\r\n"
        "t, 61 mph ,416 C,0x141\r\n"
        "0,0,15,0\r\n"
        "\r\n"
        "2,100,,1000\r\n"
        "2,,,3000\r\n"
        "4,50,35,\r\n",
        "f.csv");
    EXPECT_EQ(bench::tokens_of(timeline), (std::vector<uint32_t>{61, 416, 321}));
    EXPECT_EQ(timeline.start, 0.0);
    EXPECT_EQ(timeline.end, 4.0);
    struct Case {
        double t;
        uint32_t token;
        double value;
    };
    // Token 61 is held in knots but its column is in mph, so the expected speeds are scaled by
    // what parse_value makes of 1 mph.
    const double kn = bench::parse_value(61, "1 mph");
    // Token 416 has no cell at 2 s, so it lies halfway from 15 C (518.67) to 35 C (554.67), at
    // 536.67. Token 321 jumps where two rows share t = 2: 1.999 s still heads for 1000 and gives
    // 999.5, while 2 s takes the later row's 3000. Outside a token's filled cells the nearest
    // value holds, as at -1 s and 9 s.
    const Case cases[] = {
        {0, 61, 0},         {1, 61, 50 * kn},   {2, 61, 100 * kn},  {3, 61, 75 * kn},  {9, 61, 50 * kn},
        {0, 416, 518.67},   {2, 416, 536.67},   {4, 416, 554.67},   {1, 321, 500},     {2, 321, 3000},
        {1.999, 321, 999.5},  {3, 321, 3000},     {-1, 321, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << ", token " << c.token);
        EXPECT_NEAR(*bench::values_at(timeline, c.t).find(c.token), c.value, 1e-6);
    }
    // 4 × 18 + 1 = 73, as the updates at 0 s and 4 s both count; update 18 falls at 1 s.
    EXPECT_EQ(bench::update_count(timeline), 73) << "0 to 4 s at 18 a second, both ends";
    EXPECT_NEAR(bench::update_time(timeline, 18), 1.0, 1e-12);
}

// PATH:LINE:COLUMN, the column counted in characters from 1; the line alone
// where no one place of it is at fault.
TEST(Timeline, ErrorsNameTheFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "f.csv: no header line"},
        {"0,1,2\n", "f.csv:1:1: the first line must be the header"},
        {"time,61\n0,1\n", "f.csv:1:1: the first line must be the header"},
        {"t\n0\n", "f.csv:1: the header names no token"},
        {"t,61,abc\n", "f.csv:1:6: token \"abc\" is not an integer"},
        {"t,61,61\n", "f.csv:1:6: token 61 has two columns"},
        {"t,416 X\n", "f.csv:1:3: unit \"X\" is not one token 416 takes: R, C, F, K"},
        {"t,61\n", "f.csv: no rows after the header"},
        {"t,61,305\n0,1,2\n1,fast,3\n", "f.csv:3:3: token 61: value \"fast\" is not a number"},
        {" t, 61\n0 ,  x\n", "f.csv:2:6: token 61: value \"x\" is not a number"},
        {"t,61\n0,1\n\n2,1\n1,1\n", "f.csv:5:1: time 1 goes backwards (the row before is at 2)"},
        {"t,61\nsoon,1\n", "f.csv:2:1: time \"soon\" is not a number of seconds"},
        {"t,61\n5 s,1\n", "f.csv:2:1: time \"5 s\" is not a number of seconds"},
        {"t,61\n-1,1\n", "f.csv:2:1: time -1 must be a number of seconds from 0 to 3600 (60 minutes)"},
        {"t,61\nnan,1\n", "f.csv:2:1: time nan must be a number of seconds from 0 to 3600"},
        {"t,61\n0,1\n3600.5,1\n", "f.csv:3:1: time 3600.5 must be a number of seconds from 0 to 3600"},
        {"t,61\n1e999,1\n", "f.csv:2:1: time 1e999 must be a number of seconds from 0 to 3600"},
        {"t,61\n0,1\x07\n", "f.csv:2:4: control character 0x07 is not text"},
        {"t,61\n0,\r1\r\n", "f.csv:2:3: control character 0x0D is not text"},
        {"\xFF\xFEt\0,\0" "6\0" "1\0", "f.csv: is saved as UTF-16; save it as ANSI or UTF-8"},
        {"t,61,305\n0,1\n", "f.csv:2:4: this row has 2 cells, the header 3"},
        {"t,61\n0,1,2\n", "f.csv:2:5: this row has 3 cells, the header 2"},
        {"t,61,305\n0,1,\n", "f.csv: the column of token 305 (column 3) has no value in any row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_timeline(c.text, "f.csv"); }, c.says));
    }
    // The length is given because a string built from the bare literal would end at the NUL and
    // leave a valid flight.
    const std::string nul("t,61\n0,1\0\n", 10);
    EXPECT_TRUE(throws_error([&] { bench::parse_timeline(nul, "f.csv"); }, "f.csv:2:4: a NUL byte (0x00) is not text"));
    EXPECT_TRUE(throws_error([] { bench::load_timeline("no-such-flight.csv"); },
                             "no-such-flight.csv: cannot read this flight file"));
}

// A byte-order mark, a comment holding control characters and a DOS end of
// file are no part of the flight; the latest time there may be is.
TEST(Timeline, ReadsWhatEditorsAddAndTheLatestTime) {
    const bench::Timeline timeline =
        bench::parse_timeline("\xEF\xBB\xBFt,61\r\n# \x01\x07\r\n0,1\r\n3600,2\r\n\x1a", "f.csv");
    // The bound itself is allowed, where 3600.5 is refused above; 3600 × 18 + 1 = 64801 updates
    // make 64800 the last index.
    EXPECT_EQ(timeline.end, bench::longest_flight);
    EXPECT_EQ(bench::update_count(timeline), 64801) << "an hour at 18 a second, both ends";
    EXPECT_NEAR(bench::update_time(timeline, 64800), bench::longest_flight, 1e-6);
}

TEST(Timeline, ShippedFlightIsAShortTakeOffAndClimb) {
    const bench::Timeline flight = bench::load_timeline(BRENIK_SOURCE_DIR "/bench/flight.csv");
    EXPECT_EQ(flight.start, 0.0);
    EXPECT_GE(flight.end, 20.0);
    EXPECT_LE(flight.end, 60.0) << "a short flight";
    // The take-off roll reaches 130 mph and the climb is nose up.
    double fastest = 0, highest_nose = 0;
    for (int k = 0; k < bench::update_count(flight); ++k) {
        const bench::ValueSet now = bench::values_at(flight, bench::update_time(flight, k));
        fastest = std::max(fastest, *now.find(61));
        // Token 77 is negative with the nose up, so the highest nose is the minimum. If no update
        // passed 100 knots, highest_nose would stay 0 and fail the check below.
        if (*now.find(61) > 100) highest_nose = std::min(highest_nose, *now.find(77));
    }
    // The goal is converted to knots, about 113, to match what token 61 holds; 1e-9 allows for
    // rounding.
    EXPECT_GE(fastest, bench::parse_value(61, "130 mph") - 1e-9);
    EXPECT_LT(highest_nose, -5.0);
}

}  // namespace
