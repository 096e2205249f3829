// Malformed modules, as a user still building one has them: the made-up
// fixture module built with one record or field wrong, and copies of the real
// module and of the fixture with bytes changed at offsets found from the
// loaded records. Every command refuses each of them with one line naming the
// gauge, the record and the field, exit 1, quickly; run as a program the bench
// never shows a Wine backtrace.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "bench/front/cli.h"
#include "bench/sim/validate.h"
#include "tests/kit.h"
#include "tests/test_module.h"

namespace {


// This run's own folder for the changed copies.
std::string work_dir() { return own_folder("malformed"); }

uint32_t word_at(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

// File offset of an address inside a loaded module, from the file's section table.
size_t file_offset(const bench::Module& module, const std::string& bytes, const void* address) {
    const uint32_t rva = uint32_t(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module.handle));
    const uint32_t pe = word_at(bytes, 0x3c);
    const unsigned sections = uint16_t(word_at(bytes, pe + 6));
    const size_t table = pe + 24 + uint16_t(word_at(bytes, pe + 20));
    for (unsigned i = 0; i < sections; ++i) {
        const size_t at = table + i * 40;
        const uint32_t start = word_at(bytes, at + 12), size = word_at(bytes, at + 8), raw = word_at(bytes, at + 20);
        if (rva >= start && rva < start + size) return rva - start + raw;
    }
    ADD_FAILURE() << "address " << address << " lies in no section of " << module.path;
    return 0;
}

// Where in the file a change goes: an address in the loaded module, or an
// offset in the file's headers.
struct Change {
    std::function<size_t(const bench::Module&, const std::string&)> at;
    uint32_t value;    // XORed into the bytes
    int width = 1;     // bytes
    bool set = false;  // written over them instead
};

std::string changed_copy(const bench::Module& module, const std::string& from, const std::string& name,
                         const std::vector<Change>& changes) {
    std::string bytes = read_file(from);
    for (const Change& change : changes) {
        const size_t at = change.at(module, bytes);
        for (int i = 0; i < change.width; ++i)
            bytes[at + i] = char((change.set ? 0 : bytes[at + i]) ^ (change.value >> (8 * i)));
    }
    const std::string path = work_dir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

const bench::Module& fixture() {
    static bench::Module module = bench::load_module(beside_module("fixture_gauge.dll"));
    return module;
}

// Address helpers for the changes.
auto field(const char* gauge_name, size_t element, size_t offset) {
    return [=](const bench::Module& module, const std::string& bytes) {
        auto* e = reinterpret_cast<const unsigned char*>(bench::chain(bench::find_gauge(module, gauge_name))[element]);
        return file_offset(module, bytes, e + offset);
    };
}
auto gauge_field(const char* gauge_name, size_t offset) {
    return [=](const bench::Module& module, const std::string& bytes) {
        auto* g = reinterpret_cast<const unsigned char*>(bench::find_gauge(module, gauge_name));
        return file_offset(module, bytes, g + offset);
    };
}
auto bitmap_field(uint32_t id, size_t offset) {
    return [=](const bench::Module& module, const std::string& bytes) {
        const unsigned char* data = nullptr;
        size_t size = 0;
        EXPECT_TRUE(bench::find_bitmap(module, id, data, size));
        return file_offset(module, bytes, data + offset);
    };
}
// A field of the PE headers: `offset` from the NT header, or from the section
// header named.
auto header_field(size_t offset, const char* section = nullptr) {
    return [=](const bench::Module&, const std::string& bytes) -> size_t {
        const uint32_t pe = word_at(bytes, 0x3c);
        if (!section) return pe + offset;
        const size_t table = pe + 24 + uint16_t(word_at(bytes, pe + 20));
        for (unsigned i = 0; i < uint16_t(word_at(bytes, pe + 6)); ++i)
            if (strncmp(bytes.data() + table + i * 40, section, 8) == 0) return table + i * 40 + offset;
        ADD_FAILURE() << "no section " << section;
        return 0;
    };
}
// The text `from` in the file (an imported DLL's name), changed in its last letter.
auto text_in_file(const char* text) {
    return [=](const bench::Module&, const std::string& bytes) {
        const size_t at = bytes.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return at + strlen(text) - 1;
    };
}
// The export directory's fields.
auto export_field(size_t offset) {
    return [=](const bench::Module& module, const std::string& bytes) {
        const uint32_t pe = word_at(bytes, 0x3c);
        const uint32_t rva = word_at(bytes, pe + 24 + 96);
        return file_offset(module, bytes, reinterpret_cast<const unsigned char*>(module.handle) + rva + offset);
    };
}

struct Case {
    std::string name;
    std::string path;
    std::string message;  // the part of the one-line error that names what is wrong
    std::vector<std::string> program_args = {};  // what the program is run with: check PATH unless given
};

std::vector<Case> cases() {
    std::vector<Case> list;
    auto built = [&](const char* fault, const std::string& message) {
        list.push_back({fault, beside_module(std::string("fixture_") + fault + ".dll"), message});
    };
    built("null_name", "Linkage: gauge 1: name is empty");
    built("wild_gauge", "Linkage: gauge 2 points to 0xDEADBEEF, outside the module's image");
    built("wild_element", "switch: element 1: reference points to 0xDEADBEEF, outside the module's image");
    built("null_list", "switch: top element list is empty");
    built("self_list", "switch: element 2: element at 0x");
    built("many_rows", "rogue: element 2 (needle 0x1100): calibration table (2147483647 rows) is larger than the whole module");
    built("null_table", "rogue: element 2 (needle 0x1100): calibration table (2 rows) is empty");
    built("far_face", "switch: element 1 (image 0x1000): position (65380, 65380) puts its 156x156 bitmap outside");
    built("no_gauges", "Linkage: gauge list holds no gauge");
    built("wild_function", "rogue: element 2 (needle 0x1100): value function points to 0xDEADBEEF, outside");
    built("data_function", "rogue: element 2 (needle 0x1100): value function points to 0x");
    built("wild_failures", "rogue: element 1 (image 0x1000): failure list points to 0xDEADBEEF");
    built("element_kind", "switch: element 1: kind 7 is not one the bench draws");
    built("wild_mouse", "switch: mouse list points to 0xDEADBEEF");
    built("mouse_kind", "switch: mouse row 3: kind 9 is not a mouse row kind");
    built("foreign_element", "switch: element 1 (image 0x1000): owning gauge points to 0x");
    built("const_import", "ImportTable: record points to 0x");
    built("start_up_fault", "the module's start-up code (DllMain) faulted");

    const bench::Module& real = module_under_test();
    const std::string real_file = module_path();
    auto flipped = [&](const char* name, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(real, real_file, std::string(name) + ".gau", changes), message});
    };
    const size_t position = offsetof(ElementHeader, position);
    flipped("needle_pivot", {{field("fuel1", 2, position + 1), 0x40}},
            "fuel1: element 3 (needle 0x1500): pivot (16471, 63) lies outside the 156x156 background at (9, 0)");
    flipped("header_size", {{bitmap_field(0x1000, 0), 0x01}},
            "Airspeed: element 1 (image 0x1000): bitmap 0x1000: header size 41 is not that of a bitmap header");
    flipped("upside_down", {{bitmap_field(0x1800, 8), uint32_t(-156), 4, true}},
            "oiltemp: element 1 (image 0x1800): bitmap 0x1800: height -156: stored top-down");
    flipped("many_colours", {{bitmap_field(0x1300, 32 + 3), 0x40}},
            "fuel0: element 2 (needle 0x1300): bitmap 0x1300: colours used 1073742080, more than 256");
    flipped("wide_bitmap", {{bitmap_field(0x2600, 4 + 3), 0x20}},
            "fuel_selector: element 1 (image 0x2600): bitmap 0x2600: size 536871092x184 is not 1 to 4096 pixels a side");
    flipped("row_count", {{field("fuel0", 1, offsetof(NeedleElement, calibration_rows) + 3), 0x7f}},
            "fuel0: element 2 (needle 0x1300): calibration table (2130706434 rows) is larger than the whole module");
    flipped("wild_list", {{gauge_field("brake", offsetof(GaugeHeader, elements) + 3), 0x80}},
            "brake: top element list points to 0x");
    flipped("mouse_row_kind", {{[](const bench::Module& module, const std::string& bytes) {
                                return file_offset(module, bytes, &bench::find_gauge(module, "fuel_selector")->mouse_rects[1]) + 1;
                            },
                            0x01}},
            "fuel_selector: mouse row 2: kind 258 is not a mouse row kind");
    flipped("frame_count", {{field("fuel_selector", 1, offsetof(IconElement, frame_count) + 1), 0x01}},
            "fuel_selector: element 2 (icon 0x2700): frame count 262 is more than 256");
    flipped("gauge_name", {{[](const bench::Module& module, const std::string& bytes) {
                                return file_offset(module, bytes, bench::find_gauge(module, "vaskfuel")->name);
                            },
                            0x60}},
            "Linkage: gauge 9: name holds control character 22 at position 1");
    flipped("read_only_data", {{header_field(36 + 3, ".data"), 0x80}}, "ImportTable: record points to 0x");
    flipped("export_names", {{export_field(24 + 3), 0x7f}}, "export table: ");
    flipped("export_addresses", {{export_field(32 + 2), 0xff}}, "export table: ");
    flipped("pe_signature", {{header_field(0), 0x01}}, "not a Windows DLL (no PE header)");

    auto fixture_flipped = [&](const char* name, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(fixture(), beside_module("fixture_gauge.dll"), std::string(name) + ".dll", changes),
                        message});
    };
    fixture_flipped("missing_dll", {{text_in_file("msvcrt.dll"), 'l' ^ 'x'}}, "needs msvcrt.dlx, which cannot be found");
    // 0x1100 is 86 x 15: made 0x20000000 x 8.
    fixture_flipped("huge_bitmap", {{bitmap_field(0x1100, 4), 0x20000000, 4, true}, {bitmap_field(0x1100, 8), 8, 4, true}},
                    "rogue: element 2 (needle 0x1100): bitmap 0x1100: size 536870912x8 is not 1 to 4096");
    fixture_flipped("huge_palette", {{bitmap_field(0x1000, 32), 0x40000000, 4, true}},
                    "switch: element 1 (image 0x1000): bitmap 0x1000: colours used 1073741824");
    // Loads, but its routines never return: stopped after the time limit.
    const std::string stuck = beside_module("fixture_stuck.dll");
    list.push_back({"stuck", stuck, "faulty: mouse handler did not return within 0.2 s and was stopped",
                    {"click", stuck, "faulty", "3", "3", "--time-limit", "0.2"}});
    // DllMain never returns: loading, or unloading once the command is done
    // (a render that would succeed, so exit 1 is the stuck unload's). Only as
    // a program, which then cannot go on and ends.
    const std::string stuck_start = beside_module("fixture_stuck_start.dll");
    list.push_back({"stuck_start", stuck_start, stuck_start + ": the module's start-up code (DllMain) did not return within 0.2 s",
                    {"list", stuck_start, "--time-limit", "0.2"}});
    const std::string stuck_stop = beside_module("fixture_stuck_stop.dll");
    list.push_back({"stuck_stop", stuck_stop, stuck_stop + ": the module's closing code (DllMain) did not return within 0.2 s",
                    {"render", stuck_stop, "switch", "-o", work_dir() + "stuck_stop.png", "--time-limit", "0.2"}});
    return list;
}

const std::vector<Case>& all_cases() {
    static const std::vector<Case> list = cases();
    return list;
}

using Malformed = ModuleTest;

// Every command on every case, in this process: exit 1, one line on stderr
// naming the fault, nothing else.
TEST_F(Malformed, EveryCommandRefusesEveryCaseWithOneLineNamingTheField) {
    const std::string png = work_dir() + "picture.png";
    const auto started = std::chrono::steady_clock::now();
    for (const Case& c : all_cases()) {
        if (!c.program_args.empty()) continue;  // a module that loads; see below
        const std::vector<std::vector<std::string>> commands = {
            {"list", c.path},  {"render", c.path, "switch", "-o", png}, {"panel", c.path, "-o", png},
            {"check", c.path}, {"notes", c.path},                      {"bench", c.path},
            {"click", c.path, "switch", "12", "30"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(c.name + ": " + args[0]);
            std::ostringstream out, err;
            const auto start = std::chrono::steady_clock::now();
            const int code = bench::run_command(args, out, err);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(code, 1) << out.str() << err.str();
            const std::string text = err.str();
            EXPECT_NE(text.find(c.path + ": "), std::string::npos) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_LT(seconds, 1.0);
        }
    }
    bench::service_log().clear();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20.0);
}

// Run as a program, one `check` per case side by side: exit 1, the one line,
// never a Wine backtrace or a crash dialog waiting for a click.
TEST_F(Malformed, TheProgramReportsEveryCaseWithoutABacktrace) {
    const std::string program = beside_module("gaugebench.exe");
    struct Run {
        PROCESS_INFORMATION process{};
        std::string out_path, err_path;
    };
    std::vector<Run> runs;
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof inherit, .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    for (const Case& c : all_cases()) {
        Run run{.process = {}, .out_path = work_dir() + c.name + ".out", .err_path = work_dir() + c.name + ".err"};
        HANDLE out = CreateFileA(run.out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileA(run.err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        std::string line = "\"" + program + "\"";
        for (const std::string& arg : c.program_args.empty() ? std::vector<std::string>{"check", c.path} : c.program_args)
            line += " \"" + arg + "\"";
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &run.process))
            << line;
        CloseHandle(out);
        CloseHandle(err);
        runs.push_back(run);
    }
    const auto& list = all_cases();
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        Run& run = runs[i];
        if (!run.process.hProcess) continue;
        const DWORD waited = WaitForSingleObject(run.process.hProcess, 20000);
        EXPECT_EQ(waited, WAIT_OBJECT_0) << "still running after 20 s";
        if (waited != WAIT_OBJECT_0) TerminateProcess(run.process.hProcess, 9);
        DWORD code = 0;
        GetExitCodeProcess(run.process.hProcess, &code);
        CloseHandle(run.process.hProcess);
        CloseHandle(run.process.hThread);
        const std::string out = read_file(run.out_path), err = read_file(run.err_path);
        EXPECT_EQ(code, 1u) << out << err;
        for (const std::string* text : {&out, &err}) {
            EXPECT_EQ(text->find("Backtrace"), std::string::npos) << *text;
            EXPECT_EQ(text->find("Unhandled"), std::string::npos) << *text;
        }
        EXPECT_NE(err.find(list[i].message), std::string::npos) << err;
    }
}

}  // namespace

namespace {

// A value function or mouse handler that never returns is stopped after the
// time limit, in every command that calls one, and the bench carries on.
TEST_F(Malformed, CallsThatNeverReturnAreStoppedAfterTheTimeLimit) {
    const std::string stuck = beside_module("fixture_stuck.dll");
    const std::string png = work_dir() + "stuck.png";
    const std::vector<std::string> limit = {"--time-limit", "0.2"};
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"list", stuck}, "faulty: value function of needle 0x1100 did not return within 0.2 s"},
        {{"render", stuck, "faulty", "-o", png}, "faulty: value function of needle 0x1100 did not return within 0.2 s"},
        {{"render", stuck, "faulty", "--click", "5,5", "-o", png}, "faulty: mouse handler did not return within 0.2 s"},
        {{"panel", stuck, "-o", png}, "did not return within 0.2 s"},
        {{"notes", stuck}, "did not return within 0.2 s"},
        {{"bench", stuck}, "did not return within 0.2 s"},
        {{"click", stuck, "faulty", "3", "3"}, "faulty: mouse handler did not return within 0.2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), limit.begin(), limit.end());
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(bench::run_command(args, out, err), 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE((out.str() + err.str()).find(c.message), std::string::npos) << out.str() << err.str();
        EXPECT_LT(seconds, 1.5);
    }
    bench::set_call_time_limit(2);
    // The bench carries on: the real module's routines work as before.
    NeedleElement* airspeed = element_at<NeedleElement>("Airspeed", 1);
    airspeed->source.value = 100;
    EXPECT_DOUBLE_EQ(bench::call_value_function(*airspeed), 115.0779);
    bench::service_log().clear();
}

}  // namespace
