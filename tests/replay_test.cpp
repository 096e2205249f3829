// Replays: the flight timeline format, playing it at 18 updates a second with
// each needle's travel limit, and the frames written; the shipped flight.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>

#include "bench/core/catalogue.h"
#include "bench/front/cli.h"
#include "model/dial.h"
#include "bench/sim/replay.h"
#include "tests/test_module.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace {

using Replay = ModuleTest;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
    const double kn = bench::parse_value(61, "1 mph");
    const Case cases[] = {
        {0, 61, 0},         {1, 61, 50 * kn},   {2, 61, 100 * kn},  {3, 61, 75 * kn},  {9, 61, 50 * kn},
        {0, 416, 518.67},   {2, 416, 536.67},   {4, 416, 554.67},   {1, 321, 500},     {2, 321, 3000},
        {1.999, 321, 999.5},  {3, 321, 3000},     {-1, 321, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << ", token " << c.token);
        EXPECT_NEAR(*bench::values_at(timeline, c.t).find(c.token), c.value, 1e-6);
    }
    EXPECT_EQ(bench::update_count(timeline), 73) << "0 to 4 s at 18 a second, both ends";
    EXPECT_NEAR(bench::update_time(timeline, 18), 1.0, 1e-12);
}

TEST(Timeline, ErrorsNameTheFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "f.csv: no header line"},
        {"0,1,2\n", "f.csv, line 1, column 1 (character 1): the first line must be the header"},
        {"time,61\n0,1\n", "line 1, column 1 (character 1): the first line must be the header"},
        {"t\n0\n", "f.csv, line 1, column 1: the header names no token"},
        {"t,61,abc\n", "f.csv, line 1, column 3 (character 6): token \"abc\" is not a whole number"},
        {"t,61,61\n", "line 1, column 3 (character 6): token 61 has two columns"},
        {"t,416 X\n", "line 1, column 2 (character 3): unit \"X\" is not one token 416 takes: R, C, F, K"},
        {"t,61\n", "f.csv: no rows after the header"},
        {"t,61,305\n0,1,2\n1,fast,3\n", "f.csv, line 3, column 2 (character 3): token 61: value \"fast\" is not a number"},
        {"t,61\n0,1\n\n2,1\n1,1\n", "f.csv, line 5, column 1 (character 1): time 1 goes backwards (the row before is at 2)"},
        {"t,61\nsoon,1\n", "line 2, column 1 (character 1): time \"soon\" is not a number of seconds"},
        {"t,61\n-1,1\n", "line 2, column 1 (character 1): time -1 must be a finite number"},
        {"t,61\nnan,1\n", "line 2, column 1 (character 1): time nan must be a finite number"},
        {"t,61,305\n0,1\n", "f.csv, line 2, column 3: this row has 2 cells, the header 3"},
        {"t,61\n0,1,2\n", "f.csv, line 2, column 3: this row has 3 cells, the header 2"},
        {"t,61,305\n0,1,\n", "f.csv: the column of token 305 (column 3) has no value in any row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_timeline(c.text, "f.csv"); }, c.says));
    }
    EXPECT_THROW(bench::load_timeline("no-such-flight.csv"), bench::Error);
}

// Played at 18 updates a second, the airspeed needle chases a fast rise at no
// more than its 6 degrees per update and the brake needle at 1.
TEST_F(Replay, NeedlesFollowTheTimelineAtTheirTravelLimit) {
    const bench::Timeline timeline = bench::parse_timeline("t,61,322\n0,0,0\n0.5,500,16000\n1,500,16000\n", "f.csv");
    bench::Pictures pictures{.module = &module_under_test(), .bitmaps = {}};
    std::vector<bench::GaugeRun> runs{bench::start_gauge(gauge_named("Airspeed"), pictures),
                                      bench::start_gauge(gauge_named("brake"), pictures)};
    auto angle = [&](size_t run) { return runs[run].elements[1].angle; };
    std::vector<double> airspeed{angle(0)}, brake{angle(1)};
    int calls = 0;
    bench::play(timeline, runs, [&](int k) {
        EXPECT_EQ(k, calls++);
        airspeed.push_back(angle(0));
        brake.push_back(angle(1));
        EXPECT_EQ(bench::sim_vars()[61], *bench::values_at(timeline, k / 18.0).find(61));
    });
    EXPECT_EQ(calls, 19);
    // The first update comes at the start's values, where the needles settled.
    EXPECT_EQ(airspeed[1], airspeed[0]);
    EXPECT_EQ(brake[1], brake[0]);
    int moving = 0;
    for (size_t i = 2; i < airspeed.size(); ++i) {
        EXPECT_LE(airspeed[i] - airspeed[i - 1], 6.0 + 1e-9) << "update " << i;
        EXPECT_GE(airspeed[i] - airspeed[i - 1], 0.0) << "update " << i;
        EXPECT_NEAR(brake[i] - brake[i - 1], 1.0, 1e-9) << "update " << i;
        moving += airspeed[i] - airspeed[i - 1] > 5.999;
    }
    EXPECT_GE(moving, 12) << "the needle runs at its limit while the value runs away from it";
    // 500 kn is beyond 550 mph: the needle heads for the end of the inner arc.
    NeedleElement* needle = element_at<NeedleElement>("Airspeed", 1);
    EXPECT_GT(needle_target(*needle, 550) - airspeed.back(), 0);
    EXPECT_NEAR(runs[0].elements[1].target, needle_target(*needle, 550), 1e-9);
    bench::service_log().clear();
}

TEST_F(Replay, WritesEveryNthUpdateAsANumberedPanelFrame) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "brenik-replay-" + std::to_string(GetCurrentProcessId());
    std::filesystem::remove_all(dir);
    const bench::Timeline timeline = bench::parse_timeline("t,416 C\n0,20\n0.5,80\n", "f.csv");
    const std::vector<GaugeHeader*> chosen{gauge_named("oiltemp"), gauge_named("Airspeed")};
    const bench::ReplayWritten written = bench::write_replay(module_under_test(), timeline, chosen, dir, 3);
    EXPECT_EQ(written.updates, 10);
    EXPECT_EQ(written.frames, 4) << "updates 0, 3, 6 and 9";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png", "frame-0003.png"}));
    EXPECT_TRUE(contains(written.last, "frame-0003.png")) << written.last;
    int w0 = 0, h0 = 0, n = 0, w1 = 0, h1 = 0;
    unsigned char* first = stbi_load((dir + "/frame-0000.png").c_str(), &w0, &h0, &n, 3);
    unsigned char* last = stbi_load((dir + "/frame-0003.png").c_str(), &w1, &h1, &n, 3);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(w0, w1);
    EXPECT_EQ(h0, h1);
    EXPECT_GT(w0, 2 * 156) << "both gauges side by side";
    // The oil gauge, first on the sheet, below the band with the time.
    bool moved = false;
    for (int y = 34; y < 34 + 156 && y < h0; ++y)
        moved |= std::memcmp(first + (size_t(y) * w0 + 12) * 3, last + (size_t(y) * w0 + 12) * 3, 156 * 3) != 0;
    EXPECT_TRUE(moved) << "the oil needle moved between the frames";
    stbi_image_free(first);
    stbi_image_free(last);
    std::filesystem::remove_all(dir);
    EXPECT_THROW(bench::write_replay(module_under_test(), timeline, chosen, dir, 0), bench::Error);
    bench::service_log().clear();
}

TEST_F(Replay, CommandWritesTheFramesAndNamesWhereAFlightIsWrong) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string base = std::string(temp) + "brenik-replay-command-" + std::to_string(GetCurrentProcessId());
    const std::string csv = base + ".csv", dir = base + "-frames";
    auto run = [](std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        const int code = bench::run_command(args, o, e);
        out = o.str(), err = e.str();
        return code;
    };
    std::string out, err;
    std::ofstream(csv) << "t,61 mph,999\n0,0,1\n1,100,2\n";
    EXPECT_EQ(run({"replay", module_path(), csv, "-o", dir, "--gauges", "Airspeed", "oiltemp", "--every", "6"}, out, err), 0);
    EXPECT_TRUE(contains(out, ": 1.0 s, 19 updates at 18 a second; wrote 4 frames")) << out;
    EXPECT_TRUE(contains(err, "warning: " + csv + ": no gauge of Brenik.gau reads token 999")) << err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);
    std::filesystem::remove_all(dir);

    std::ofstream(csv) << "t,61\n0,1\n0.5,2\n0.25,3\n";
    EXPECT_EQ(run({"replay", module_path(), csv, "-o", dir}, out, err), 1);
    EXPECT_EQ(err, "gaugebench replay: " + csv + ", line 4, column 1 (character 1): time 0.25 goes backwards (the row "
                   "before is at 0.5)\n");
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing written for a wrong flight";
    EXPECT_EQ(run({"replay", module_path(), csv, "-o", dir, "--gauges", "Airspeeed"}, out, err), 1);
    EXPECT_TRUE(contains(err, "no gauge named \"Airspeeed\"")) << err;
    std::filesystem::remove(csv);
    bench::sim_vars().clear();
    bench::service_log().clear();
}

TEST_F(Replay, ShippedFlightReadsAndEveryColumnIsATokenTheModuleReads) {
    const bench::Timeline flight = bench::load_timeline(BRENIK_SOURCE_DIR "/bench/flight.csv");
    const std::vector<uint32_t> read = bench::tokens_read(module_under_test());
    std::vector<uint32_t> given = bench::tokens_of(flight);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, read) << "the flight moves every variable the module reads";
    EXPECT_EQ(flight.start, 0.0);
    EXPECT_GE(flight.end, 20.0);
    EXPECT_LE(flight.end, 60.0) << "a short flight";
    // The take-off roll reaches 130 mph and the climb is nose up.
    double fastest = 0, highest_nose = 0;
    for (int k = 0; k < bench::update_count(flight); ++k) {
        const bench::ValueSet now = bench::values_at(flight, bench::update_time(flight, k));
        fastest = std::max(fastest, *now.find(61));
        if (*now.find(61) > 100) highest_nose = std::min(highest_nose, *now.find(77));
    }
    EXPECT_GE(fastest, bench::parse_value(61, "130 mph") - 1e-9);
    EXPECT_LT(highest_nose, -5.0);
}

}  // namespace
