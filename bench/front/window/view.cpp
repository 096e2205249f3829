/*
 * Ties the parts of the live window together: it opens the first build, reloads it when its files
 * change, and follows each input or clock tick with updates, a repaint and the state file.
 * open_view must succeed before the other functions are used, since the title, the showing line
 * and the reload read the loaded build. tick is the driver: it reloads first, then makes the
 * updates due. Whatever the path, the picture is painted before the state is written, so a reader
 * of the state file can rely on the window.
 */
#include "bench/front/window/view.h"

#include <algorithm>
#include <ostream>

#include "bench/front/cli.h"
#include "bench/front/window/paint.h"
#include "bench/sim/module_values.h"

namespace bench {

namespace {

// The build loaded again. Its error, if it fails, is shown over the last good
// build; a start-up routine that never returned ends the window.
void reload_view(View& view) {
    // Copied before the reload, so that carry_placing still has the old build's edits and base
    // when it fits them to the new one.
    const std::vector<LineEdit> unsaved = unsaved_edits(view);
    const std::string old_base = view.placing.base;
    try {
        reload(view.build);
        view.error = first_stopped(*view.build.loaded);
        list_variables(view.variables, *view.build.loaded);
        // The hover holds a pointer to a mouse area of the build just replaced, so it must not
        // outlive it.
        view.hover = {};
        carry_placing(view, unsaved, old_base);
        share_client(view.window, view.viewport, view.build.loaded.get());
    } catch (const std::exception& error) {
        view.error = view_error(error.what());
        if (view.err) *view.err << view.error << std::endl;
        // The stuck routine holds the system's loader lock, which the window's
        // own drawing may need at any moment: rather than risk hanging, the
        // window ends with the error (exit 1).
        if (!stuck_loader().empty()) {
            // Set before the window goes, as tick checks it to leave the view alone afterwards.
            // The state is written first so that a waiting test still sees the error.
            view.stuck = true;
            write_state(view);
            DestroyWindow(view.window);
        }
    }
}

// FILE in the folder of `path`: "a/panel.cfg", "view.values" -> "a/view.values".
std::string beside(const std::string& path, const std::string& file) {
    // Either slash counts, and it stays in the result. A path with no folder gives the bare file
    // name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? file : path.substr(0, slash + 1) + file;
}

}  // namespace

bool open_view(View& view, const Options& options, std::ostream& err) {
    view.build.source = {.path = options.module, .names = options.gauges, .cfg_path = options.cfg,
                         .window_name = options.window, .gauges_folder = options.gauges_folder,
                         .program_folder = program_folder()};
    // A zoom given on the command line turns fitting off; otherwise share_client would replace it
    // with the fitted one.
    view.viewport.fit = !options.zoom;
    view.viewport.zoom = options.zoom.value_or(1);
    if (!options.cfg.empty()) view.viewport.page = Page::gauges;
    view.clock.updates_per_key = options.updates_per_key;
    view.state.path = options.state;
    // Without a path to save to, the values go beside the panel.cfg if there is one, else beside
    // the module.
    view.saving.path = options.save.empty() ? beside(options.cfg.empty() ? options.module : options.cfg, "view.values")
                                            : options.save;
    remove_stale_copies();
    try {
        view.build.loaded = load(view.build);
        view.build.stamps = stamps(view.build);
        view.build.loads = 1;
        view.error = first_stopped(*view.build.loaded);
        if (!view.build.loaded->cfg_errors.empty()) err << view.build.loaded->cfg_errors << "\n";
        start_values(options, view.build.loaded->module(), true, err);
        if (!options.flight.empty()) {
            // Still inside the try: an exception while loading the flight is reported and refuses
            // the window, just as one from the module does.
            view.clock.replay = std::make_unique<Timeline>(load_timeline(options.flight));
            err << unread_warnings(tokens_of(*view.clock.replay), tokens_read(view.build.loaded->module()), options.flight,
                                   options.module);
        }
    } catch (const std::exception& error) {
        err << view_error(error.what()) << "\n";
        return false;
    }
    list_variables(view.variables, *view.build.loaded);
    start_placing(view);
    // Only the pointer is kept, so the stream must live as long as the view. reload_view reports
    // later errors to it.
    view.err = &err;
    return true;
}

std::string shown_path(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string window_title(const View& view) {
    std::string title = "gaugebench view - " + shown_path(view.build.source.path);
    // No layout means no panel.cfg window is shown, and the title ends with the module.
    if (const WindowLayout* layout = view.build.loaded->layout.get())
        title += " - " + shown_path(view.build.source.cfg_path) + " [" + layout->window->section + "]";
    return title;
}

std::string showing_line(const View& view) {
    const Loaded& loaded = *view.build.loaded;
    const WindowLayout* layout = loaded.layout.get();
    // The gauges of each module, the module given first by its path.
    std::string line = "gaugebench view: showing ";
    for (const auto& module : loaded.modules.modules) {
        // Without a layout the gauges are simply those of the runs. With one, a module counts the
        // gauges placed from it that have a run; a placed gauge without one has a negative index.
        size_t count = layout ? 0 : loaded.runs().size();
        if (layout)
            for (const PlacedGauge& placed : layout->gauges) count += placed.run >= 0 && placed.module == module.get();
        const bool given = module.get() == loaded.modules.given();
        // The given module is named even with no gauges; others are left out then.
        if (!given && !count) continue;
        line += given ? std::to_string(count) + " gauge" + (count == 1 ? "" : "s") + " of " + view.build.source.path
                      : ", " + std::to_string(count) + " of " + module->name;
    }
    if (layout) line += " on [" + layout->window->section + "] of " + view.build.source.cfg_path;
    return line + "; Escape closes";
}

void update_all(View& view, int count) {
    if (view.build.loaded)
        update_all(*view.build.loaded, view.clock, view.variables, view.events, view.error, count);
}

void input_done(View& view, bool updates) {
    ++view.state.inputs;
    // Makes none when the clock drives the updates, since updates_per_key is 0 then.
    if (updates) update_all(view, view.clock.updates_per_key);
    InvalidateRect(view.window, nullptr, FALSE);
    // Paints now instead of when the message queue runs dry, and GdiFlush completes the batched
    // drawing. Only then is the new input count written, so a test that sees it finds the picture
    // already up to date.
    UpdateWindow(view.window);
    GdiFlush();
    write_state(view);
}

void tick(View& view) {
    if (changed_and_settled(view.build, GetTickCount())) {
        // Read before may_reload, which can change it: the refusal is then shown once, not at
        // every tick while the files stay changed.
        const bool told = view.placing.disk_changed;
        if (!may_reload(view)) {
            if (!told) input_done(view, false);  // says why not
        } else {
            reload_view(view);
            // The window has been destroyed, so nothing below may touch it.
            if (view.stuck) return;
            input_done(view);
        }
    }
    // With a fixed number of updates per input, time makes none.
    if (view.clock.updates_per_key) return;
    const int count = updates_due(view.clock);
    if (!count) return;
    update_all(view, count);
    InvalidateRect(view.window, nullptr, FALSE);
    // Without a state file nobody waits for the picture, so the repaint is left to the message
    // queue.
    if (!view.state.path.empty()) {
        UpdateWindow(view.window);
        write_state(view);
    }
}

}  // namespace bench
