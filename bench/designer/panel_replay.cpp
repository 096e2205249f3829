/*
 * Lays one window out once, then has write_replay play the timeline on it, with a callback that
 * paints the whole window for each frame. The layout points into the cfg and the module set, so
 * all three must live until the writing is done.
 */
#include "bench/designer/panel_replay.h"

#include <ostream>

#include "bench/designer/cfg_commands.h"
#include "bench/designer/panel_window.h"

namespace bench {

ReplayWritten write_window_replay(const Module& module, const Timeline& timeline, const WindowReplay& replay,
                                  std::ostream& err, int threads) {
    const PanelCfg cfg = read_panel_cfg(replay.cfg);
    const WindowSection& window = pick_window(cfg, replay.window);
    // The module's gauges alone move; the workers draw from its pictures.
    PanelModules modules = lent_module(module);
    Pictures& pictures = modules.given()->pictures;
    WindowLayout layout = lay_out(cfg, window, modules);
    // report stands first so that the window's findings are printed even when the cfg has errors
    // of its own.
    if (report(cfg, true, layout, err) || cfg.has_errors())
        err << cfg.path << ": [" << window.section
            << "] replayed without what the errors above leave out (gaugebench check --cfg lists every finding)\n";
    if (layout.runs.empty())
        err << "warning: " << cfg.path << ": [" << window.section << "] has no gauge of " << module_name(module.path)
            << ": nothing moves in the frames; pick another window with --window NAME\n";
    // The callback draws the runs it is handed, not layout.runs. It ignores the pictures passed,
    // as draw_window takes them from each placed gauge's module.
    return write_replay({.runs = &layout.runs,
                         .width = layout.width,
                         .height = layout.height,
                         .draw = [&layout](const std::vector<GaugeRun>& runs, Pictures&,
                                           double) { return draw_window(layout, runs); }},
                        pictures, timeline, replay.output, replay.every, &err, threads);
}

}  // namespace bench
