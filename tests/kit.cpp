/*
 * Runs value functions with x87 faults unmasked, and gives tests helpers for resources, pixels,
 * files and the command line. The two element overloads build a label and pass a lambda to the
 * general `call_unmasked`, which stores the label, switches the control word, runs the call and
 * restores the word. A fault on the way goes to an exception handler that prints the stored label
 * and ends the process. The label and the folder map are plain shared state without a lock.
 */
#include "tests/kit.h"

#include <float.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "bench/front/cli.h"
#include "bench/sim/utf16.h"
#include "tests/test_module.h"

namespace {

// Kept outside `call_unmasked` because the exception handler is handed only the fault's own
// record.
std::string current_call;

// Ends the process with code 1 on the four listed faults, so control never returns to the faulting
// instruction. Every other exception is passed on to the next handler.
LONG CALLBACK report_fpu_fault(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
        case STATUS_FLOAT_INVALID_OPERATION:
        case STATUS_FLOAT_DIVIDE_BY_ZERO:
        case STATUS_FLOAT_OVERFLOW:
        case STATUS_FLOAT_STACK_CHECK:
            std::fprintf(stderr, "FPU fault 0x%08lX in %s\n", info->ExceptionRecord->ExceptionCode, current_call.c_str());
            std::fflush(stderr);
            ExitProcess(1);
        default:
            return EXCEPTION_CONTINUE_SEARCH;
    }
}

}  // namespace

double call_unmasked(const std::function<double()>& call, const std::string& what, std::optional<Precision> precision) {
    // Registered once, on the first call, and never removed; the 1 puts it ahead of the handlers
    // registered so far.
    static const PVOID handler = AddVectoredExceptionHandler(1, report_fpu_fault);
    (void)handler;
    current_call = what;
    // x87 control word mask bits: invalid 0x1, zero divide 0x4, overflow 0x8;
    // precision control in bits 8 and 9.
    uint16_t caller = 0;
    asm volatile("fnstcw %0" : "=m"(caller));
    // A cleared bit unmasks its fault: 0x037F becomes 0x0372, and with `bits53` then 0x0272.
    uint16_t control = caller & ~uint16_t(0x1 | 0x4 | 0x8);
    if (precision) control = (control & ~uint16_t(0x300)) | uint16_t(*precision);
    // Flags are cleared first, since one left set from earlier work would fault as soon as it is
    // unmasked.
    asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
    // x87 faults are raised at the next waiting instruction: storing the result
    // and waiting raises one the routine's last operation left pending, as the
    // caller's own store of the result would.
    volatile double value = call();
    asm volatile("fwait" ::: "memory");
    // Cleared again before the restore, so that no flag raised by the call can fault under the
    // caller's own masks.
    asm volatile("fnclex\n\tfldcw %0" : : "m"(caller) : "memory");
    return value;
}

double call_unmasked(NeedleElement* needle) {
    return call_unmasked([&] { return needle->value_function(needle); },
                         std::string(needle->header.gauge->name) + " needle value function");
}

double call_unmasked(IconElement* icon) {
    return call_unmasked([&] { return icon->value_function(icon); },
                         std::string(icon->header.gauge->name) + " icon value function");
}

std::string hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(id));
    return text;
}

std::string_view resource_bytes(uint32_t id) {
    HMODULE module = module_under_test().handle;
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(2) /* RT_BITMAP */, MAKEINTRESOURCEA(id),
                                  bench::resource_language);
    if (!found) return {};
    // The view points into the loaded module itself, so it holds only while the module stays
    // loaded.
    return {static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

testing::AssertionResult near_colour(uint32_t rgb, int r, int g, int b, int tolerance) {
    if (std::abs(bench::red(rgb) - r) <= tolerance && std::abs(bench::green(rgb) - g) <= tolerance &&
        std::abs(bench::blue(rgb) - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "colour (" << bench::red(rgb) << ", " << bench::green(rgb) << ", "
                                       << bench::blue(rgb) << ") is not about (" << r << ", " << g << ", " << b << ")";
}

Extent ink_extent(const bench::Bitmap& bitmap, PixelRect within, const std::function<bool(uint32_t)>& ink) {
    Extent e;
    // Edges are inclusive: a bitmap 10 pixels high ends at row 9. If `within` misses the bitmap,
    // no pixel is visited and `found()` stays false.
    for (int y = std::max(within.top, 0); y <= std::min(within.bottom, bitmap.height - 1); ++y)
        for (int x = std::max(within.left, 0); x <= std::min(within.right, bitmap.width - 1); ++x) {
            const uint32_t rgb = bitmap.at(x, y);
            if (!ink(rgb)) continue;
            // The starting box is inside out, so the first pixel sets all four sides: (3, 7) alone
            // gives 3..3 and 7..7.
            e.box.left = std::min(e.box.left, x), e.box.right = std::max(e.box.right, x);
            e.box.top = std::min(e.box.top, y), e.box.bottom = std::max(e.box.bottom, y);
            e.brightest = std::max({e.brightest, bench::red(rgb), bench::green(rgb), bench::blue(rgb)});
        }
    return e;
}

testing::AssertionResult near_rect(PixelRect got, PixelRect want, int tolerance) {
    const auto text = [](PixelRect r) {
        return "x " + std::to_string(r.left) + ".." + std::to_string(r.right) + ", y " + std::to_string(r.top) +
               ".." + std::to_string(r.bottom);
    };
    if (std::abs(got.left - want.left) <= tolerance && std::abs(got.right - want.right) <= tolerance &&
        std::abs(got.top - want.top) <= tolerance && std::abs(got.bottom - want.bottom) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixels " << text(got) << " are not within " << tolerance << " px of "
                                       << text(want);
}

std::string read_file(const std::string& path) {
    // Binary mode keeps line endings as stored. If the open fails, the iterators meet at once and
    // the result is empty.
    std::ifstream in(std::filesystem::path(bench::wide_path(path)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run_gaugebench(const std::vector<std::string>& args, std::string* out, std::string* err) {
    std::ostringstream out_stream, err_stream;
    const int code = bench::run_command(args, out_stream, err_stream);
    if (out) *out = out_stream.str();
    if (err) *err = err_stream.str();
    return code;
}

std::string beside_module(const std::string& name) {
    const std::string& path = module_path();
    const size_t slash = path.find_last_of("/\\");
    // The slash is kept: "out/a.dll" gives "out/" before `name`. A path without one gives `name`
    // alone.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

std::string own_folder(const std::string& name) {
    // Remembers each folder by name, as the tick count would otherwise make a later call name a
    // different one.
    static std::map<std::string, std::string> made;
    auto found = made.find(name);
    if (found == made.end()) {
        const std::string path =
            beside_module(name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
        CreateDirectoryA(path.c_str(), nullptr);
        found = made.emplace(name, path + "/").first;
    }
    return found->second;
}
