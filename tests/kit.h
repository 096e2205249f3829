// The test kit: what tests of the built module share beyond loading it.
#pragma once

#include <float.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bench/core/bitmap.h"
#include "bench/sim/loader.h"
#include "tests/core/error_checks.h"
#include "model/pixel_rect.h"

// ---- FPU exceptions -----------------------------------------------------------

// The one policy for calls that must not fault, as the simulator may run them:
// the faults that lose a value, invalid operation, division by zero and
// overflow, unmasked; underflow, denormal operand and inexact (raised by any
// rounded result) masked. A fault ends the test program after naming `what`.
// Pending flags are cleared before and after; the caller's control word is
// restored. (`unmasked_faults` is the policy in msvcrt's _EM_ bits, which its
// status flags share.)
inline constexpr unsigned unmasked_faults = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;

// The x87 precision a call runs at: 24 bits as under a hardware renderer, 53 as
// the simulator sets it (control word 0x027F), 64 where mingw programs start.
enum class Precision : uint16_t { bits24 = 0x0000, bits53 = 0x0200, bits64 = 0x0300 };

double call_unmasked(const std::function<double()>& call, const std::string& what = "a value function",
                     std::optional<Precision> precision = std::nullopt);

// A needle's or icon's value function, called under that policy.
double call_unmasked(NeedleElement* needle);
double call_unmasked(IconElement* icon);

// ---- the command line ------------------------------------------------------------

// Runs a gaugebench command line in-process; its output and errors go to the
// strings given.
int run_gaugebench(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr);


// ---- files ----------------------------------------------------------------------

// A file beside the built module (the module's folder holds the built
// programs and fixtures too).
std::string beside_module(const std::string& name);

// A folder beside the built module that only this test program's run uses,
// "NAME-PID-TICKS/", made on first use; with its closing slash.
std::string own_folder(const std::string& name);

// A file's bytes; empty if it cannot be read. The path may be in any script.
std::string read_file(const std::string& path);

// ---- dial geometry ------------------------------------------------------------------

inline double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// The clockwise turn from one dial direction to another, in [0, 360).
inline double clockwise(double from, double to) {
    const double turn = std::fmod(to - from, 360.0);
    return turn < 0 ? turn + 360.0 : turn;
}

// The smaller angle between two dial directions, 0 to 180.
inline double angle_between(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// ---- resources ------------------------------------------------------------------

// A resource id as messages write it, e.g. "0x1000".
std::string hex(uint32_t id);

// The raw bytes of a bitmap resource (language 1033) of the module under test;
// empty if it has none.
std::string_view resource_bytes(uint32_t id);

// ---- colours and ink ---------------------------------------------------------------

constexpr uint32_t grey(int g) { return uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g); }

// Every channel above `floor`.
constexpr bool is_white(uint32_t rgb, int floor = 200) {
    return bench::red(rgb) > floor && bench::green(rgb) > floor && bench::blue(rgb) > floor;
}

// Within `tolerance` of the colour (r, g, b) in every channel; the failure
// says what the colour is.
testing::AssertionResult near_colour(uint32_t rgb, int r, int g, int b, int tolerance);
inline testing::AssertionResult near_colour(uint32_t rgb, uint32_t want, int tolerance) {
    return near_colour(rgb, bench::red(want), bench::green(want), bench::blue(want), tolerance);
}

// The pixels a predicate picks: the rectangle they fill (box.right < 0 if
// none) and the brightest channel among them.
struct Extent {
    PixelRect box{.left = INT_MAX, .top = INT_MAX, .right = -1, .bottom = -1};
    int brightest = 0;
    bool found() const { return box.right >= 0; }
};

// Every pixel of a bitmap.
inline PixelRect whole(const bench::Bitmap& bitmap) {
    return {.left = 0, .top = 0, .right = bitmap.width - 1, .bottom = bitmap.height - 1};
}

// Searches the pixels of `within`, clipped to the bitmap.
Extent ink_extent(const bench::Bitmap& bitmap, PixelRect within, const std::function<bool(uint32_t)>& ink);

// Every side of `got` within `tolerance` pixels of the same side of `want`;
// the failure gives both rectangles.
testing::AssertionResult near_rect(PixelRect got, PixelRect want, int tolerance);
