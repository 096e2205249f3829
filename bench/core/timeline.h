// A flight as a timeline of simulation variables, read from a CSV file:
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
// Lines starting with # and blank lines are skipped, and so is a UTF-8
// byte-order mark at the start. Times run from 0 to longest_flight seconds.
// A timeline is played at the simulator's rate of updates (bench/sim/replay.h
// plays it on gauges).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/core/values.h"

namespace bench {

// The simulator updates its gauges 18 times a second.
inline constexpr double updates_per_second = 18.0;
// The latest time a flight may give, in seconds: an hour, 64,801 updates at
// most, which every count of updates and frames holds and a replay plays in
// a minute or two.
inline constexpr double longest_flight = 3600;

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

// Throws Error "SOURCE:LINE:COLUMN: what is wrong" (bench/core/location.h).
Timeline parse_timeline(std::string_view text, const std::string& source);
Timeline load_timeline(const std::string& path);

double value_at(const Track& track, double t);
ValueSet values_at(const Timeline& timeline, double t);
std::vector<uint32_t> tokens_of(const Timeline& timeline);

// Updates from the first row's time to the last, one every 1/18 s, both ends included.
int update_count(const Timeline& timeline);
// The time of update k.
double update_time(const Timeline& timeline, int k);

}  // namespace bench
