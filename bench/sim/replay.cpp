#include "bench/sim/replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "bench/core/files.h"
#include "bench/core/picture_file.h"
#include "bench/sim/module_values.h"
#include "bench/sim/panel.h"

namespace bench {

void play(const Timeline& timeline, std::vector<GaugeRun>& runs, const std::function<void(int k)>& after) {
    apply(values_at(timeline, timeline.start));
    for (GaugeRun& run : runs) settle(run);
    const int updates = update_count(timeline);
    for (int k = 0; k < updates; ++k) {
        apply(values_at(timeline, update_time(timeline, k)));
        for (GaugeRun& run : runs) update(run);
        after(k);
    }
}

ReplayWritten write_replay(const Module& module, const Timeline& timeline, const std::vector<GaugeHeader*>& chosen,
                           const std::string& dir, int every, std::ostream* progress) {
    if (every < 1) throw Error("write every 1st or later update, not every " + std::to_string(every));
    std::error_code fault;
    std::filesystem::create_directories(file_path(dir), fault);
    if (fault) throw Error(dir + ": cannot make the folder for the frames: " + fault.message());
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel panel = start_panel(chosen.empty() ? gauges(module) : chosen, pictures);
    constexpr int caption = 22;  // band above the panel for the time
    ReplayWritten written;
    written.updates = update_count(timeline);
    const int digits = std::max(4, int(std::to_string(written.updates / every).size()));
    play(timeline, panel.runs, [&](int k) {
        if (k % every) return;
        const Image sheet = draw_panel(panel, pictures);
        Image frame(sheet.width, sheet.height + caption, sheet.at(0, 0));
        std::copy(sheet.pixels.begin(), sheet.pixels.end(), frame.pixels.begin() + long(caption) * frame.width);
        char text[64];
        std::snprintf(text, sizeof text, "t = %5.1f s", update_time(timeline, k));
        draw_text(frame, 12, 6, text, 0xe6e6dc, 2);
        std::snprintf(text, sizeof text, "frame-%0*d.png", digits, written.frames);
        const std::string path = dir + (dir.ends_with("/") || dir.ends_with("\\") ? "" : "/") + text;
        write_png(frame, path);
        if (written.first.empty()) written.first = path;
        written.last = path;
        ++written.frames;
        if (progress && written.frames % 50 == 0)
            *progress << "  " << written.frames << " of " << (written.updates + every - 1) / every << " frames\n"
                      << std::flush;
    });
    return written;
}

}  // namespace bench
