// Two builds compared by their records and bitmaps, read out of the files: the
// built module against itself, against copies with one field or one bitmap
// byte changed, and against the fixture module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "bench/core/dib.h"
#include "bench/core/hex.h"
#include "bench/core/record_diff.h"
#include "bench/core/records32.h"
#include "bench/core/records_check.h"
#include "tests/core/errors_and_folders.h"
#include "tests/core/records_cases.h"

namespace {

using namespace bench;
using records_cases::Change;
using records_cases::ModuleFile;

// The macro must expand to a string literal, since it is joined to the slash at compile time. The
// slash lets file names be appended directly.
const std::string build = BRENIK_WIN32_BUILD "/";

// The module is opened at the first call and kept for the rest of the run, so the tests share one
// copy. It is const: a test that needs other bytes writes a changed copy to a file and leaves this
// one alone.
const ModuleFile& brenik() {
    static const ModuleFile file = records_cases::open_module(build + "Brenik.gau");
    return file;
}

// The check has to run first, because its result supplies the linkage that read_gauges starts
// from.
std::vector<GaugeFields> gauges_of(const ModuleFile& file) {
    return read_gauges(file.view(), check_module(file.view(), file.path).linkage);
}

// Every line gauge_differences gives for the gauges both have, in order.
std::vector<std::string> field_lines(const ModuleFile& old_file, const ModuleFile& new_file) {
    const std::vector<GaugeFields> old_gauges = gauges_of(old_file), new_gauges = gauges_of(new_file);
    std::vector<std::string> lines;
    // Gauges are paired by name, not by position, and the lines follow the old file's order. A
    // gauge that one file lacks gives no line here; gauges_added_or_removed reports those.
    for (const GaugeFields& o : old_gauges)
        for (const GaugeFields& n : new_gauges)
            if (o.name == n.name)
                for (const std::string& line : gauge_differences(o, n)) lines.push_back(line);
    return lines;
}

// Each call starts again from the built module, so changes do not add up between cases. The name
// becomes the file's name, so two cases in one folder need different names. The copy is opened
// afresh, so its records are read from the changed bytes.
ModuleFile changed(const TempFolder& folder, const std::string& name, const std::vector<Change>& changes) {
    return records_cases::open_module(changed_copy(brenik(), folder.path + "/" + name + ".gau", changes));
}

// The offset of a field of a gauge's first mouse row `row` rows down.
std::function<size_t(const ModuleFile&)> mouse_field(const char* gauge, size_t row, size_t offset) {
    // The capture copies the gauge pointer, not its text, so the name must outlive the function,
    // as a string literal does. Nothing is looked up until the function is called with a module.
    return [=](const ModuleFile& file) {
        const auto header = file.read<GaugeHeader32>(file.gauge(gauge));
        return file.offset(header.mouse_rects + row * sizeof(MouseRect32) + offset);
    };
}

// The offset of a field of the row a list of an element points to: its
// calibration table or its failure list.
std::function<size_t(const ModuleFile&)> row_field(const char* gauge, size_t element, size_t pointer, size_t row_size,
                                                   size_t row, size_t offset) {
    return [=](const ModuleFile& file) {
        // The element holds the address of its list, so that address is read first and the row
        // counted from it. Rows count from 0 here and from 1 in the messages: row 2 of the
        // calibration is reported as row 3.
        const auto list = file.read<Address32>(file.elements(gauge).at(element) + pointer);
        return file.offset(list + row * row_size + offset);
    };
}

// The expected values are written out because comparing a build with itself cannot show a misread
// field: the same mistake on both sides would cancel out.
TEST(RecordDiff, ReadsEveryGaugeAndFindsNothingBetweenABuildAndItself) {
    const std::vector<GaugeFields> gauges = gauges_of(brenik());
    std::vector<std::string> names;
    for (const GaugeFields& gauge : gauges) names.push_back(gauge.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Airspeed", "fuel0", "fuel1", "fuel2", "oiltemp", "Radtemp", "brake",
                                               "fuel_selector", "vaskfuel"}));
    // What list prints of two of them, read here from the file.
    const GaugeFields& airspeed = gauges[0];
    ASSERT_EQ(airspeed.elements.size(), 2u);
    EXPECT_EQ(element_labels(airspeed), (std::vector<std::string>{"image 0x1000", "needle 0x1100"}));
    const ElementFields& needle = airspeed.elements[1];
    EXPECT_EQ(needle.parent, 1);
    EXPECT_EQ(needle.token, 61u);
    EXPECT_EQ(needle.max_travel, 6);
    EXPECT_TRUE(needle.value_function);
    EXPECT_EQ(needle.position.x, 79);
    EXPECT_EQ(needle.pivot_offset.y, 7);
    ASSERT_EQ(needle.calibration.size(), 12u);
    EXPECT_EQ(needle.calibration[2].value, 100.0);
    EXPECT_EQ(needle.calibration[2].point.x, 18);
    ASSERT_EQ(airspeed.mouse.size(), 2u);
    EXPECT_EQ(airspeed.mouse[0].help_id, 0xAB02u);
    // Two needles of one picture are told apart by their place.
    EXPECT_EQ(element_labels(gauges[2]), (std::vector<std::string>{"image 0x1400", "needle 0x1500 (element 2)",
                                                                     "needle 0x1500 (element 3)"}));
    const GaugeFields& selector = gauges[7];
    ASSERT_EQ(selector.mouse.size(), 8u);
    EXPECT_EQ(selector.mouse[1].box.x, 130);
    EXPECT_EQ(selector.mouse[1].box.width, 45);
    EXPECT_TRUE(selector.mouse[1].handler);
    EXPECT_EQ(selector.elements.at(1).frame_count, 6u);

    // Every bitmap the resource script lists, each found.
    const std::string script = read_file(BRENIK_SOURCE_DIR "/resources/bitmaps/pictures.rc", "resource script");
    std::vector<uint32_t> listed;
    // The id starts the line that holds the match. On the script's first line rfind finds nothing,
    // and npos + 1 wraps to 0, the right start. The substring may run on past the id, as stoul
    // stops at the first character that is no hex digit.
    for (size_t at = script.find(" BITMAP "); at != std::string::npos; at = script.find(" BITMAP ", at + 1))
        listed.push_back(uint32_t(std::stoul(script.substr(script.rfind('\n', at) + 1, at), nullptr, 16)));
    // The script may list bitmaps in any order, while the comparison below is with ascending ids.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(resource_ids(brenik().view(), resource_bitmap), listed);

    EXPECT_TRUE(gauges_added_or_removed(gauges, gauges).empty());
    EXPECT_TRUE(field_lines(brenik(), brenik()).empty());
    EXPECT_TRUE(bitmap_resource_differences(brenik().view(), brenik().view()).empty());
}

TEST(RecordDiff, NamesEachChangedFieldByGaugeElementAndRow) {
    const TempFolder folder("record-diff");
    // Each case writes one 32-bit field of a copy.
    auto expect = [&](const char* name, std::function<size_t(const ModuleFile&)> at, uint32_t value, const std::vector<std::string>& lines) {
        SCOPED_TRACE(name);
        // With set, the four bytes are replaced by the value instead of being XORed with it, so a
        // case can state the new number as it appears in the expected line.
        const ModuleFile copy = changed(folder, name, {Change{.at = std::move(at), .value = value, .width = 4, .set = true}});
        EXPECT_EQ(field_lines(brenik(), copy), lines);
        EXPECT_TRUE(bitmap_resource_differences(brenik().view(), copy.view()).empty());
    };
    using records_cases::element_field;
    expect("max-travel", element_field("Airspeed", 1, offsetof(NeedleElement32, max_travel)), 7,
           {"Airspeed: needle 0x1100: max travel 6 (old) 7 (new)"});
    expect("pivot-offset", element_field("fuel1", 1, offsetof(ElementHeader32, pivot_offset)), 5,
           {"fuel1: needle 0x1500 (element 2): pivot offset (4, 4) (old) (5, 4) (new)"});
    // The position is x then y, four bytes each, so +4 changes y alone: (0, 0) becomes (0, 1).
    expect("position", element_field("vaskfuel", 2, offsetof(ElementHeader32, position) + 4), 1,
           {"vaskfuel: image 0x2900: position (0, 0) (old) (0, 1) (new)"});
    // The line names the needle by its old resource id. The bitmaps themselves stay equal, since
    // the element merely refers to another one.
    expect("resource", element_field("brake", 2, offsetof(ElementHeader32, resource_id)), 0x2300,
           {"brake: needle 0x2400: resource id 0x2400 (old) 0x2300 (new)"});
    expect("token", element_field("brake", 1, offsetof(NeedleElement32, source)), 323,
           {"brake: needle 0x2500: source token 322 (brake system pressure, pressure units) (old) 323 (new)"});
    expect("calibration", row_field("Airspeed", 1, offsetof(NeedleElement32, calibration), sizeof(NonlinearityPoint), 2, 0), 19,
           {"Airspeed: needle 0x1100: calibration row 3: point (18, 102) (old) (19, 102) (new)"});
    // The face and the needle share their failure list.
    expect("failure", row_field("fuel0", 1, offsetof(ElementHeader32, failures), sizeof(FailureRecord), 0, 0), 21,
           {"fuel0: image 0x1200: failure row 1: key 20 action 2 (old) key 21 action 2 (new)",
            "fuel0: needle 0x1300: failure row 1: key 20 action 2 (old) key 21 action 2 (new)"});
    expect("frames", element_field("fuel_selector", 1, offsetof(IconElement32, frame_count)), 5,
           {"fuel_selector: icon 0x2700: frame count 6 (old) 5 (new)"});
    expect("help-id", mouse_field("Airspeed", 0, offsetof(MouseRect32, help_id)), 0xAB03,
           {"Airspeed: mouse row 1: help id 0xAB02 (old) 0xAB03 (new)"});
    // The box holds x, y, width and height in four bytes each, so +8 is the width: 45 becomes 46.
    expect("box", mouse_field("fuel_selector", 1, offsetof(MouseRect32, box) + 8), 46,
           {"fuel_selector: mouse row 2: box (130, 27) 45x30 (old) (130, 27) 46x30 (new)"});
    expect("cursor", mouse_field("fuel_selector", 6, offsetof(MouseRect32, cursor)), 2,
           {"fuel_selector: mouse row 7: cursor 5 (old) 2 (new)"});
}

TEST(RecordDiff, NamesTheBitmapWhosePaletteOrPixelsChanged) {
    const TempFolder folder("bitmap-diff");
    const std::optional<Resource> face = find_resource(brenik().view(), resource_bitmap, 0x1000, resource_language);
    ASSERT_TRUE(face);
    const DibHeader header = dib_header(face->bytes);
    ASSERT_EQ(header.bit_count, 8);
    // In an 8-bit bitmap a count of 0 stands for the full palette of 256 colours.
    const size_t colours = header.colours_used ? header.colours_used : 256;
    const Bitmap picture = decode_dib(face->bytes);
    // The palette index of the pixel at (78, 78), rows stored bottom first.
    const size_t stride = (size_t(header.width) + 3) / 4 * 4;
    // For a 156x156 face with 256 colours the stride is 156 and the row from the bottom is 156 - 1
    // - 78 = 77, so the pixel lies 77 * 156 + 78 = 12090 bytes after the palette.
    const size_t pixel = dib_header_size + 4 * colours + size_t(header.height - 1 - 78) * stride + 78;
    const unsigned index = face->bytes[pixel];
    const uint32_t colour = picture.palette.at(index);
    // Two palette entries may hold one colour, so the search compares colours, not indexes;
    // otherwise the changed pixel might look the same and give no difference.
    unsigned other = 0;
    while (picture.palette.at(other) == colour) ++other;

    // A palette entry starts with its blue byte, which is the low byte of the colour, so the XOR
    // with 0x40 shows up as colour ^ 0x40 in the line.
    const ModuleFile palette = changed(folder, "palette", {{records_cases::bitmap_field(0x1000, dib_header_size + 4 * index), 0x40}});
    std::vector<std::string> lines = bitmap_resource_differences(brenik().view(), palette.view());
    // One changed entry recolours each pixel that uses it, yet the bitmap still gets a single
    // line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(contains(lines[0], "bitmap 0x1000: palette entry " + std::to_string(index) + ": " + hex(colour, 6) + " (old) " +
                                       hex(colour ^ 0x40, 6) + " (new); "))
        << lines[0];
    EXPECT_TRUE(contains(lines[0], " pixels differ, in (")) << lines[0];
    EXPECT_TRUE(field_lines(brenik(), palette).empty());

    // One byte is one pixel at 8 bits. The box in the expected line includes both corners, so a
    // single pixel gives the same corner twice.
    const ModuleFile dot = changed(folder, "pixel", {{records_cases::bitmap_field(0x1000, pixel), other, 1, true}});
    EXPECT_EQ(bitmap_resource_differences(brenik().view(), dot.view()),
              std::vector<std::string>{"bitmap 0x1000: 1 pixel differs, in (78, 78)-(78, 78)"});
}

TEST(RecordDiff, ListsTheGaugesAndBitmapsOnlyOneBuildHas) {
    const ModuleFile fixture = records_cases::open_module(build + "fixture_gauge.dll");
    // The lines come as removals in the old file's order, then additions in the new file's order.
    EXPECT_EQ(gauges_added_or_removed(gauges_of(brenik()), gauges_of(fixture)),
              (std::vector<std::string>{"gauge Airspeed removed", "gauge fuel0 removed", "gauge fuel1 removed",
                                        "gauge fuel2 removed", "gauge oiltemp removed", "gauge Radtemp removed",
                                        "gauge brake removed", "gauge fuel_selector removed", "gauge vaskfuel removed",
                                        "gauge switch added", "gauge rogue added", "gauge faulty added"}));
    // The fixture has the airspeed's two bitmaps and no other.
    const std::vector<uint32_t> ids = resource_ids(fixture.view(), resource_bitmap);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x1000, 0x1100}));
    // The fixture is the old side here, so the other bitmaps count as added. The total is two
    // short because the shared bitmaps 0x1000 and 0x1100 are equal and give no line.
    const std::vector<std::string> lines = bitmap_resource_differences(fixture.view(), brenik().view());
    ASSERT_EQ(lines.size(), resource_ids(brenik().view(), resource_bitmap).size() - 2);
    EXPECT_EQ(lines.front(), "bitmap 0x1200 added");
    EXPECT_EQ(lines.back(), "bitmap 0x3000 added");
}

}  // namespace
