// The record check over module files mapped natively: the built module and
// the working fixture pass; every fixture built with a record wrong, and every
// copy with bytes changed, is refused with one line naming the gauge, the
// record and the field.
#include <gtest/gtest.h>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/hex.h"
#include "bench/core/records32.h"
#include "bench/core/records_check.h"
#include "tests/core/errors_and_folders.h"
#include "tests/core/records_cases.h"

namespace {

using namespace bench;
using namespace records_cases;

const std::string build = BRENIK_WIN32_BUILD "/";

// What loading would refuse the file with, short of loading it: its headers
// (as load_module reads them first), then its records.
std::string refusal(const std::string& path) {
    const std::string bytes = read_file(path, "module");
    if (const std::string fault = dll_fault(bytes_of(bytes)); !fault.empty()) return path + ": " + fault;
    try {
        check_module(map_image(bytes_of(bytes), path).view(), path);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(RecordsCheck, TheBuiltModuleAndTheWorkingFixturePass) {
    for (const char* name : {"Brenik.gau", "fixture_gauge.dll"}) {
        SCOPED_TRACE(name);
        const ModuleFile file = open_module(build + name);
        const ModuleRecords records = check_module(file.view(), file.path);
        EXPECT_EQ(records.linkage, file.linkage);
        EXPECT_EQ(records.import_table, find_export(file.view(), "ImportTable", file.path));
    }
    const ModuleFile real = open_module(build + "Brenik.gau");
    for (const char* gauge : {"Airspeed", "fuel0", "fuel1", "fuel2", "oiltemp", "Radtemp", "brake", "fuel_selector", "vaskfuel"})
        EXPECT_NE(real.gauge(gauge), 0u) << gauge;
}

void expect_refused(const Refused& c) {
    SCOPED_TRACE(c.name);
    const std::string text = refusal(c.path);
    EXPECT_EQ(text.rfind(c.path + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

// The cases the Windows tests run through every command too (tests/malformed_test.cpp).
TEST(RecordsCheck, EveryMalformedModuleIsRefusedWithOneLineNamingTheField) {
    const TempFolder folder("records-check");
    for (const Refused& c : refused_modules(build, folder.path + "/")) expect_refused(c);
}

// One copy of the real module per refusal rule the cases above leave out.
TEST(RecordsCheck, EveryRuleRefusesItsOwnFault) {
    const TempFolder folder("records-rules");
    const ModuleFile real = open_module(build + "Brenik.gau");
    auto needle = [&](size_t offset) { return element_field("fuel0", 1, offset); };
    auto calibration = [&](size_t offset) {
        return [=](const ModuleFile& file) {
            return file.offset(file.read<NeedleElement32>(file.elements("fuel0")[1]).calibration + offset);
        };
    };
    auto linkage = [](size_t offset) { return [=](const ModuleFile& file) { return file.offset(file.linkage + offset); }; };
    auto mouse_row = [](size_t row, size_t offset) {
        return [=](const ModuleFile& file) {
            return file.offset(file.read<GaugeHeader32>(file.gauge("fuel_selector")).mouse_rects + row * sizeof(MouseRect32) + offset);
        };
    };
    const size_t pivot_offset = offsetof(ElementHeader32, pivot_offset);
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::string message;
    };
    const Case cases[] = {
        {"image_as_needle", {{element_field("Airspeed", 0, offsetof(ElementHeader32, kind)), element_needle}},
         "Airspeed: element 1 (needle 0x1000): comes before any image; a gauge's first element is its background"},
        {"pivot_offset", {{needle(pivot_offset), 0xffffffff, 4, true}}, "fuel0: element 2 (needle 0x1300): pivot offset (-1, "},
        {"no_rows", {{needle(offsetof(NeedleElement32, calibration_rows)), 0, 4, true}},
         "fuel0: element 2 (needle 0x1300): calibration rows 0; a needle needs at least one row"},
        {"nan_row", {{calibration(offsetof(NonlinearityPoint, value) + 4), 0x7ff80000, 4, true}},
         "fuel0: element 2 (needle 0x1300): calibration row 1: value nan is not a finite number"},
        {"pivot_row",
         {{calibration(0), 0, 4, true}, {calibration(4), 0, 4, true}, {needle(offsetof(ElementHeader32, position)), 0, 4, true},
          {needle(offsetof(ElementHeader32, position) + 4), 0, 4, true}},
         "fuel0: element 2 (needle 0x1300): calibration row 1: point (0, 0) is the pivot itself, which gives no direction"},
        {"code_table", {{needle(offsetof(NeedleElement32, calibration)), real.image.headers.image_base + 0x1000, 4, true}},
         "points to " + hex(real.image.headers.image_base + 0x1000, 8) + " in section .text, which holds code, not data"},
        {"wide_box", {{mouse_row(1, offsetof(MouseRect32, box) + offsetof(MouseBox, width)), 0xffffffff, 4, true}},
         "fuel_selector: mouse row 2: box ("},
        {"wild_handler", {{mouse_row(1, offsetof(MouseRect32, handler)), 0xDEADBEEF, 4, true}},
         "fuel_selector: mouse row 2: handler points to 0xDEADBEEF, outside the module's image"},
        {"same_name", {{[](const ModuleFile& file) { return file.offset(file.read<GaugeHeader32>(file.gauge("fuel2")).name) + 4; },
                        '2' ^ '1'}},
         "Linkage: gauge 4 is named \"fuel1\" like an earlier one"},
        {"wild_start", {{linkage(offsetof(ModuleLinkage32, init)), 0xDEADBEEF, 4, true}},
         "Linkage: start routine points to 0xDEADBEEF, outside the module's image"},
        {"wild_lifecycle", {{gauge_field("brake", offsetof(GaugeHeader32, update)), 0xDEADBEEF, 4, true}},
         "brake: lifecycle routine points to 0xDEADBEEF, outside the module's image"},
        {"no_data", {{header_field(36, ".data"), 0x40}}, "in section .data, which holds neither code nor data, not data"},
        {"planes", {{bitmap_field(0x1000, 12), 0x02}}, "Airspeed: element 1 (image 0x1000): bitmap 0x1000: planes 3, not 1"},
        {"tall_bitmap", {{bitmap_field(0x1000, 8), 4000, 4, true}},
         "Airspeed: element 1 (image 0x1000): bitmap 0x1000: 156x4000 at 8 bits with 256 colours needs "},
        {"no_bitmap", {{element_field("Airspeed", 0, offsetof(ElementHeader32, resource_id)), 0x0fff, 4, true}},
         "Airspeed: element 1 (image 0x0FFF): resource id 0x0FFF: the module has no bitmap resource 0x0FFF in language 1033"},
        {"few_addresses", {{export_field(20), 1, 4, true}}, "export table: Linkage has ordinal index 1 beyond its 1 addresses"},
        {"far_export", {{export_field(28), 0x7ffffff0, 4, true}}, "export table: its tables of 2 names and 2 addresses"},
        {"far_directory", {{header_field(24 + 96), 0x7ffffff0, 4, true}},
         "export table: directory at 0x7FFFFFF0 lies outside the image"},
    };
    for (const Case& c : cases)
        expect_refused({c.name, changed_copy(real, folder.path + "/" + c.name + ".gau", c.changes), c.message});
}

}  // namespace
