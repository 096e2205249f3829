// gaugebench diff on the built module and copies of it with one thing
// changed in the file: a constant a value function converts with, a key event
// a mouse handler sends, a palette entry of one bitmap, one record field. Each
// is named, and nothing else is; the module against itself or an identical
// copy differs in nothing, and against the fixture module in every gauge.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/core/dib.h"
#include "bench/core/pe.h"
#include "gauges/airspeed.h"
#include "resources/resource_ids.h"
#include "tests/kit.h"
#include "tests/test_module.h"

namespace {

using Diff = ModuleTest;

// The copies this program made go when it ends.
struct RemoveCopies : testing::Environment {
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(own_folder("diff")), ignored);
    }
};
testing::Environment* const remove_copies = testing::AddGlobalTestEnvironment(new RemoveCopies);

// Where in the module file the byte at an address of the loaded module lies.
size_t file_at(uint64_t address) {
    const bench::ImageView& image = module_under_test().image;
    const std::optional<uint32_t> at = bench::file_offset(image.headers, uint32_t(address - image.base));
    EXPECT_TRUE(at) << "address " << address;
    return at.value_or(0);
}

// A copy of the module file with `change` made to its bytes, beside the module.
std::string changed_copy(const std::string& name, const std::function<void(std::string&)>& change) {
    std::string bytes = read_file(module_path());
    change(bytes);
    const std::string path = own_folder("diff") + name + ".gau";
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    return path;
}

// The one place in the file that holds `value`'s bytes, or a failure.
template <typename Value>
size_t only_place_of(const std::string& bytes, Value value) {
    const std::string pattern(reinterpret_cast<const char*>(&value), sizeof value);
    const size_t at = bytes.find(pattern);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(pattern, at + 1), std::string::npos) << "the value lies in more than one place";
    return at;
}

template <typename Value>
void put(std::string& bytes, size_t at, Value value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int code = 0;
    std::string out, err;
    std::vector<std::string> lines;  // of out
};

Outcome diff(const std::vector<std::string>& args) {
    Outcome run;
    std::vector<std::string> line = {"diff"};
    line.insert(line.end(), args.begin(), args.end());
    run.code = run_gaugebench(line, &run.out, &run.err);
    run.lines = lines_of(run.out);
    return run;
}

TEST_F(Diff, ABuildAgainstItselfOrAnIdenticalCopyDiffersInNothing) {
    const std::string copy = changed_copy("same", [](std::string&) {});
    for (const std::string& other : {module_path(), copy}) {
        SCOPED_TRACE(other);
        const Outcome run = diff({module_path(), other});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "no differences\n");
        EXPECT_EQ(run.err, "");
    }
}

// The airspeed's knots-to-mph constant, 1.150779, made 1.2: its value function
// gives more at every reading but 0 and those held at the top of the dial,
// and its needle is drawn elsewhere in flight; nothing else differs.
TEST_F(Diff, AChangedConstantNamesTheValueFunctionAndTheReadingsItGivesOtherValuesAt) {
    const std::string copy = changed_copy("constant", [](std::string& bytes) {
        put(bytes, only_place_of(bytes, airspeed::mph_per_knot), 1.2);
    });
    const Outcome run = diff({module_path(), copy});
    EXPECT_EQ(run.code, 1) << run.err;
    const std::string function = "Airspeed: needle 0x1100 value function: ";
    for (const std::string& line : {function + "61=130 gives 149.60 (old) 156.00 (new)",
                                    function + "61=65 gives 74.80 (old) 78.00 (new)",
                                    function + "61=150 mph gives 150.00 (old) 156.42 (new)",
                                    function + "and 6 more inputs differ", std::string("15 differences")})
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), line), run.lines.end()) << line << "\n" << run.out;
    for (const std::string& line : run.lines) {
        const bool named = line.starts_with(function) || line.starts_with("Airspeed: picture in flight: ") ||
                           line == "15 differences";
        EXPECT_TRUE(named) << line;
        EXPECT_FALSE(contains(line, "61=0 ")) << "0 knots reads 0 mph in both: " << line;
    }
    EXPECT_TRUE(contains(run.out, "Airspeed: picture in flight: ")) << run.out;
}

// The NOSE RIGHT area's handler made to send NOSE LEFT's event.
TEST_F(Diff, AHandlerSendingAnotherEventIsNamedByTheClick) {
    const std::string copy = changed_copy("event", [](std::string& bytes) {
        put(bytes, only_place_of(bytes, uint32_t(65960)), uint32_t(65959));
    });
    const Outcome run = diff({module_path(), copy});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out,
              "fuel_selector: a click at (152, 42) sends 65960 (fuel selector to NOSE RIGHT) value 0 (old) sends 65959 "
              "(fuel selector to NOSE LEFT) value 0 (new)\n"
              "1 difference\n");
}

TEST_F(Diff, AChangedHelpIdIsNamedByGaugeRowAndField) {
    const GaugeHeader* gauge = gauge_named("Airspeed");
    ASSERT_NE(gauge, nullptr);
    const size_t at = file_at(reinterpret_cast<uintptr_t>(&gauge->mouse_rects[0].help_id));
    const std::string copy = changed_copy("help", [&](std::string& bytes) { put(bytes, at, uint32_t(0xAB03)); });
    const Outcome run = diff({module_path(), copy});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, "Airspeed: mouse row 1: help id 0xAB02 (old) 0xAB03 (new)\n1 difference\n");
}

// One palette entry of a bitmap changed: the bitmap is named, and the
// pictures of the gauge at the moments it shows; --pictures writes each.
TEST_F(Diff, AChangedPaletteEntryNamesTheBitmapAndThePicturesShowingIt) {
    struct Case {
        uint32_t bitmap;
        std::vector<std::string> pictures;  // "GAUGE: picture MOMENT: "
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {BMP_AIRSPEED_FACE,
         {"Airspeed: picture at zero: ", "Airspeed: picture in flight: "},
         {"Airspeed-zero.png", "Airspeed-flight.png"}},
        // The lever at NOSE RIGHT, shown only after a click there.
        {BMP_SELECTOR_LEVER + 1,
         {"fuel_selector: picture after a click on NOSE RIGHT at (152, 42): "},
         {"fuel_selector-click-nose-right.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bitmap));
        const std::optional<bench::Resource> found =
            bench::find_resource(module_under_test().image, bench::resource_bitmap, c.bitmap, bench::resource_language);
        ASSERT_TRUE(found);
        const bench::DibHeader header = bench::dib_header(found->bytes);
        // The entry the pixel in the middle shows, rows stored bottom first.
        const size_t colours = header.colours_used ? header.colours_used : 256;
        const size_t stride = (size_t(header.width) + 3) / 4 * 4;
        const unsigned index = found->bytes[bench::dib_header_size + 4 * colours + size_t(header.height / 2) * stride +
                                            size_t(header.width / 2)];
        const size_t entry = file_at(found->address + bench::dib_header_size + 4 * index);
        const std::string copy = changed_copy("palette-" + std::to_string(c.bitmap),
                                              [&](std::string& bytes) { bytes[entry] = char(bytes[entry] ^ 0x40); });
        const std::string folder = own_folder("diff") + "pictures-" + std::to_string(c.bitmap);
        const Outcome run = diff({module_path(), copy, "--pictures", folder});
        EXPECT_EQ(run.code, 1) << run.err;
        ASSERT_EQ(run.lines.size(), c.pictures.size() + 2) << run.out;
        EXPECT_TRUE(run.lines[0].starts_with("bitmap " + hex(c.bitmap) + ": palette entry " + std::to_string(index) + ": "))
            << run.lines[0];
        EXPECT_TRUE(contains(run.lines[0], " pixels differ, in (")) << run.lines[0];
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const std::string& line = run.lines[i + 1];
            const std::string file = folder + "/" + c.files[i];
            EXPECT_TRUE(line.starts_with(c.pictures[i])) << line;
            EXPECT_TRUE(contains(line, " pixels differ, in (")) << line;
            EXPECT_TRUE(line.ends_with(" (" + file + ")")) << line;
            // Old, new and the difference side by side, with 4-pixel gaps.
            const std::string png = read_file(file);
            ASSERT_GE(png.size(), 24u) << file;
            EXPECT_EQ(png.substr(1, 3), "PNG");
            const uint32_t width = uint32_t(uint8_t(png[16])) << 24 | uint32_t(uint8_t(png[17])) << 16 |
                                   uint32_t(uint8_t(png[18])) << 8 | uint8_t(png[19]);
            EXPECT_EQ(width, 3u * uint32_t(header.width) + 8u) << file;
        }
        EXPECT_EQ(run.lines.back(), std::to_string(c.pictures.size() + 1) + " differences");
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder), ignored);
    }
}

TEST_F(Diff, AnotherModuleHasEveryGaugeAddedOrRemoved) {
    const Outcome run = diff({beside_module("fixture_gauge.dll"), module_path()});
    EXPECT_EQ(run.code, 1) << run.err;
    const std::vector<std::string> gauges(run.lines.begin(), run.lines.begin() + std::min<size_t>(run.lines.size(), 12));
    EXPECT_EQ(gauges, (std::vector<std::string>{"gauge switch removed", "gauge rogue removed", "gauge faulty removed",
                                                "gauge Airspeed added", "gauge fuel0 added", "gauge fuel1 added",
                                                "gauge fuel2 added", "gauge oiltemp added", "gauge Radtemp added",
                                                "gauge brake added", "gauge fuel_selector added",
                                                "gauge vaskfuel added"}));
    EXPECT_TRUE(contains(run.out, "\nbitmap 0x1200 added\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "value function")) << "no gauge is in both: " << run.out;
}

TEST_F(Diff, WrongArgumentsAndModulesThatDoNotLoadAreNamed) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::string missing = own_folder("diff") + "missing.gau";
    const Case cases[] = {
        {{module_path()}, 2, "NEW is required"},
        {{module_path(), module_path(), "--pictures"}, 2, "--pictures"},
        {{module_path(), missing}, 1, missing + ": "},
        {{missing, module_path()}, 1, missing + ": "},
        {{module_path(), beside_module("fixture_no_linkage.dll")}, 1, "does not export Linkage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome run = diff(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "");
    }
    std::string help;
    EXPECT_EQ(run_gaugebench({"--help"}, &help), 0);
    EXPECT_TRUE(contains(help, "\n  diff ")) << help;
    EXPECT_EQ(run_gaugebench({"help", "diff"}, &help), 0);
    EXPECT_TRUE(contains(help, "--pictures DIR")) << help;
}

}  // namespace
