// A flight replayed on the gauges: a timeline (bench/core/timeline.h) played
// at the simulator's rate of updates, on gauges being shown or written as
// numbered frames or one animation.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "bench/core/timeline.h"
#include "bench/core/work_queue.h"
#include "bench/sim/run.h"

namespace bench {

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
    std::string animation;  // the animation written, when one was
};

// What a replay draws: the runs it plays, and a frame of width x height
// pixels drawn from a copy of them as they stand at time t. `draw` is called
// on worker threads at once, each with its own copy, once the pictures of
// every element it draws have been read.
struct ReplayScene {
    std::vector<GaugeRun>* runs = nullptr;
    int width = 1, height = 1;
    std::function<Image(const std::vector<GaugeRun>& runs, Pictures& pictures, double t)> draw;
};

// Plays a timeline on a scene and writes every `every`-th update, the first
// included, as write_replay below says.
ReplayWritten write_replay(ReplayScene scene, Pictures& pictures, const Timeline& timeline, const std::string& output,
                           int every = 1, std::ostream* progress = nullptr, int threads = worker_count());

// Plays a timeline on a panel of the gauges chosen (all when empty) and writes
// every `every`-th update, the first included: the panel with the time above
// it. `output` is a folder, made if missing, for DIR/frame-NNNN.png, or one
// animated FILE.gif or FILE.png (APNG; bench/core/animation.h) in which each
// frame lasts its `every` updates. Throws Error.
// The module runs on this thread; the frames are drawn and written on
// `threads` others (0: all on this one). With `progress`, says there every
// 50 frames how far it has got.
ReplayWritten write_replay(const Module& module, const Timeline& timeline, const std::vector<GaugeHeader*>& chosen,
                           const std::string& output, int every = 1, std::ostream* progress = nullptr,
                           int threads = worker_count());

}  // namespace bench
