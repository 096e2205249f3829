// The commands on a panel.cfg: the install notes' window read back with no
// finding and drawn as the panel sheet draws the gauges; panel --cfg and
// check --cfg on good and bad files; every module a panel names found where
// the simulator looks, drawn live and checked, a gauge whose routines fail
// stopped while the others are drawn; the needle check's findings and the
// size they advise; a dropped file turned into the view command line.
#include "bench/designer/cfg_commands.h"

#include <filesystem>
#include <regex>

#include "bench/core/bmp_file.h"
#include "bench/sim/notes.h"
#include "bench/designer/panel_window.h"
#include "tests/kit.h"
#include "tests/panel_files.h"
#include "tests/test_module.h"

namespace {

using PanelCommands = ModuleTest;

// The text under test is cut out of the install notes themselves, so a change to the notes that
// the reader or the linter no longer accepts fails here. The same file then goes through the
// commands, the reading functions and at last a pixel comparison with the panel sheet.
TEST_F(PanelCommands, TheNotesWindowReadsBackWithNoFindingAndLaysTheGaugesOutAsThePanelSheet) {
    const TempFolder folder("notes-window");
    const std::string notes = bench::install_notes(module_under_test());
    // From the [Window Titles] line to the end of the [Window00] section.
    const size_t from = notes.find("[Window Titles]\n"), header = notes.find("[Window00]\n");
    ASSERT_NE(from, std::string::npos) << notes;
    ASSERT_NE(header, std::string::npos) << notes;
    // The length runs up to and including the first newline of the blank line after [Window00].
    // With from at 100 and the blank line found at 400 it is 301 characters, 100 to 400, so the
    // last key keeps its line end.
    const std::string section = notes.substr(from, notes.find("\n\n", header) - from + 1);
    write_file(folder.path + "/panel.cfg", section);

    std::string out, err;
    // Exit code 0 alone would let warnings through, as they do not fail a check. The counts in the
    // summary and the single line of output close that gap.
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
        // This cfg lives in an inner block because the file is rewritten below and read again
        // under the same name. Only width and height are carried out of the block.
        const bench::PanelCfg cfg = bench::read_panel_cfg(folder.path + "/panel.cfg");
        // The window is picked by its title here, not by its section name, so this also proves
        // that the [Window Titles] line was cut out along with the section and joined to it.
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
            // An assertion, not an expectation: the next line reads through the pointer, which is
            // null when the key is absent.
            ASSERT_NE(entry, nullptr) << key.key << " in\n" << section;
            EXPECT_EQ(entry->value, key.value) << key.key;
        }
        EXPECT_EQ(titled.background_colour, bench::panel_colour);
        EXPECT_FALSE(titled.background()) << "the background file is left out";
        // The size is optional and so is the height inside it. Both are tested before the next
        // line reads them.
        ASSERT_TRUE(titled.size_mm && titled.size_mm->height);
        width = int(titled.size_mm->width), height = int(*titled.size_mm->height);
    }
    // The optional background line, once its // is taken away, names a file
    // beside the panel.cfg: missing here, read when it is there (a picture of
    // the window's size, so that the gauges keep their size on the screen).
    const size_t optional = section.find("\n//file=");
    ASSERT_NE(optional, std::string::npos) << section;
    std::string with_file = section;
    // The match begins at the newline, so optional + 1 is the first slash. Erasing two characters
    // turns "\n//file=" into "\nfile=" and leaves the line numbers as they were.
    with_file.erase(optional + 1, 2);
    write_file(folder.path + "/panel.cfg", with_file);
    // A background that is named but absent counts as an error, hence exit code 1, while the same
    // line commented out gave 0 above.
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", folder.path + "/panel.cfg"}, &out, &err), 1) << out << err;
    EXPECT_TRUE(contains(out + err, "error: the background is missing: looked for ")) << out << err;
    EXPECT_TRUE(contains(out + err, "/Brenik_background.bmp (names in any case)")) << out << err;
    write_file(folder.path + "/Brenik_background.bmp", bmp_bytes(width, height, std::vector<uint32_t>(size_t(width * height), 0x808080)));
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", folder.path + "/panel.cfg"}, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "panel.cfg: 0 errors, 0 warnings; ")) << out;
    // The text without a background goes back before the comparison. With the grey picture still
    // named, the window would not have the panel colour behind its gauges as the sheet has.
    write_file(folder.path + "/panel.cfg", section);

    // Every gauge where the panel sheet has it, pixel for pixel.
    const bench::PanelCfg cfg = bench::read_panel_cfg(folder.path + "/panel.cfg");
    bench::PanelModules modules = bench::load_panel_modules(cfg, {.given = module_path(), .gauges_folder = {}, .program_folder = {}});
    // A reference into modules, not a copy: the sheet is started and drawn with the pictures that
    // belong to the loaded module, so modules has to outlive both drawings.
    bench::Pictures& pictures = modules.given()->pictures;
    bench::WindowLayout layout = bench::lay_out(cfg, cfg.windows[0], modules);
    bench::Panel sheet = bench::start_panel(module_under_test(), pictures);
    // The loop below pairs the window and the sheet by the sheet's gauges, so a gauge lost from
    // the layout must stop the test here.
    ASSERT_EQ(layout.runs.size(), sheet.runs.size());
    // Both sets of runs are settled before anything is drawn, so that the two pictures show the
    // gauges in the same state.
    for (auto& run : layout.runs) bench::settle(run);
    for (auto& run : sheet.runs) bench::settle(run);
    const bench::Image window = bench::draw_window(layout);
    const bench::Image expected = bench::draw_panel(sheet, pictures);
    ASSERT_EQ(window.width, expected.width);
    ASSERT_EQ(window.height, expected.height);
    // The comparison covers the gauges' rectangles and leaves out what lies between them. A gauge
    // placed at (10, 20) has its pixel (3, 4) compared at (13, 24) of both pictures.
    for (size_t g = 0; g < sheet.runs.size(); ++g) {
        int differ = 0;
        for (int y = 0; y < sheet.runs[g].height; ++y)
            for (int x = 0; x < sheet.runs[g].width; ++x) {
                const int px = sheet.places[g].x + x, py = sheet.places[g].y + y;
                // The comparison adds 0 or 1, so a gauge that is off gives one failure with its
                // pixel count and name, not one failure for each pixel.
                differ += window.rgb(px, py) != expected.rgb(px, py);
            }
        EXPECT_EQ(differ, 0) << sheet.runs[g].gauge->name;
    }
}

// The cases share three files written once, and each case that draws overwrites the last picture.
// In this table code 2 is a command line that cannot be used, and code 1 a file, folder or window
// that is not there or a check that found errors.
TEST_F(PanelCommands, PanelAndCheckOnAPanelCfgSayWhatIsWrongAndWhere) {
    const TempFolder folder("cfg-commands");
    const std::string good = folder.path + "/good.cfg", bad = folder.path + "/bad.cfg", picture = folder.path + "/p.png";
    write_file(good, "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=400,300\ngauge00=Brenik!fuel0, 300, 0\n"
                     "[VCockpit01]\npixel_size=128,64\nsize_mm=256,128\ngauge00=Brenik!oiltemp, 0, 0\n");
    write_file(bad, "[Window00]\nsize_mm=400,300\ngauge00=Brenik!fuel0, 300\ngauge01=Brenik!fuelO, 0, 0\n");
    const std::string two = folder.path + "/two.cfg";
    write_file(two, "[Window00]\nsize_mm=10,10\n[Window01]\nfile=gone.bmp\n");
    const std::string module = module_path();
    // Some rows repeat a command to look for a second message, since a row holds one piece of
    // text. With --all-windows the section goes into the file name: p.png becomes
    // p-VCockpit01.png.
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
        {{"check", module, "--cfg", BRENIK_SOURCE_DIR "/docs/designer/panel.cfg"}, 0, "panel.cfg: 0 errors, 2 warnings; "},
        {{"check", module, "--cfg", good, "--gauges", folder.path + "/none"}, 1, "--gauges " + folder.path + "/none: no such folder"},
        {{"check", module, "--gauges", folder.path}, 2, "give it with --cfg PANEL.CFG"},
        {{"render", module, "fuel_selector", "--size", "90,46", "-o", picture}, 0, "wrote " + picture + " (90x46)"},
        {{"render", module, "fuel_selector", "--size", "90", "-o", picture}, 2, "--size 90: write W,H"},
        {{"render", module, "fuel_selector", "--size", "4096,4097", "-o", picture}, 2,
         "--size 4096,4097: height 4097 is out of range: give 1 to 4096"},
    };
    // The loop uses expectations, not assertions, so one failing row does not hide the rows after
    // it. The joined arguments name the row in the failure text.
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
    // The first gauge line names a module that is not in the folder, so the search has to go on to
    // the second line to find one.
    write_file(aircraft + "/panel.cfg", "[Window00]\nsize_mm=10,10\ngauge00=../Other/Radios!Clock, 0, 0\ngauge01=brenik!fuel0, 0, 0\n");
    write_file(folder.path + "/lonely.cfg", "[Window00]\nsize_mm=10,10\ngauge00=Nowhere!Clock, 0, 0\n");
    const std::string none = folder.path + "/programs";
    using Line = std::vector<std::string>;
    EXPECT_EQ(bench::dropped_file({module_path()}, none), (Line{"view", module_path()}));
    // The module's path is expected in the spelling of the gauge line, brenik, although the file
    // was copied as Brenik.gau. Arguments after the dropped file stay at the end, behind the added
    // --cfg.
    EXPECT_EQ(bench::dropped_file({aircraft + "/panel.cfg", "--zoom", "2"}, none),
              (Line{"view", aircraft + "/brenik.gau", "--cfg", aircraft + "/panel.cfg", "--zoom", "2"}));
    // The first argument names no file, so there is nothing to turn into a view line and the
    // caller gets nullopt, even though a module follows it.
    EXPECT_EQ(bench::dropped_file({"list", module_path()}, none), std::nullopt);
    EXPECT_EQ(bench::dropped_file({folder.path + "/absent.cfg"}, none), std::nullopt) << "not a file: a command";
    EXPECT_TRUE(throws_error([&] { bench::dropped_file({folder.path + "/lonely.cfg"}, none); },
                             "lonely.cfg: found no gauge module for it: looked for Nowhere.gau or .dll in " + folder.path +
                                 "/, "));
    // The same call again for the end of its message. The folders listed between the two pieces
    // are not spelled out here, so one string could not cover both.
    EXPECT_TRUE(throws_error([&] { bench::dropped_file({folder.path + "/lonely.cfg"}, none); }, " and " + none + "/;"));
}

// An installed simulator's folders: Sim/Gauges, and an aircraft's panel
// folder, Sim/Aircraft/Plane/panel, with its panel.cfg.
struct SimFolders {
    // The order of the members matters: they are initialised from top to bottom, gauges and
    // aircraft from root.path, then panel from aircraft and cfg from panel. Moving root down would
    // build the paths from a string not yet constructed.
    TempFolder root;
    std::string gauges = root.path + "/Sim/Gauges", aircraft = root.path + "/Sim/Aircraft/Plane";
    std::string panel = aircraft + "/panel", cfg = panel + "/panel.cfg";
    explicit SimFolders(const std::string& name) : root(name) {
        // create_directories makes the missing parents too, so the aircraft's folder exists once
        // panel does. The panel.cfg is only a path until a test writes it.
        std::filesystem::create_directories(gauges);
        std::filesystem::create_directories(panel);
    }
};

// The gauge drawn alone at its own size from zeros, over an opaque colour.
bench::Image alone(const bench::Module& module, const char* name, uint32_t colour) {
    // Pictures keeps a pointer to the module, so the module must stay loaded until the drawing is
    // done.
    bench::Pictures pictures{.module = &module, .bitmaps = {}};
    bench::GaugeRun run = bench::start_gauge(bench::find_gauge(module, name), pictures);
    bench::settle(run);
    const bench::Image image = bench::draw(run, pictures);
    bench::Image behind(image.width, image.height, bench::opaque(colour));
    // Each pixel is blended in place over the backdrop. Both images have the same width and
    // height, so one index serves for both. The result can be compared with a window, which has
    // its background already under the gauges.
    for (size_t i = 0; i < image.pixels.size(); ++i) bench::blend(behind.pixels[i], image.pixels[i]);
    return behind;
}

// How many pixels of `image`, placed at (x, y), the picture shows otherwise.
int differing(const bench::Bitmap& picture, const bench::Image& image, int x0, int y0) {
    // A result of 0 means that every pixel agrees. The image has to fit inside the picture at the
    // place given, as the callers here see to.
    int differ = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) differ += picture.at(x0 + x, y0 + y) != image.rgb(x, y);
    return differ;
}

TEST_F(PanelCommands, EveryModuleThePanelNamesIsDrawnLiveAndChecked) {
    const SimFolders sim("two-modules");
    std::filesystem::copy_file(beside_module("fixture_gauge.dll"), sim.gauges + "/fixture_gauge.dll");
    const std::string head = "[Window00]\nsize_mm=400,200\nBackground_color=10,20,30\ngauge00=Brenik!Airspeed, 0, 0\n";
    write_file(sim.cfg, head + "gauge01=fixture_gauge!switch, 200, 0\n");
    const std::string picture = sim.panel + "/window.bmp";
    std::string out, err;
    // The run starts from zeros with --zero because alone() draws that way too; other values could
    // move a needle and spoil the comparison. It is an assertion because the picture is read back
    // next.
    ASSERT_EQ(run_gaugebench({"panel", module_path(), "--cfg", sim.cfg, "--zero", "-o", picture}, &out, &err), 0) << out << err;
    EXPECT_TRUE(contains(out, "(400x200): [Window00], 1 gauge of Brenik, 1 of fixture_gauge drawn\n")) << out;
    // Each gauge as it draws alone, pixel for pixel: no box of either.
    {
        const bench::Bitmap window = bench::read_bmp_file(picture);
        bench::Module fixture = bench::load_module(sim.gauges + "/fixture_gauge.dll");
        EXPECT_EQ(differing(window, alone(module_under_test(), "Airspeed", 0x0a141e), 0, 0), 0);
        EXPECT_EQ(differing(window, alone(fixture, "switch", 0x0a141e), 200, 0), 0);
        // The fixture was loaded by hand, apart from what the command loaded, so it is released by
        // hand, after the last drawing that needs it.
        bench::unload_module(fixture);
    }
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", sim.cfg}, &out, &err), 0) << out << err;
    EXPECT_TRUE(std::regex_search(out, std::regex("panel.cfg: 0 errors, 0 warnings; needle check at the panel's sizes: "
                                                  "[0-9]+ calibration rows, 0 missed\n$")))
        << out;
    // The other module's lines are linted like the module's own.
    write_file(sim.cfg, head + "gauge01=fixture_gauge!Switch, 150, 0, 100, 100\n");
    EXPECT_EQ(run_gaugebench({"check", module_path(), "--cfg", sim.cfg}, &out, &err), 1) << out << err;
    // A gauge's name is matched with its case, so Switch is not switch, whereas a module's name is
    // found in any case.
    EXPECT_TRUE(contains(out, "panel.cfg:5: error: gauge01: fixture_gauge has no gauge \"Switch\"; did you mean switch?\n")) << out;
    // A gauge that is not found still takes up the box its line gives it. The box starts at X 150
    // and the overlap is 6 wide, so Airspeed ends at 156; the 100 is the full height of the box.
    EXPECT_TRUE(contains(out, "panel.cfg:5: warning: gauge01 (Switch) overlaps gauge00 (Airspeed) of line 4 by 6 x 100\n")) << out;
}

TEST_F(PanelCommands, TheModulesAreLookedForWhereTheSimulatorLooks) {
    const SimFolders sim("module-search");
    const std::string extra = sim.root.path + "/Extra";
    std::filesystem::create_directories(extra);
    // The slash is kept, so this folder goes into the expected messages as it is, while the others
    // get a slash added. Without any slash npos + 1 wraps to 0 and the folder is empty.
    const std::string given_folder = module_path().substr(0, module_path().find_last_of("/\\") + 1);
    // Radios.dll has a gauge named switch (a copy of the fixture); Radios.gau
    // has none (a copy of this module): which one a line finds tells where
    // it was looked for first.
    enum What { none, with_switch, without };
    // The rows fix the order of the search: the --gauges folder, the panel's, the aircraft's, the
    // simulator's Gauges, then the given module's own. For the row with a path, three steps up
    // from Sim/Aircraft/Plane/panel is Sim, and Gauges lies below it. An unknown module is a
    // warning, but one whose name is close to a module that can be found is an error.
    const struct {
        const char* where;
        What gauges, aircraft, panel, extra;
        bool give_extra;  // --gauges Extra
        const char* line;
        int code;
        std::string said;
    } cases[] = {
        {"the simulator's Gauges folder, found above the panel.cfg", with_switch, none, none, none, false, "Radios!switch", 0, "0 errors"},
        {"the panel folder before it", with_switch, none, without, none, false, "Radios!switch", 1, "Radios has no gauge \"switch\""},
        {"the aircraft's folder before it", with_switch, without, none, none, false, "Radios!switch", 1, "Radios has no gauge"},
        {"--gauges first of all", none, none, without, with_switch, true, "Radios!switch", 0, "0 errors"},
        {"a path before the name, from each folder", with_switch, none, none, none, false, "..\\..\\..\\Gauges\\radios!switch", 0,
         "0 errors"},
        {"beside the module given", none, none, none, none, false, "fixture_gauge!switch", 0, "0 errors"},
        {"found nowhere: where it was looked for, in order", none, none, none, none, true, "Radios!switch", 0,
         "panel.cfg:3: warning: gauge00: found no module Radios: looked for Radios.gau or .dll in " + extra + "/, " + sim.panel +
             "/, " + sim.aircraft + "/, " + sim.gauges + "/ and " + given_folder + "; its gauges are drawn as boxes"},
        {"misspelt", none, none, none, none, false, "Brenk!Airspeed", 1,
         "panel.cfg:3: error: gauge00: found no module Brenk: looked for Brenk.gau or .dll in " + sim.panel + "/, " +
             sim.aircraft + "/, " + sim.gauges + "/ and " + given_folder + "; did you mean Brenik?"},
        {"misspelt, the module beside the panel.cfg suggested", none, none, with_switch, none, false, "Radio!switch", 1,
         "; did you mean Radios?"},
        {"the module given, in any case", none, none, none, none, false, "BRENIK!Airspeed", 0, "0 errors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::pair<const std::string*, What> places[] = {
            {&sim.gauges, c.gauges}, {&sim.aircraft, c.aircraft}, {&sim.panel, c.panel}, {&extra, c.extra}};
        for (const auto& [folder, what] : places) {
            // Both copies are taken away first, since the folders are shared by the rows and a
            // file left by the row before would be found. Removing a file that is not there is no
            // error.
            std::filesystem::remove(*folder + "/Radios.dll");
            std::filesystem::remove(*folder + "/Radios.gau");
            if (what == with_switch) std::filesystem::copy_file(beside_module("fixture_gauge.dll"), *folder + "/Radios.dll");
            if (what == without) std::filesystem::copy_file(module_path(), *folder + "/Radios.gau");
        }
        write_file(sim.cfg, "[Window00]\nsize_mm=400,200\ngauge00=" + std::string(c.line) + ", 0, 0\n");
        std::vector<std::string> args = {"check", module_path(), "--cfg", sim.cfg};
        if (c.give_extra) args.insert(args.end(), {"--gauges", extra});
        std::string out, err;
        EXPECT_EQ(run_gaugebench(args, &out, &err), c.code) << out << err;
        EXPECT_TRUE(contains(out, c.said)) << out << err;
    }
}

TEST_F(PanelCommands, AGaugeWhoseRoutinesFailIsDrawnStoppedAndTheOthersLive) {
    const SimFolders sim("stopped");
    std::filesystem::copy_file(beside_module("fixture_gauge.dll"), sim.gauges + "/fixture_gauge.dll");
    // faulty reads through a null pointer; rogue calls a service entry the
    // bench does not have.
    write_file(sim.cfg, "[Window00]\nsize_mm=600,200\nBackground_color=10,20,30\ngauge00=Brenik!Airspeed, 0, 0\n"
                        "gauge01=fixture_gauge!faulty, 200, 0\ngauge02=fixture_gauge!rogue, 400, 0\n");
    const std::string picture = sim.panel + "/window.bmp";
    std::string out, err;
    // A stopped gauge makes the command return 1, yet the picture is still written: the lines
    // below read it back.
    EXPECT_EQ(run_gaugebench({"panel", module_path(), "--cfg", sim.cfg, "--zero", "-o", picture}, &out, &err), 1) << out << err;
    EXPECT_TRUE(contains(err, "panel.cfg:5: error: gauge01 (faulty) is drawn stopped, as it stood: ")) << err;
    EXPECT_TRUE(contains(err, "panel.cfg:6: error: gauge02 (rogue) is drawn stopped, as it stood: ")) << err;
    EXPECT_TRUE(contains(out, "[Window00], 1 gauge of Brenik, 2 of fixture_gauge drawn\n")) << out;
    const bench::Bitmap window = bench::read_bmp_file(picture);
    EXPECT_EQ(differing(window, alone(module_under_test(), "Airspeed", 0x0a141e), 0, 0), 0) << "drawn live beside them";
    // Two opposite points of each stopped gauge are sampled, for the first one (200, 0) and (355,
    // 155), to show that the mark reaches across it.
    for (const int x : {200, 400}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(window.at(x, 0), bench::stopped_colour);
        EXPECT_EQ(window.at(x + 155, 155), bench::stopped_colour);
    }
    bench::service_log().clear();  // rogue's call, which stopped it
}

TEST_F(PanelCommands, TheNeedleCheckSaysWhichMarksAreLostAndTheSizeThatKeepsThem) {
    const SimFolders sim("needles");
    auto check = [&](const std::string& lines, std::string& out) {
        write_file(sim.cfg, "[Window00]\nsize_mm=400,300\n" + lines);
        std::string err;
        return run_gaugebench({"check", module_path(), "--cfg", sim.cfg}, &out, &err);
    };
    std::string out;
    // A miss is a warning, which the summary counts and which fails nothing.
    EXPECT_EQ(check("gauge00=Brenik!brake, 0, 0, 100, 100\n", out), 0) << out;
    // The \1 asks for the same number again, so the size advised must be a square, like the 100 x
    // 100 that was drawn.
    const std::regex advice("panel.cfg:3: warning: brake at 100 x 100 loses its 0 mark \\(needle 0x2500, row 1\\); "
                            "draw it at least ([0-9]+) x \\1\n");
    std::smatch found;
    // An assertion, because found[1] is read below and would be empty without a match.
    ASSERT_TRUE(std::regex_search(out, found, advice)) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("panel.cfg: 0 errors, 1 warning; needle check at the panel's sizes: "
                                                  "[0-9]+ calibration rows, 1 missed\n")))
        << out;
    // The size advised passes, and so does every size above it up to the
    // gauge's own; the one below misses.
    const int least = std::stoi(found[1]);
    std::string lines;
    for (int width = least - 1; width <= 154; ++width)
        lines += "gauge" + std::to_string(width) + "=Brenik!brake, 0, 0, " + std::to_string(width) + ", " + std::to_string(width) + "\n";
    // The gauges all lie on top of each other at 0, 0. Warnings about that do not change the exit
    // code, and the count below looks for the needle warnings alone.
    EXPECT_EQ(check(lines, out), 0) << out;
    EXPECT_TRUE(contains(out, "panel.cfg:3: warning: brake at " + std::to_string(least - 1) + " x ")) << out;
    size_t misses = 0;
    for (size_t at = out.find("warning: brake at "); at != std::string::npos; at = out.find("warning: brake at ", at + 1)) ++misses;
    EXPECT_EQ(misses, 1u) << out;
    // An error fails the check, the misses counted with the warnings.
    EXPECT_EQ(check("gauge00=Brenik!brake, 0, 0, 100, 100\ngauge01=Brenik!Airspeeed, 200, 0\n", out), 1) << out;
    EXPECT_TRUE(contains(out, "panel.cfg: 1 error, 1 warning; ")) << out;
}

}  // namespace
