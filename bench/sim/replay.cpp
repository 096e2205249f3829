/*
 * Plays a timeline of values through gauge runs and writes the result as pictures. The module
 * overload builds a panel and wraps it as a scene for the other write_replay, which calls play.
 * play updates the runs on the calling thread and, after each update, hands control to a callback
 * that copies the runs and queues the copy for drawing. Code and runs therefore advance in order,
 * while drawing and writing may lag behind on the workers.
 */
#include "bench/sim/replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "bench/core/animation.h"
#include "bench/core/files.h"
#include "bench/core/picture_file.h"
#include "bench/sim/module_values.h"
#include "bench/sim/panel.h"

namespace bench {

void play(const Timeline& timeline, std::vector<GaugeRun>& runs, const std::function<void(int k)>& after) {
    // Without settling at the start values, the needles would spend the first frames travelling
    // from their resting angles.
    apply(values_at(timeline, timeline.start));
    for (GaugeRun& run : runs) settle(run);
    const int updates = update_count(timeline);
    for (int k = 0; k < updates; ++k) {
        apply(values_at(timeline, update_time(timeline, k)));
        for (GaugeRun& run : runs) update(run);
        after(k);
    }
}

namespace {

constexpr int caption = 22;  // band above the panel for the time

// A frame: the panel as its runs stand, with the time above it.
Image replay_frame(Panel panel, Pictures& pictures, double t) {
    // `panel` is this function's own copy, so moving the places does not add up from frame to
    // frame.
    for (Point& place : panel.places) place.y += caption;
    panel.height += caption;
    Image frame = draw_panel(panel, pictures);
    char text[64];
    std::snprintf(text, sizeof text, "t = %5.1f s", t);
    draw_text(frame, 12, 6, text, 0xe6e6dc, 2);
    return frame;
}

}  // namespace

ReplayWritten write_replay(ReplayScene scene, Pictures& pictures, const Timeline& timeline, const std::string& output,
                           int every, std::ostream* progress, int threads) {
    if (every < 1) throw Error("write every 1st or later update, not every " + std::to_string(every));
    const bool animated = is_animation_name(output);
    const std::string folder = output + (output.ends_with("/") || output.ends_with("\\") ? "" : "/");
    if (!animated) {
        std::error_code fault;
        std::filesystem::create_directories(file_path(output), fault);
        if (fault) throw Error(output + ": cannot make the folder for the frames: " + fault.message());
        remove_stale_parts(folder);
    }
    std::vector<GaugeRun>& runs = *scene.runs;
    ReplayWritten written;
    written.updates = update_count(timeline);
    // Rounds up, since update 0 is written too: 100 updates with `every` 3 give 34 frames, for
    // updates 0, 3, ... 99. The highest index is never above updates / every, so its digit count
    // is enough for the names.
    const int frames = (written.updates + every - 1) / every;
    const int digits = std::max(4, int(std::to_string(written.updates / every).size()));
    std::optional<AnimationFile> animation;  // outlives the queue, whose jobs add to it
    if (animated) {
        animation.emplace(output, scene.width, scene.height, frames,
                          FrameTiming{.frame_ticks = every, .ticks_per_second = int(updates_per_second)});
        written.animation = output;
    }
    WorkQueue queue(threads);
    int reported = 0;
    auto report = [&](int done) {
        // `done` can jump past several steps between calls: going from 40 to 130 prints both 50
        // and 100.
        for (; progress && reported + 50 <= done; reported += 50)
            *progress << "  " << reported + 50 << " of " << frames << " frames\n" << std::flush;
    };
    const auto& draw = scene.draw;
    play(timeline, runs, [&](int k) {
        if (k % every) return;
        // The workers draw from `pictures`: a bitmap not read yet is added
        // while none of them is drawing.
        for (const GaugeRun& run : runs)
            for (const ElementState& state : run.elements)
                if (!pictures.bitmaps.contains(picture_id(state))) queue.wait(), pictures.get(picture_id(state));
        // Numbered here, in playing order, so the order in which workers finish does not matter.
        const int index = written.frames++;
        const double t = update_time(timeline, k);
        if (animation) {
            // The job takes its own copy of the runs, because play goes on to change the originals
            // while it waits or draws.
            queue.submit([&pictures, &animation, &draw, snapshot = runs, index, t] {
                try {
                    animation->add(index, rgba8(draw(snapshot, pictures, t)));
                } catch (...) {
                    animation->abandon();
                    throw;
                }
            });
        } else {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%0*d.png", digits, index);
            const std::string path = folder + name;
            queue.submit([&pictures, &draw, snapshot = runs, path, t] {
                // Stale parts were removed once before playing, so the workers are told to leave
                // them.
                write_png(draw(snapshot, pictures, t), path, StaleParts::leave);
            });
            if (written.first.empty()) written.first = path;
            written.last = path;
        }
        report(queue.finished());
    });
    // The queue must be empty before finish, as its jobs are what add the frames to the animation.
    queue.wait();
    if (animation) animation->finish();
    report(frames);
    return written;
}

ReplayWritten write_replay(const Module& module, const Timeline& timeline, const std::vector<GaugeHeader*>& chosen,
                           const std::string& output, int every, std::ostream* progress, int threads) {
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel panel = start_panel(chosen.empty() ? gauges(module) : chosen, pictures);
    // play changes panel.runs while workers draw, so they read this separate copy, which stays
    // unchanged until the replay ends.
    const Panel layout = panel;  // the places; each frame brings its runs
    return write_replay({.runs = &panel.runs,
                         .width = panel.width,
                         .height = panel.height + caption,
                         .draw =
                             [&layout](const std::vector<GaugeRun>& runs, Pictures& pictures, double t) {
                                 Panel frame = layout;
                                 frame.runs = runs;
                                 return replay_frame(std::move(frame), pictures, t);
                             }},
                        pictures, timeline, output, every, progress, threads);
}

}  // namespace bench
