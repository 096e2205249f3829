// The commands on a panel.cfg: the install notes' window read back with no
// finding and drawn as the panel sheet draws the gauges; panel --cfg and
// check --cfg on good and bad files; a dropped file turned into the view
// command line.
#include "bench/designer/cfg_commands.h"

#include "bench/sim/notes.h"
#include "bench/designer/panel_window.h"
#include "tests/kit.h"
#include "tests/panel_files.h"
#include "tests/test_module.h"

namespace {

using PanelCommands = ModuleTest;

TEST_F(PanelCommands, TheNotesWindowReadsBackWithNoFindingAndLaysTheGaugesOutAsThePanelSheet) {
    const TempFolder folder("notes-window");
    const std::string notes = bench::install_notes(module_under_test());
    // From the [Window Titles] line to the end of the [Window00] section.
    const size_t from = notes.find("[Window Titles]\n"), header = notes.find("[Window00]\n");
    ASSERT_NE(from, std::string::npos) << notes;
    ASSERT_NE(header, std::string::npos) << notes;
    const std::string section = notes.substr(from, notes.find("\n\n", header) - from + 1);
    write_file(folder.path + "/panel.cfg", section);

    std::string out, err;
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", folder.path + "/panel.cfg"}, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "panel.cfg: 0 errors, 0 warnings; needle check at the panel's sizes: ")) << out;
    EXPECT_TRUE(contains(out, " calibration rows, 0 missed\n")) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "only the summary line:\n" << out;
    EXPECT_EQ(run_gaugebench({"panel", module_path(), "--cfg", folder.path + "/panel.cfg", "-o", folder.path + "/window.png"}, &out,
                  &err),
              0)
        << err;
    EXPECT_TRUE(contains(out, "[Window00], 9 gauges of Brenik drawn\n")) << out;

    // The window as the simulator lists and opens it: its title, hidden at
    // the start, its ident; the panel's backdrop colour behind the gauges.
    int width = 0, height = 0;
    {
        const bench::PanelCfg cfg = bench::read_panel_cfg(folder.path + "/panel.cfg");
        const bench::WindowSection& titled = bench::pick_window(cfg, "Brenik gauges");
        EXPECT_EQ(titled.section, "Window00");
        const struct {
            const char* key;
            std::string value;
        } keys[] = {{"visible", "0"},
                    {"ident", std::to_string(bench::window_ident)},
                    {"position", std::to_string(bench::window_position)}};
        for (const auto& key : keys) {
            const bench::KeyValue* entry = titled.find(key.key);
            ASSERT_NE(entry, nullptr) << key.key << " in\n" << section;
            EXPECT_EQ(entry->value, key.value) << key.key;
        }
        EXPECT_EQ(titled.background_colour, bench::panel_colour);
        EXPECT_FALSE(titled.background()) << "the background file is left out";
        ASSERT_TRUE(titled.size_mm && titled.size_mm->height);
        width = int(titled.size_mm->width), height = int(*titled.size_mm->height);
    }
    // The optional background line, once its // is taken away, names a file
    // beside the panel.cfg: missing here, read when it is there (a picture of
    // the window's size, so that the gauges keep their size on the screen).
    const size_t optional = section.find("\n//file=");
    ASSERT_NE(optional, std::string::npos) << section;
    std::string with_file = section;
    with_file.erase(optional + 1, 2);
    write_file(folder.path + "/panel.cfg", with_file);
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", folder.path + "/panel.cfg"}, &out, &err), 1) << out << err;
    EXPECT_TRUE(contains(out + err, "error: the background is missing: looked for ")) << out << err;
    EXPECT_TRUE(contains(out + err, "/Brenik_background.bmp (names in any case)")) << out << err;
    write_file(folder.path + "/Brenik_background.bmp", bmp_bytes(width, height, std::vector<uint32_t>(size_t(width * height), 0x808080)));
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", folder.path + "/panel.cfg"}, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "panel.cfg: 0 errors, 0 warnings; ")) << out;
    write_file(folder.path + "/panel.cfg", section);

    // Every gauge where the panel sheet has it, pixel for pixel.
    bench::Pictures pictures{.module = &module_under_test(), .bitmaps = {}};
    const bench::PanelCfg cfg = bench::read_panel_cfg(folder.path + "/panel.cfg");
    bench::WindowLayout layout = bench::lay_out(cfg, cfg.windows[0], &module_under_test(), pictures);
    bench::Panel sheet = bench::start_panel(module_under_test(), pictures);
    ASSERT_EQ(layout.runs.size(), sheet.runs.size());
    for (auto& run : layout.runs) bench::settle(run);
    for (auto& run : sheet.runs) bench::settle(run);
    const bench::Image window = bench::draw_window(layout, pictures);
    const bench::Image expected = bench::draw_panel(sheet, pictures);
    ASSERT_EQ(window.width, expected.width);
    ASSERT_EQ(window.height, expected.height);
    for (size_t g = 0; g < sheet.runs.size(); ++g) {
        int differ = 0;
        for (int y = 0; y < sheet.runs[g].height; ++y)
            for (int x = 0; x < sheet.runs[g].width; ++x) {
                const int px = sheet.places[g].x + x, py = sheet.places[g].y + y;
                differ += window.rgb(px, py) != expected.rgb(px, py);
            }
        EXPECT_EQ(differ, 0) << sheet.runs[g].gauge->name;
    }
}

TEST_F(PanelCommands, PanelAndCheckOnAPanelCfgSayWhatIsWrongAndWhere) {
    const TempFolder folder("cfg-commands");
    const std::string good = folder.path + "/good.cfg", bad = folder.path + "/bad.cfg", picture = folder.path + "/p.png";
    write_file(good, "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=400,300\ngauge00=Brenik!fuel0, 300, 0\n"
                     "[VCockpit01]\npixel_size=128,64\nsize_mm=256,128\ngauge00=Brenik!oiltemp, 0, 0\n");
    write_file(bad, "[Window00]\nsize_mm=400,300\ngauge00=Brenik!fuel0, 300\ngauge01=Brenik!fuelO, 0, 0\n");
    const std::string two = folder.path + "/two.cfg";
    write_file(two, "[Window00]\nsize_mm=10,10\n[Window01]\nfile=gone.bmp\n");
    const std::string module = module_path();
    const struct {
        std::vector<std::string> args;
        int code;
        std::string said;  // on the output or the errors
    } cases[] = {
        {{"panel", module, "--cfg", good, "-o", picture}, 0, "(400x300): [Window00], 1 gauge of Brenik drawn"},
        {{"panel", module, "--cfg", good, "--window", "main", "--scale", "2", "-o", picture}, 0, "(800x600): [Window00]"},
        {{"panel", module, "--cfg", good, "--all-windows", "-o", picture}, 0, "p-VCockpit01.png (128x64): [VCockpit01]"},
        {{"panel", module, "--cfg", good, "--window", "Window05", "-o", picture}, 1,
         "has no window \"Window05\"; it has Window00 (Main), VCockpit01"},
        {{"panel", module, "--cfg", folder.path + "/none.cfg", "-o", picture}, 1, "none.cfg: no such file"},
        // What cannot be read is left out and said; the rest is drawn.
        {{"panel", module, "--cfg", bad, "-o", picture}, 0, "bad.cfg:3: error: gauge00: fuel0 needs a position X, Y"},
        {{"panel", module, "--cfg", bad, "-o", picture}, 0,
         "bad.cfg: [Window00] drawn without what the errors above leave out (gaugebench check --cfg lists every finding)"},
        {{"panel", module, "--cfg", two, "--all-windows", "-o", picture}, 0, "two.cfg:4: error: the background is missing"},
        {{"panel", module, "--cfg", two, "--all-windows", "-o", picture}, 0, "p-Window01.png (640x480): [Window01]"},
        {{"panel", module, "--window", "1", "-o", picture}, 2, "give it with --cfg PANEL.CFG"},
        {{"panel", module, "--cfg", good, "--all-windows", "--window", "1", "-o", picture}, 2, "leave out --window 1"},
        {{"check", module, "--cfg", good}, 0, "good.cfg:5: warning: gauge00 (fuel0) lies partly outside [Window00]"},
        {{"check", module, "--cfg", bad}, 1, "bad.cfg:4: error: gauge01: Brenik has no gauge \"fuelO\"; did you mean fuel0?"},
        {{"check", module, "Airspeed", "--cfg", good}, 2, "the panel.cfg says which gauges are shown"},
        // The README's example: gauges at several sizes, one stretched on purpose.
        {{"check", module, "--cfg", BRENIK_SOURCE_DIR "/docs/designer/panel.cfg"}, 0, "panel.cfg: 0 errors, 1 warning; "},
        {{"render", module, "fuel_selector", "--size", "90,46", "-o", picture}, 0, "wrote " + picture + " (90x46)"},
        {{"render", module, "fuel_selector", "--size", "90", "-o", picture}, 2, "--size 90: write W,H"},
        {{"render", module, "fuel_selector", "--size", "4096,4097", "-o", picture}, 2,
         "--size 4096,4097: height 4097 is out of range: give 1 to 4096"},
    };
    for (const auto& c : cases) {
        std::string all;
        for (const std::string& arg : c.args) all += arg + " ";
        SCOPED_TRACE(all);
        std::string out, err;
        EXPECT_EQ(run_gaugebench(c.args, &out, &err), c.code) << out << err;
        EXPECT_TRUE(contains(out + err, c.said)) << out << err;
    }
}

TEST_F(PanelCommands, ADroppedFileBecomesTheViewCommandLine) {
    const TempFolder folder("dropped");
    const std::string aircraft = folder.path + "/panel";
    std::filesystem::create_directories(aircraft);
    std::filesystem::copy_file(module_path(), aircraft + "/Brenik.gau");
    write_file(aircraft + "/panel.cfg", "[Window00]\nsize_mm=10,10\ngauge00=../Other/Radios!Clock, 0, 0\ngauge01=brenik!fuel0, 0, 0\n");
    write_file(folder.path + "/lonely.cfg", "[Window00]\nsize_mm=10,10\ngauge00=Nowhere!Clock, 0, 0\n");
    const std::string none = folder.path + "/programs";
    using Line = std::vector<std::string>;
    EXPECT_EQ(bench::dropped_file({module_path()}, none), (Line{"view", module_path()}));
    EXPECT_EQ(bench::dropped_file({aircraft + "/panel.cfg", "--zoom", "2"}, none),
              (Line{"view", aircraft + "/brenik.gau", "--cfg", aircraft + "/panel.cfg", "--zoom", "2"}));
    EXPECT_EQ(bench::dropped_file({"list", module_path()}, none), std::nullopt);
    EXPECT_EQ(bench::dropped_file({folder.path + "/absent.cfg"}, none), std::nullopt) << "not a file: a command";
    EXPECT_TRUE(throws_error([&] { bench::dropped_file({folder.path + "/lonely.cfg"}, none); },
                             "lonely.cfg: found no gauge module for it: looked for Nowhere.gau in " + folder.path +
                                 "/ and in " + none));
}

}  // namespace
