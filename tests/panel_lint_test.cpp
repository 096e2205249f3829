// The panel lint: one panel.cfg per finding, each finding at its line, errors
// apart from warnings; and a clean panel with none.
#include "bench/designer/panel_lint.h"

#include <filesystem>

#include "bench/sim/check.h"

#include "tests/panel_files.h"
#include "tests/test_module.h"

namespace {

using PanelLint = ModuleTest;

struct Row {
    const char* finding;
    const char* gauges;  // the lines of a [Window00] 400 x 300 after its header and size (lines 1-2)
    const char* found;   // each finding as LINE:W or LINE:E, in order
    const char* said;    // in their text
};

// fuel1 given 312 wide is at twice its 156, so the 9 it draws to the left become 18: it covers
// from 20 - 18 = 2, 330 wide, and its 312 of height pass the window's 300. An overlap counts
// backgrounds alone: fuel1 at 150 meets fuel0's 156 by 6, though it draws further left. Lines
// naming Other or Radios also bring the warning for a module not found, once, at the first such
// line, hence 3:W 3:W and 4:W 4:W.
const Row rows[] = {
    {"none", "gauge00=Brenik!Airspeed, 0, 0\ngauge01=Brenik!fuel0, 160, 0, 156, 156\n", "", ""},
    {"a gauge name the module does not have", "gauge00=Brenik!airspeed, 0, 0\n", "3:E", "has no gauge \"airspeed\"; did you mean Airspeed?"},
    {"a slip of case in every letter", "gauge00=brenik!AIRSPEED, 0, 0\n", "3:E", "has no gauge \"AIRSPEED\"; did you mean Airspeed?"},
    {"a name not near any", "gauge00=Brenik!Altimeter, 0, 0\n", "3:E", "its gauges are Airspeed, fuel0"},
    {"a gauge partly outside", "gauge00=Brenik!fuel0, 300, 200\n", "3:W", "lies partly outside [Window00]: it covers (300, 200) 156 x 156"},
    // fuel1 draws 165 x 156, its 156 x 156 background 9 from its left edge.
    {"a gauge drawing beyond its background, partly outside", "gauge00=Brenik!fuel1, 300, 200\n", "3:W",
     "lies partly outside [Window00]: it covers (291, 200) 165 x 156 and the window is 400 x 300"},
    {"only what is drawn beyond the background outside", "gauge00=Brenik!fuel1, 5, 0\n", "3:W", "it covers (-4, 0) 165 x 156"},
    {"the same at twice its size", "gauge00=Brenik!fuel1, 20, 0, 312\n", "3:W", "it covers (2, 0) 330 x 312"},
    {"a gauge wholly outside", "gauge00=Brenik!fuel0, -200, 10\n", "3:W", "wholly outside"},
    {"a foreign gauge placed outside", "gauge00=Other!Clock, 500, 10\n", "3:W 3:W", "is placed at (500, 10), outside [Window00]"},
    // Modules found where the simulator looks, or not.
    {"a module found nowhere: once, at its first line", "gauge00=Radios!Clock, 0, 0, 50, 50\ngauge01=Radios!Compass, 60, 0, 50, 50\n",
     "3:W", "gauge00: found no module Radios: looked for Radios.gau or .dll in "},
    {"a module misspelt", "gauge00=Brenk!Airspeed, 0, 0\n", "3:E", "gauge00: found no module Brenk: looked for Brenk.gau or .dll in "},
    {"a module misspelt, the suggestion", "gauge00=Brenk!Airspeed, 0, 0\n", "3:E", "; did you mean Brenik?"},
    {"a module there that does not load", "gauge00=Broken!Clock, 0, 0, 50, 50\n", "3:E",
     "gauge00: cannot load module Broken: "},
    {"a module found in the aircraft's folder, in any case", "gauge00=Fixture_Gauge!switch, 0, 0\n", "", ""},
    {"a path before it is followed", "gauge00=../../Plane/Fixture_Gauge!switch, 0, 0\n", "", ""},
    {"a module's gauge it lacks", "gauge00=fixture_gauge!Switch, 0, 0\n", "3:E", "fixture_gauge has no gauge \"Switch\"; did you mean switch?"},
    {"two gauges overlapping", "gauge00=Brenik!fuel0, 0, 0\ngauge01=Brenik!fuel1, 150, 100, 100, 100\n", "4:W",
     "gauge01 (fuel1) overlaps gauge00 (fuel0) of line 3 by 6 x 56"},
    {"a gauge over several: one finding, the first named and the others counted",
     "gauge00=Brenik!fuel0, 0, 0\ngauge01=Brenik!fuel1, 10, 10\ngauge02=Brenik!fuel2, 20, 20\n", "4:W 5:W",
     "gauge02 (fuel2) overlaps gauge00 (fuel0) of line 3 by 136 x 136 and 1 more gauge"},
    {"keys the simulator never reads", "gauge0=Brenik!fuel0, 0, 0\nposition=9\n", "3:W 4:W", "gauge0 is never read"},
    {"a box over a gauge drawn live", "gauge00=Brenik!fuel0, 0, 0\ngauge01=Other!Clock, 10, 10, 50, 50\n", "4:W 4:W",
     "gauge01 (Clock) overlaps gauge00 (fuel0) of line 3 by 50 x 50"},
    {"two boxes overlapping", "gauge00=Other!Clock, 0, 0, 50, 50\ngauge01=Other!Compass, 40, 40, 50, 50\n", "3:W 4:W",
     "gauge01 (Compass) overlaps gauge00 (Clock) of line 3 by 10 x 10"},
    {"a gauge of another module drawn live over one", "gauge00=Brenik!fuel0, 0, 0\ngauge01=fixture_gauge!switch, 100, 100\n",
     "4:W", "gauge01 (switch) overlaps gauge00 (fuel0) of line 3 by 56 x 56"},
    {"a shape distorted", "gauge00=Brenik!oiltemp, 0, 0, 156, 130\n", "3:W", "drawn 20 % wider than its background's shape (156 x 156); for width 156 give height 156"},
    {"a shape just within 10 %", "gauge00=Brenik!oiltemp, 0, 0, 156, 143\n", "", ""},
    {"a fuel cock too small to click", "gauge00=Brenik!fuel_selector, 0, 0, 45\n", "3:W",
     "6 of its 6 mouse areas are under 8 x 8 screen pixels (the smallest 10.0 x 7.5); make it at least 48 x 50"},
    {"a gauge key twice", "gauge00=Brenik!fuel0, 0, 0\ngauge00=Brenik!fuel1, 200, 0\n", "4:W", "only the first, line 3"},
    {"a gap in the gauge numbers", "gauge00=Brenik!fuel0, 0, 0\ngauge02=Brenik!fuel1, 200, 0\n", "4:W", "gauge01 is missing"},
    {"a line that cannot be read", "gauge00=Brenik!fuel0, 0\n", "3:E", "needs a position X, Y"},
    {"a missing background", "file=nothing.bmp\n", "3:E", "the background is missing: looked for "},
    {"a missing file_1024 with file there", "file_1024=nothing.bmp\nfile=back.bmp\n", "3:W", "is not there"},
    {"a background that is not a picture", "file=notes.bmp\n", "3:E", "notes.bmp: is not a BMP picture"},
    {"a background outside the aircraft", "file=C:\\windows\\panel.bmp\n", "3:E", "is not a name relative to the panel.cfg's folder"},
};

// The rows share one folder and differ only in panel.cfg, which is written, read and linted anew
// for each. The other files are set up once and serve particular rows, so renaming one changes
// what those rows find.
TEST_F(PanelLint, EachFaultIsOneFindingAtItsLine) {
    // An aircraft's panel folder; the fixture module in the aircraft's folder,
    // beside a file that is not a module at all.
    const TempFolder folder("lint");
    // The panel folder sits one level below the aircraft, so ../../Plane climbs from it to the
    // temporary folder and comes back down to the same aircraft, as the row with a path needs.
    const std::string aircraft = folder.path + "/Plane", panel = aircraft + "/panel";
    std::filesystem::create_directories(panel);
    std::filesystem::copy_file(beside_module("fixture_gauge.dll"), aircraft + "/fixture_gauge.dll");
    // The name exists but holds no module, so the row for Broken gets past the search and fails at
    // loading: an error, where a module found nowhere may be only a warning.
    write_file(aircraft + "/Broken.gau", "not a module\n");
    // bmp_bytes indexes the pixels unchecked, so the list must hold width x height of them, here 4
    // x 3 = 12. The row asks for back.bmp, so it also needs the case of the name to be ignored.
    write_file(panel + "/BACK.BMP", bmp_bytes(4, 3, std::vector<uint32_t>(12, 0x808080)));
    // Present, but without a BMP header, so its row reaches the check of the contents and not the
    // one for a missing file.
    write_file(panel + "/notes.bmp", "these are my notes\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.finding);
        write_file(panel + "/panel.cfg", std::string("[Window00]\nsize_mm=400,300\n") + row.gauges);
        const bench::PanelCfg cfg = bench::read_panel_cfg(panel + "/panel.cfg");
        bench::PanelModules modules = bench::load_panel_modules(cfg, {.given = module_path(), .gauges_folder = {}, .program_folder = {}});
        const auto findings = bench::lint_panel(cfg, modules);
        std::string found, said;
        for (const bench::Finding& f : findings) {
            if (!found.empty()) found += ' ';
            found.append(std::to_string(f.line)).append(f.severity == bench::Severity::error ? ":E" : ":W");
            said += bench::format(f, cfg.path) + "\n";
        }
        // The whole string is compared, so an extra finding, a missing one or another order fails
        // the row.
        EXPECT_EQ(found, row.found) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
    }
}

TEST(NearestName, SuggestsOnlyWhatCouldBeAMisspelling) {
    // The order decides a tie: "fuel" is one letter short of both fuel0 and fuel1, and its case
    // expects the earlier. "Fuel1" expects fuel1 although fuel0 stands first, as fuel0 differs by
    // a digit besides the capital.
    const std::vector<std::string> names = {"Airspeed", "fuel0", "fuel1", "fuel_selector", "Radtemp", "oiltemp"};
    const struct {
        const char* typed;
        const char* nearest;
    } cases[] = {{"airspeed", "Airspeed"}, {"fuel", "fuel0"}, {"fuel selector", "fuel_selector"},
                 {"radtemp", "Radtemp"},   {"oil temp", "oiltemp"}, {"Altimeter", ""}, {"x", ""},
                 // A slip of case is near however many letters it takes; the exact case is nearer.
                 {"AIRSPEED", "Airspeed"}, {"FUEL_SELECTOR", "fuel_selector"}, {"Fuel1", "fuel1"}};
    for (const auto& c : cases) EXPECT_EQ(bench::nearest_name(c.typed, names), c.nearest) << c.typed;
}

}  // namespace

namespace {

// The same check is run at the gauge's own size and at three scales. Passing rows alone would not
// show that the scale was used, so where it is uneven the expected directions must also differ
// from the native ones.
TEST_F(PanelLint, TheNeedleCheckFollowsAGaugeStretchedOnThePanel) {
    bench::Pictures pictures{.module = &module_under_test(), .bitmaps = {}};
    const auto native = bench::check_gauge(gauge_named("Airspeed"), pictures);
    // Even scaling keeps each direction. An uneven one turns those off the axes: at 2 x 1 a line
    // at 45 degrees comes to about 26.6 from the horizontal, a turn of some 18.
    const struct {
        double kx, ky;
    } sizes[] = {{0.5, 0.5}, {2, 1}, {1, 1.5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.kx << " x " << size.ky);
        const auto rows = bench::check_gauge(gauge_named("Airspeed"), pictures, size.kx, size.ky);
        // The loop pairs the rows by index, so a different count has to stop the test here.
        ASSERT_EQ(rows.size(), native.size());
        double turned = 0;  // how far the stretch moved the rows' directions
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(rows[i].ok()) << bench::format(rows[i]);
            // remainder takes the shorter way round: 359 against 1 differs by 358, which becomes
            // -2 and counts as 2 degrees.
            turned = std::max(turned, std::fabs(std::remainder(rows[i].expected - native[i].expected, 360.0)));
        }
        if (size.kx != size.ky) {
            EXPECT_GT(turned, 5) << "a stretched dial's directions change with it";
        }
    }
}

}  // namespace
