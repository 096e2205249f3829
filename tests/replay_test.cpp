// Replays: a flight timeline played at 18 updates a second with each needle's
// travel limit, the frames written, the replay command; the shipped flight
// against the module. The timeline format is tested natively
// (tests/core/timeline_test.cpp).
#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>

#include "bench/front/cli.h"
#include "bench/sim/module_values.h"
#include "bench/sim/replay.h"
#include "model/dial.h"
#include "tests/test_module.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace {

using Replay = ModuleTest;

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
    EXPECT_EQ(err, "gaugebench replay: " + csv + ":4:1: time 0.25 goes backwards (the row before is at 0.5)\n");
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing written for a wrong flight";
    EXPECT_EQ(run({"replay", module_path(), csv, "-o", dir, "--gauges", "Airspeeed"}, out, err), 1);
    EXPECT_TRUE(contains(err, "no gauge named \"Airspeeed\"")) << err;
    std::filesystem::remove(csv);
    bench::sim_vars().clear();
    bench::service_log().clear();
}

// The shipped flight moves every variable the module reads (its shape is
// tested natively, in tests/core/timeline_test.cpp).
TEST_F(Replay, ShippedFlightMovesEveryTokenTheModuleReads) {
    const bench::Timeline flight = bench::load_timeline(BRENIK_SOURCE_DIR "/bench/flight.csv");
    std::vector<uint32_t> given = bench::tokens_of(flight);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, bench::tokens_read(module_under_test()));
}

}  // namespace
