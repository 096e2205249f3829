// Malformed modules, as a user still building one has them, run through
// every command and as a program: each command refuses each of them with one
// line naming the gauge, the record and the field, exit 1, quickly; run as a
// program the bench never shows a Wine backtrace nor faults. The file check
// and the record check themselves, with every fixture built with a record
// wrong and every copy with bytes changed, are tested natively
// (tests/core/records_check_test.cpp); here is one such case for each part
// of the module the loader reads, damage that the system's loader faults on
// or misnames when handed the file unchecked, and the faults that need the
// module loaded or run.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "bench/core/hex.h"
#include "bench/core/pe.h"
#include "bench/front/cli.h"
#include "tests/kit.h"
#include "tests/test_module.h"

namespace {

// This run's own folder for the changed copies.
std::string work_dir() { return own_folder("malformed"); }

std::span<const unsigned char> bytes_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A copy of a module file with one byte changed (XORed with `value`) at the
// file offset `at` finds in the file and its image laid out (bench/core/pe.h).
using Offset = std::function<size_t(const std::string& file, const bench::ImageView& image)>;
std::string changed_copy(const std::string& from, const std::string& name, const Offset& at, unsigned char value) {
    std::string bytes = read_file(from);
    const bench::MappedImage image = bench::map_image(bytes_of(bytes), from);
    bytes.at(at(bytes, image.view())) ^= char(value);
    const std::string path = work_dir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

size_t file_offset(const bench::ImageView& image, uint64_t address) {
    return *bench::file_offset(image.headers, uint32_t(address - image.base));
}

// A copy with 32-bit words written (16-bit ones with `width` 2) at the file
// offsets the writes find, then cut to `cut` bytes (unless 0).
struct Write {
    Offset at;
    uint32_t value;
    int width = 4;
};
std::string written_copy(const std::string& from, const std::string& name, const std::vector<Write>& writes, size_t cut = 0) {
    std::string bytes = read_file(from);
    const bench::MappedImage image = bench::map_image(bytes_of(bytes), from);
    for (const Write& write : writes) {
        const size_t at = write.at(bytes, image.view());
        for (int i = 0; i < write.width; ++i) bytes.at(at + i) = char(write.value >> (8 * i));
    }
    if (cut) bytes.resize(cut);
    const std::string path = work_dir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The file offset of a field of the optional header, of `offset` bytes into
// data directory `index`'s contents, and of the address a word there holds.
Offset optional_field(size_t offset) {
    return [=](const std::string& file, const bench::ImageView&) {
        uint32_t nt = 0;
        memcpy(&nt, file.data() + 0x3c, 4);
        return size_t(nt) + 24 + offset;
    };
}
Offset in_directory(unsigned index, size_t offset) {
    return [=](const std::string&, const bench::ImageView& image) {
        return file_offset(image, image.base + image.headers.directory(index).rva + offset);
    };
}
Offset through(Offset field, size_t offset) {
    return [=](const std::string& file, const bench::ImageView& image) {
        uint32_t address = 0;
        memcpy(&address, file.data() + field(file, image), 4);
        return file_offset(image, address + offset);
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
    // What the loader reads: the file's headers, then in the loaded image the
    // export table, the sections' kinds, the records and a bitmap resource.
    const std::string real = module_path();
    list.push_back({"pe_signature",
                    changed_copy(real, "pe_signature.gau", [](const std::string& file, const bench::ImageView&) {
                        uint32_t pe = 0;
                        memcpy(&pe, file.data() + 0x3c, 4);
                        return size_t(pe);
                    }, 0x01),
                    "not a Windows DLL (no PE header)"});
    list.push_back({"export_names",
                    changed_copy(real, "export_names.gau", [](const std::string&, const bench::ImageView& image) {
                        return file_offset(image, image.base + image.headers.directory(bench::directory_export).rva + 24 + 3);
                    }, 0x7f),
                    "export table: its tables of "});
    list.push_back({"const_import", beside_module("fixture_const_import.dll"), "ImportTable: record points to 0x"});
    list.push_back({"wild_element", beside_module("fixture_wild_element.dll"),
                    "switch: element 1: reference points to 0xDEADBEEF, outside the module's image"});
    list.push_back({"header_size",
                    changed_copy(real, "header_size.gau", [](const std::string&, const bench::ImageView& image) {
                        return file_offset(image, bench::find_resource(image, bench::resource_bitmap, 0x1000,
                                                                       bench::resource_language)->address);
                    }, 0x01),
                    "Airspeed: element 1 (image 0x1000): bitmap 0x1000: header size 41 is not that of a bitmap header"});
    // The file check, before the system's loader is handed the file: what
    // faults inside the loader, and damage it calls by one word.
    const std::string fixture = beside_module("fixture_gauge.dll");
    // What depends on the build itself is read from it.
    const bench::PeHeaders headers = [&] {
        const std::string bytes = read_file(real);
        return *bench::read_headers(bytes_of(bytes));
    }();
    const uint32_t image_size = headers.size_of_image;
    const auto rsrc = std::find_if(headers.sections.begin(), headers.sections.end(),
                                   [](const bench::Section& section) { return section.name == ".rsrc"; });
    const uint32_t rsrc_end = rsrc == headers.sections.end() ? 0 : rsrc->raw_offset + rsrc->raw_size;
    const uint32_t rsrc_cut = rsrc == headers.sections.end() ? 0 : rsrc->raw_offset + rsrc->raw_size / 2;
    list.push_back({"fixup_past_image",
                    written_copy(real, "fixup_past_image.gau",
                                 {{in_directory(bench::directory_relocations, 0), image_size - 0x1000},
                                  {in_directory(bench::directory_relocations, 8), 0x3ffe, 2}}),
                    "relocation block 1: fixup at " + bench::hex(image_size - 2) + " runs past the image (" +
                        bench::hex(image_size) + ")"});
    list.push_back({"tls_callback",
                    written_copy(fixture, "tls_callback.dll", {{through(in_directory(bench::directory_tls, 12), 0), 0xDEADBEEF}}),
                    "TLS directory: callback 1 at 0xDEADBEEF lies outside the image"});
    list.push_back({"import_dll_name",
                    written_copy(fixture, "import_dll_name.dll", {{in_directory(bench::directory_import, 12), 0x7ffffff0}}),
                    "import table: descriptor 1: the DLL name at 0x7FFFFFF0 lies outside the image"});
    list.push_back({"import_names",
                    written_copy(fixture, "import_names.dll", {{in_directory(bench::directory_import, 0), 0x7ffffff0}}),
                    "import table: KERNEL32.dll: its table of names at 0x7FFFFFF0 lies outside the image"});
    list.push_back({"tls_directory",
                    written_copy(fixture, "tls_directory.dll", {{optional_field(96 + 8 * bench::directory_tls), 0x7ffffff0}}),
                    "TLS directory: directory at 0x7FFFFFF0 lies outside the image"});
    list.push_back(
        {"truncated", written_copy(real, "truncated.gau", {}, rsrc_cut),
         "truncated: section .rsrc's raw data runs to " + bench::hex(rsrc_end) + " but the file ends at " +
             bench::hex(rsrc_cut) + " (is the link still running?)"});
    list.push_back({"cut_in_headers", written_copy(real, "cut_in_headers.gau", {}, 0x90),
                    "truncated: the PE header runs to 0x98 but the file ends at 0x90"});
    list.push_back({"image_size", written_copy(real, "image_size.gau", {{optional_field(56), image_size - 0x1000}}),
                    "optional header: SizeOfImage " + bench::hex(image_size - 0x1000) +
                        " is not where the last section, .reloc, ends: " + bench::hex(image_size)});
    list.push_back({"resource_table",
                    written_copy(real, "resource_table.gau", {{in_directory(bench::directory_resource, 20), 0xfffffff0}}),
                    "resource directory: type 2: its table at " +
                        bench::hex(uint32_t(headers.directory(bench::directory_resource).rva + 0x7ffffff0)) +
                        " runs past the end of the resource directory"});
    list.push_back({"start_up_fault", beside_module("fixture_start_up_fault.dll"),
                    "the module's start-up code (DllMain) faulted"});
    // A DLL it imports from that cannot be found: "msvcrt.dll" made "msvcrt.dlx".
    list.push_back({"missing_dll",
                    changed_copy(beside_module("fixture_gauge.dll"), "missing_dll.dll",
                                 [](const std::string& file, const bench::ImageView&) { return file.find("msvcrt.dll") + 9; },
                                 'l' ^ 'x'),
                    "needs msvcrt.dlx, which cannot be found"});
    // A function its DLL does not export: "DeleteCriticalSection" made "...Sectiof".
    list.push_back({"missing_function",
                    changed_copy(beside_module("fixture_gauge.dll"), "missing_function.dll",
                                 [](const std::string& file, const bench::ImageView&) {
                                     return file.find("DeleteCriticalSection") + 20;
                                 },
                                 'n' ^ 'f'),
                    "needs KERNEL32.dll's DeleteCriticalSectiof, which its DLL does not export"});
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
            {"click", c.path, "switch", "12", "30"}, {"diff", c.path, c.path},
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
        for (const std::string* text : {&out, &err})
            for (const char* never :
                 {"Backtrace", "Unhandled", "internal fault", "Not enough memory", "Invalid address", "bad_alloc"})
                EXPECT_EQ(text->find(never), std::string::npos) << *text;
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
