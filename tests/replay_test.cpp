// Replays: a flight timeline played at 18 updates a second with each needle's
// travel limit, the frames written (the same on worker threads as on one),
// the animations, the replay command; the shipped flight against the module.
// The timeline format and the animated writers are tested natively
// (tests/core/timeline_test.cpp, animation_test.cpp).
#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <filesystem>

#include "bench/core/files.h"
#include "bench/front/cli.h"
#include "bench/sim/module_values.h"
#include "bench/sim/replay.h"
#include "model/dial.h"
#include "tests/test_module.h"

#include <stb_image.h>

namespace {

using Replay = ModuleTest;

std::string temp_base(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "brenik-" + name + "-" + std::to_string(GetCurrentProcessId());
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
    const std::string dir = temp_base("replay");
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

// The frames drawn and written on worker threads are those of one thread:
// the numbered frames, the GIF and the APNG, byte for byte.
TEST_F(Replay, WorkerThreadsWriteTheFramesOneThreadWrites) {
    const std::string base = temp_base("replay-threads");
    // Enough frames, each with its time and labels, for threads to meet.
    const bench::Timeline timeline = bench::parse_timeline("t,61,416 C,322\n0,0,20,0\n4,200,80,16000\n", "f.csv");
    const std::vector<GaugeHeader*> chosen{gauge_named("Airspeed"), gauge_named("oiltemp"), gauge_named("brake")};
    for (const std::string& output : {base + "-frames", base + ".gif", base + ".png"}) {
        SCOPED_TRACE(output);
        std::vector<std::string> written[2];
        for (const int threads : {0, 8}) {
            std::filesystem::remove_all(output);
            const bench::ReplayWritten replay = bench::write_replay(module_under_test(), timeline, chosen, output, 1, nullptr, threads);
            EXPECT_EQ(replay.frames, 73);
            std::vector<std::string>& files = written[threads ? 1 : 0];
            if (std::filesystem::is_directory(output)) {
                for (int i = 0; i < replay.frames; ++i) {
                    char name[32];
                    std::snprintf(name, sizeof name, "/frame-%04d.png", i);
                    files.push_back(bench::read_file(output + name, "frame"));
                }
            } else {
                files.push_back(bench::read_file(output, "animation"));
            }
        }
        ASSERT_EQ(written[0].size(), written[1].size());
        for (size_t i = 0; i < written[0].size(); ++i) EXPECT_TRUE(written[0][i] == written[1][i]) << "file " << i;
        std::filesystem::remove_all(output);
    }
    bench::sim_vars().clear();
    bench::service_log().clear();
}

TEST_F(Replay, CommandWritesTheFramesAndNamesWhereAFlightIsWrong) {
    const std::string base = temp_base("replay-command");
    const std::string csv = base + ".csv", dir = base + "-frames";
    std::string out, err;
    std::ofstream(csv) << "t,61 mph,999\n0,0,1\n1,100,2\n";
    EXPECT_EQ(run_gaugebench({"replay", module_path(), csv, "-o", dir, "--gauges", "Airspeed", "oiltemp", "--every", "6"}, &out, &err), 0);
    EXPECT_TRUE(contains(out, ": 1.0 s, 19 updates at 18 a second; wrote 4 frames, " + dir)) << out;
    EXPECT_TRUE(contains(out, " frames a second\n")) << out;
    EXPECT_TRUE(contains(err, "warning: " + csv + ": no gauge of Brenik.gau reads token 999")) << err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);

    // The same frames as one animation, each lasting its 6 updates, 1/3 s.
    const std::string gif = base + ".gif", apng = base + ".png";
    for (const std::string& file : {gif, apng}) {
        EXPECT_EQ(run_gaugebench({"replay", module_path(), csv, "-o", file, "--gauges", "Airspeed", "oiltemp", "--every", "6"}, &out, &err), 0);
        EXPECT_TRUE(contains(out, "; wrote 4 frames to " + file + " in ")) << out;
    }
    const std::string gif_bytes = bench::read_file(gif, "animation");
    int* delays = nullptr;
    int w = 0, h = 0, frames = 0, n = 0;
    unsigned char* shown = stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(gif_bytes.data()), int(gif_bytes.size()),
                                                     &delays, &w, &h, &frames, &n, 4);
    ASSERT_TRUE(shown) << stbi_failure_reason();
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(std::vector<int>(delays, delays + frames), (std::vector<int>{330, 340, 330, 330}));
    // Each frame as the numbered one, within what a palette changes.
    for (int f = 0; f < frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", f);
        int fw = 0, fh = 0;
        unsigned char* frame = stbi_load((dir + name).c_str(), &fw, &fh, &n, 4);
        ASSERT_TRUE(frame);
        ASSERT_EQ(fw, w);
        ASSERT_EQ(fh, h);
        int worst = 0;
        for (size_t i = 0; i < size_t(w) * h * 4; ++i) worst = std::max(worst, std::abs(frame[i] - shown[size_t(f) * w * h * 4 + i]));
        EXPECT_LE(worst, 40) << "frame " << f;
        if (f == 0) {
            // The APNG's first frame is the file read as a plain PNG.
            int pw = 0, ph = 0;
            unsigned char* first = stbi_load(apng.c_str(), &pw, &ph, &n, 4);
            ASSERT_TRUE(first);
            EXPECT_EQ(std::memcmp(first, frame, size_t(w) * h * 4), 0);
            stbi_image_free(first);
        }
        stbi_image_free(frame);
    }
    stbi_image_free(shown);
    stbi_image_free(delays);
    const std::string apng_bytes = bench::read_file(apng, "animation");
    const size_t control = apng_bytes.find("acTL");
    ASSERT_NE(control, std::string::npos);
    EXPECT_EQ(apng_bytes.substr(control + 4, 8), std::string("\0\0\0\x04\0\0\0\0", 8)) << "4 frames, for ever";
    std::filesystem::remove(gif);
    std::filesystem::remove(apng);
    std::filesystem::remove_all(dir);

    std::ofstream(csv) << "t,61\n0,1\n0.5,2\n0.25,3\n";
    EXPECT_EQ(run_gaugebench({"replay", module_path(), csv, "-o", dir}, &out, &err), 1);
    EXPECT_EQ(err, "gaugebench replay: " + csv + ":4:1: time 0.25 goes backwards (the row before is at 0.5)\n");
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing written for a wrong flight";
    EXPECT_EQ(run_gaugebench({"replay", module_path(), csv, "-o", dir, "--gauges", "Airspeeed"}, &out, &err), 1);
    EXPECT_TRUE(contains(err, "no gauge named \"Airspeeed\"")) << err;
    std::filesystem::remove(csv);
    bench::sim_vars().clear();
    bench::service_log().clear();
}

// With --cfg the frames are the panel.cfg's window: its picture's size, the
// background and boxes standing, this module's needles moving.
TEST_F(Replay, CommandPlaysTheFlightOnAPanelCfgWindow) {
    const std::string base = temp_base("replay-cfg");
    const std::string csv = base + ".csv", dir = base + "-frames";
    const std::string cfg = BRENIK_SOURCE_DIR "/docs/designer/panel.cfg";
    std::string out, err;
    std::ofstream(csv) << "t,61 mph\n0,0\n1,200\n";
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run_gaugebench({"replay", module_path(), csv, "--cfg", cfg, "--window", "Window00", "-o", dir, "--every", "6"}, &out, &err), 0)
        << err;
    EXPECT_TRUE(contains(out, ": 1.0 s, 19 updates at 18 a second; wrote 4 frames, " + dir)) << out;
    int w0 = 0, h0 = 0, n = 0, w1 = 0, h1 = 0;
    unsigned char* first = stbi_load((dir + "/frame-0000.png").c_str(), &w0, &h0, &n, 3);
    unsigned char* last = stbi_load((dir + "/frame-0003.png").c_str(), &w1, &h1, &n, 3);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(std::pair(w0, h0), std::pair(640, 400)) << "the background's size, no band above it";
    EXPECT_EQ(std::pair(w1, h1), std::pair(640, 400));
    // The airspeed gauge (gauge00 at 20,25 of 800 x 500, 156 units wide) moves;
    // the other module's box (gauge08) stands.
    auto differs = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            if (std::memcmp(first + (size_t(y) * w0 + x0) * 3, last + (size_t(y) * w0 + x0) * 3, size_t(x1 - x0) * 3)) return true;
        return false;
    };
    EXPECT_TRUE(differs(16, 20, 16 + 124, 20 + 124)) << "the airspeed needle moved";
    EXPECT_FALSE(differs(504, 232, 504 + 112, 232 + 112)) << "the other module's box stands";
    stbi_image_free(first);
    stbi_image_free(last);
    std::filesystem::remove_all(dir);

    // Refused before anything is written.
    const struct {
        std::vector<std::string> extra;
        std::string said;
    } refusals[] = {
        {{"--cfg", cfg, "--window", "Window07"}, "Window07"},
        {{"--cfg", cfg, "--gauges", "Airspeed"}, "the panel.cfg says which gauges are shown"},
        {{"--window", "Window00"}, "give it with --cfg PANEL.CFG"},
    };
    for (const auto& refusal : refusals) {
        std::vector<std::string> args{"replay", module_path(), csv, "-o", dir};
        args.insert(args.end(), refusal.extra.begin(), refusal.extra.end());
        EXPECT_NE(run_gaugebench(args, &out, &err), 0) << refusal.said;
        EXPECT_TRUE(contains(err, refusal.said)) << err;
        EXPECT_FALSE(std::filesystem::exists(dir)) << refusal.said;
    }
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
