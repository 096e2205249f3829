/*
 * Draws the windows of a panel.cfg to picture files, prints its findings, and turns a dropped file
 * into a view command line. Drawing and checking both read the panel.cfg first and load its
 * modules from it; drawing then lays out, settles and writes one window at a time, while checking
 * gathers the findings of all windows before it prints them by line. Errors in the layout are
 * printed but do not stop the drawing. The return values are exit codes: 1 for a stopped gauge
 * when drawing, or for an error finding when checking.
 */
#include "bench/designer/cfg_commands.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "bench/core/bmp_file.h"
#include "bench/core/files.h"
#include "bench/core/picture_file.h"
#include "bench/core/text.h"
#include "bench/designer/panel_lint.h"

namespace bench {

namespace {

// "out/panel.png" and "Window01" -> "out/panel-Window01.png".
std::string beside(const std::string& path, const std::string& section) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, not to an extension: "out.d/panel" has its
    // slash at 5 and its dot at 3, so the cut is at the end and the result is
    // "out.d/panel-Window01".
    const size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, cut) + "-" + section + path.substr(cut);
}

}  // namespace

bool report(const PanelCfg& cfg, bool reading, const WindowLayout& layout, std::ostream& err) {
    bool failed = false;
    // Stands in for the reading findings when they are not wanted, so that both cases go through
    // the same loop.
    const std::vector<Finding> none;
    for (const auto* list : {reading ? &cfg.findings : &none, &layout.findings})
        for (const Finding& finding : *list) {
            err << format(finding, cfg.path) << "\n";
            failed |= finding.severity == Severity::error;
        }
    return failed;
}

namespace {

// The first module the panel.cfg's gauge lines name that is found.
std::string module_for(const PanelCfg& cfg, const std::string& program_folder) {
    const std::vector<std::string> folders = module_folders(cfg, {.given = {}, .gauges_folder = {}, .program_folder = program_folder});
    std::vector<std::string> names;
    for (const WindowSection& window : cfg.windows)
        for (const GaugeLine& line : window.gauges) {
            // An Error for one gauge line counts as not found: the search goes on with the next
            // line, and the files looked for still go into the message below.
            std::optional<std::string> found;
            try {
                found = find_module(line.module_path, folders);
            } catch (const Error&) {
            }
            if (found) return *found;
            const std::string files = module_files_text(line.module_path);
            // Gauge lines often share a module; each text is listed once, in the order first met.
            if (std::find(names.begin(), names.end(), files) == names.end()) names.push_back(files);
        }
    std::string looked, in;
    for (const std::string& name : names) looked += (looked.empty() ? "" : ", ") + name;
    // Joins the folders as a sentence would: three of them give "A, B and C".
    for (size_t i = 0; i < folders.size(); ++i) in += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    throw Error(cfg.path + ": found no gauge module for it: looked for " +
                (names.empty() ? "the modules its gauge lines name (it has none)" : looked) + " in " + in +
                "; put the module beside the panel.cfg or give it: gaugebench view MODULE --cfg " + cfg.path);
}

// "1 gauge of Brenik", "9 gauges of Brenik, 2 of Radios": the gauges drawn
// live, by module, the given one first.
std::string drawn_text(const WindowLayout& layout, const PanelModules& modules) {
    std::string text;
    for (const auto& module : modules.modules) {
        int count = 0;
        for (const PlacedGauge& placed : layout.gauges) count += placed.run >= 0 && placed.module == module.get();
        // A module with no gauge drawn live is passed over, except the given one, which is then
        // told as "0 gauges of" its name.
        if (!count && module.get() != modules.given()) continue;
        text += text.empty() ? std::to_string(count) + (count == 1 ? " gauge of " : " gauges of ")
                             : ", " + std::to_string(count) + " of ";
        text += module->name;
    }
    return text;
}

}  // namespace

int draw_cfg_windows(const CfgPicture& options, std::ostream& out, std::ostream& err) {
    const PanelCfg cfg = read_panel_cfg(options.cfg);
    PanelModules modules = load_panel_modules(
        cfg, {.given = options.module, .gauges_folder = options.gauges_folder, .program_folder = options.program_folder});
    std::vector<const WindowSection*> windows;
    if (options.all_windows)
        for (const WindowSection& window : cfg.windows) windows.push_back(&window);
    else
        windows.push_back(&pick_window(cfg, options.window));
    // The variables are set before any window is laid out and settled, so that the gauges settle
    // at these values.
    start_values(options.start, modules.given()->module, err);
    bool reported = false, stopped = false;
    for (const WindowSection* window : windows) {
        WindowLayout layout = lay_out(cfg, *window, modules);
        // Reading findings are printed once, with the first window. What has
        // an error is left out of the picture, as the simulator leaves it
        // out; the rest is drawn.
        if (report(cfg, !reported, layout, err) || (!reported && cfg.has_errors()))
            err << cfg.path << ": [" << window->section
                << "] drawn without what the errors above leave out (gaugebench check --cfg lists every finding)\n";
        reported = true;
        // One text for each run, indexed by placed.run; an empty one means that the run settled
        // without failing. Gauges drawn as boxes have a run below 0 and must not be used as an
        // index.
        const std::vector<std::string> errors = settle_runs(layout.runs);
        for (const PlacedGauge& placed : layout.gauges)
            if (placed.run >= 0 && !errors[size_t(placed.run)].empty()) {
                err << format({.severity = Severity::error, .line = placed.line->line,
                               .text = placed.line->key + " (" + placed.line->gauge + ") is drawn stopped, as it stood: " +
                                       errors[size_t(placed.run)], .column = 0},
                              cfg.path)
                    << "\n";
                stopped = true;
            }
        Image picture = draw_window(layout);
        // Goes over the finished picture, so it has to come after draw_window() and before the
        // picture is written.
        draw_stopped(picture, layout, errors);
        // With all windows drawn, each needs its own file name, or the next window would overwrite
        // the last.
        const std::string path = options.all_windows ? beside(options.output, window->section) : options.output;
        write_picture(picture, path, options.scale);
        // Each gauge drawn live has one run, so the difference is the boxes: 10 gauges with 8 runs
        // print "2 others as boxes".
        const size_t others = layout.gauges.size() - layout.runs.size();
        out << "wrote " << path << " (" << picture.width * options.scale << "x" << picture.height * options.scale << "): [" << window->section << "], "
            << drawn_text(layout, modules) << " drawn";
        if (others) out << ", " << others << " other" << (others == 1 ? "" : "s") << " as boxes";
        out << "\n";
    }
    // Findings of the layout do not count here; only a gauge whose routines failed makes the
    // command return 1.
    return stopped ? 1 : 0;
}

int check_cfg(const CfgCheck& options, std::ostream& out) {
    const PanelCfg cfg = read_panel_cfg(options.cfg);
    PanelModules modules = load_panel_modules(
        cfg, {.given = options.module, .gauges_folder = options.gauges_folder, .program_folder = options.program_folder});
    std::vector<Finding> findings;
    // Fills `findings` anew, so it has to run before the needle findings are added; its layouts
    // are what the needle check works on.
    const std::vector<WindowLayout> layouts = lint_panel(cfg, modules, findings);
    const NeedleFindings needles = check_needles(layouts);
    findings.insert(findings.end(), needles.findings.begin(), needles.findings.end());
    // Stable, so that on the same line the lint's findings stay ahead of those of the needle
    // check.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    int errors = 0, unchecked = 0;
    for (const Finding& finding : findings) {
        out << format(finding, cfg.path) << "\n";
        errors += finding.severity == Severity::error;
    }
    // A gauge of a module that is not loaded is counted once for each place it has in a window.
    for (const WindowLayout& layout : layouts)
        for (const PlacedGauge& placed : layout.gauges) unchecked += !placed.ours;
    // What is not an error is counted as a warning: 7 findings with 2 errors give 5 warnings.
    const size_t warnings = findings.size() - size_t(errors);
    out << cfg.path << ": " << errors << " error" << (errors == 1 ? "" : "s") << ", " << warnings << " warning"
        << (warnings == 1 ? "" : "s") << "; needle check at the panel's sizes: " << needles.rows << " calibration rows, "
        << needles.missed << " missed";
    if (unchecked)
        out << "; " << unchecked
            << (unchecked == 1 ? " gauge not checked: its module is not loaded" : " gauges not checked: their modules are not loaded");
    out << "\n";
    return errors ? 1 : 0;
}

std::optional<std::vector<std::string>> dropped_file(const std::vector<std::string>& args,
                                                     const std::string& program_folder) {
    namespace fs = std::filesystem;
    // An argument that starts with '-' is an option and never taken as a file, even if a file has
    // that name.
    if (args.empty() || args[0].empty() || args[0][0] == '-') return std::nullopt;
    const std::string& path = args[0];
    // Lower case, so that "PANEL.CFG" and "Gauge.GAU" are taken as well.
    const std::string name = lower(utf8(file_path(path).filename().u8string()));
    const bool module_file = name.ends_with(".gau") || name.ends_with(".dll");
    std::error_code error;
    // The form with an error_code does not throw for a path that cannot be examined; such a path
    // is then treated as no file.
    if ((!module_file && !name.ends_with(".cfg")) || !fs::is_regular_file(file_path(path), error)) return std::nullopt;
    std::vector<std::string> view = {"view", path};
    if (!module_file) {
        const PanelCfg cfg = read_panel_cfg(path);
        // The module goes into the place the dropped path had, and the path moves behind --cfg:
        // "panel.cfg --zoom 2" becomes "view MODULE --cfg panel.cfg --zoom 2".
        view[1] = module_for(cfg, program_folder);
        view.insert(view.end(), {"--cfg", path});
    }
    view.insert(view.end(), args.begin() + 1, args.end());  // options, such as --zoom
    return view;
}

}  // namespace bench
