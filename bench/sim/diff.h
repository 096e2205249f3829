// What a change to a module did: two builds loaded at once and compared,
// for `gaugebench diff OLD NEW`.
//
// Beside what their records and bitmaps say (bench/core/record_diff.h), both
// builds are run side by side in the bench's one simulation (its variables
// and service table are the process's), the same calls made on each in the
// same order: every value function both builds' gauges of one name have (by
// their place in the element chain) is called at zero, at the moment in
// flight (bench/core/values.h), at half and twice the flight value of each
// variable it reads (1 and 100 where that is 0), and at each of its needle's
// calibration values fed back as a reading where a catalogue unit of the
// variable is the dial's (61=150 mph); every gauge is drawn, settled, at zero
// and in flight; and each gauge's active mouse areas are clicked at their
// centres in turn, in flight, each click followed by that gauge's value
// functions and its picture. What differs is listed by gauge, element and
// the variables set.
#pragma once

#include <iosfwd>
#include <string>

namespace bench {

struct DiffRequest {
    std::string old_path;
    std::string new_path;
    // A folder for one picture (old | new | difference) of each gauge and
    // moment whose pictures differ, made if missing; or empty.
    std::string pictures;
};

// Writes one line per difference, then "N differences" or "no differences";
// returns the number of differences. Throws Error naming the module that
// cannot be loaded or the picture that cannot be written.
int diff_modules(const DiffRequest& request, std::ostream& out);

}  // namespace bench
