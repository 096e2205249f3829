// A flight replayed on the gauges: a timeline of simulation variables, read
// from a CSV file, played at the simulator's rate of updates.
//
//     t,61 mph,305,290,416 C
//     0,0,70,100,15
//     20,130,,,60
//
// The header row holds "t" (seconds), then one token per column, optionally
// followed by a unit of the token in which that column's cells are written.
// Each row gives the values at its time; an empty cell gives none. Between
// two given values a variable moves linearly; before its first and after its
// last it holds them. Time never goes backwards (equal times make a step).
// Lines starting with # and blank lines are skipped.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/sim/run.h"
#include "bench/core/values.h"

namespace bench {

struct Track {
    uint32_t token = 0;
    std::vector<std::pair<double, double>> keys;  // (time, value in the simulator's unit), time rising
};

struct Timeline {
    std::string source;  // file name, for messages
    std::vector<Track> tracks;
    double start = 0;  // first and last row's time, seconds
    double end = 0;
};

// Throws Error "SOURCE, line L, column C: what is wrong".
Timeline parse_timeline(std::string_view text, const std::string& source);
Timeline load_timeline(const std::string& path);

double value_at(const Track& track, double t);
ValueSet values_at(const Timeline& timeline, double t);
std::vector<uint32_t> tokens_of(const Timeline& timeline);

// Updates from the first row's time to the last, one every 1/18 s, both ends included.
int update_count(const Timeline& timeline);
// The time of update k.
double update_time(const Timeline& timeline, int k);

// Plays a timeline on gauges being shown: sets the values at the start and
// settles the needles there, then for each update k sets the values at
// update_time(k), updates every run (each needle moving at most its maximum
// travel) and calls after(k).
void play(const Timeline& timeline, std::vector<GaugeRun>& runs, const std::function<void(int k)>& after);

struct ReplayWritten {
    int updates = 0;
    int frames = 0;
    std::string first;  // the first and last frame files written
    std::string last;
};

// Plays a timeline on a panel of the gauges chosen (all when empty) and writes
// every `every`-th update, the first included, as DIR/frame-NNNN.png: the
// panel with the time above it. Makes DIR if it is missing. Throws Error.
// With `progress`, says there every 50 frames how far it has got, since a whole
// flight takes a while to draw.
ReplayWritten write_replay(const Module& module, const Timeline& timeline, const std::vector<GaugeHeader*>& chosen,
                           const std::string& dir, int every = 1, std::ostream* progress = nullptr);

}  // namespace bench
