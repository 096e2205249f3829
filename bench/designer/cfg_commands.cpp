#include "bench/designer/cfg_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <tuple>

#include "bench/core/bmp_file.h"
#include "bench/core/files.h"
#include "bench/core/picture_file.h"
#include "bench/core/text.h"
#include "bench/sim/check.h"
#include "bench/designer/panel_lint.h"

namespace bench {

namespace {

// "out/panel.png" and "Window01" -> "out/panel-Window01.png".
std::string beside(const std::string& path, const std::string& section) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, cut) + "-" + section + path.substr(cut);
}

}  // namespace

bool report(const PanelCfg& cfg, bool reading, const WindowLayout& layout, std::ostream& err) {
    bool failed = false;
    const std::vector<Finding> none;
    for (const auto* list : {reading ? &cfg.findings : &none, &layout.findings})
        for (const Finding& finding : *list) {
            err << format(finding, cfg.path) << "\n";
            failed |= finding.severity == Severity::error;
        }
    return failed;
}

namespace {

// The first module the panel.cfg's gauge lines name that lies beside it or in
// the program's folder.
std::string module_for(const PanelCfg& cfg, const std::string& program_folder) {
    std::vector<std::string> modules;
    for (const WindowSection& window : cfg.windows)
        for (const GaugeLine& line : window.gauges) {
            std::string module = line.module;
            const std::string low = lower(module);
            if (!low.ends_with(".gau") && !low.ends_with(".dll")) module += ".gau";
            if (std::find(modules.begin(), modules.end(), module) == modules.end()) modules.push_back(module);
        }
    const std::string cfg_folder = cfg.folder.empty() ? "." : cfg.folder;
    for (const std::string& folder : {cfg_folder, program_folder})
        for (const std::string& module : modules)
            if (auto found = find_file(folder, module)) return *found;
    std::string names;
    for (const std::string& module : modules) names += (names.empty() ? "" : ", ") + module;
    throw Error(cfg.path + ": found no gauge module for it: looked for " +
                (names.empty() ? "the modules its gauge lines name (it has none)" : names) + " in " + cfg_folder +
                " and in " + program_folder + "; put the module beside the panel.cfg or give it: gaugebench view MODULE --cfg " +
                cfg.path);
}

}  // namespace

int draw_cfg_windows(const CfgPicture& options, std::ostream& out, std::ostream& err) {
    Module module = load_module(options.module);
    const PanelCfg cfg = read_panel_cfg(options.cfg);
    std::vector<const WindowSection*> windows;
    if (options.all_windows)
        for (const WindowSection& window : cfg.windows) windows.push_back(&window);
    else
        windows.push_back(&pick_window(cfg, options.window));
    start_values(options.start, module, err);
    Pictures pictures{.module = &module, .bitmaps = {}};
    bool reported = false;
    for (const WindowSection* window : windows) {
        WindowLayout layout = lay_out(cfg, *window, &module, pictures);
        // Reading findings are printed once, with the first window. What has
        // an error is left out of the picture, as the simulator leaves it
        // out; the rest is drawn.
        if (report(cfg, !reported, layout, err) || (!reported && cfg.has_errors()))
            err << cfg.path << ": [" << window->section
                << "] drawn without what the errors above leave out (gaugebench check --cfg lists every finding)\n";
        reported = true;
        settle_runs(layout.runs);
        const Image picture = draw_window(layout, pictures);
        const std::string path = options.all_windows ? beside(options.output, window->section) : options.output;
        write_picture(picture, path, options.scale);
        const size_t others = layout.gauges.size() - layout.runs.size();
        out << "wrote " << path << " (" << picture.width * options.scale << "x" << picture.height * options.scale << "): [" << window->section << "], "
            << layout.runs.size() << " gauge" << (layout.runs.size() == 1 ? "" : "s") << " of " << module_name(module.path)
            << " drawn";
        if (others) out << ", " << others << " other" << (others == 1 ? "" : "s") << " as boxes";
        out << "\n";
    }
    return 0;
}

int check_cfg(const std::string& module_path, const std::string& cfg_path, std::ostream& out) {
    Module module = load_module(module_path);
    const PanelCfg cfg = read_panel_cfg(cfg_path);
    Pictures pictures{.module = &module, .bitmaps = {}};
    std::vector<Finding> findings;
    const std::vector<WindowLayout> layouts = lint_panel(cfg, module, pictures, findings);
    // The needle check on every gauge of this module as the panel shows it,
    // each size once; what it cannot check is a finding too.
    std::set<std::tuple<GaugeHeader*, double, double>> checked;
    std::set<GaugeHeader*> read;
    std::vector<std::string> misses;
    int rows = 0, others = 0;
    for (const WindowLayout& layout : layouts)
        for (const PlacedGauge& placed : layout.gauges) {
            others += !placed.ours;
            if (!placed.gauge) continue;
            const Placement at = layout.placement(placed);
            if (!checked.insert({placed.gauge, at.kx, at.ky}).second) continue;
            const std::string who = placed.line->key + " (" + placed.line->gauge + ")";
            // What its records say, once for each gauge, at its first line.
            if (read.insert(placed.gauge).second)
                for (const ReadingCheck& reading : check_readings(placed.gauge)) {
                    if (!reading.ok())
                        findings.push_back({.severity = Severity::error, .line = placed.line->line,
                                            .text = who + ": " + reading.element + " cannot move: its calibration rows "
                                                    "point one way", .column = 0});
                    for (uint32_t token : reading.unknown)
                        findings.push_back({.severity = Severity::warning, .line = placed.line->line,
                                            .text = who + ": " + reading.element + " reads token " + std::to_string(token) +
                                                    ", which is not in the catalogue", .column = 0});
                }
            if (placed.frame.width * at.kx > bmp_max_side || placed.frame.height * at.ky > bmp_max_side) {
                findings.push_back({.severity = Severity::warning, .line = placed.line->line,
                                    .text = who + " is drawn larger than the bench checks (" + std::to_string(bmp_max_side) +
                                            " pixels each way); its needle check is left out", .column = 0});
                continue;
            }
            try {
                for (const RowCheck& row : check_gauge(placed.gauge, pictures, at.kx, at.ky)) {
                    ++rows;
                    if (row.ok()) continue;
                    char scale[64];
                    std::snprintf(scale, sizeof scale, "drawn %.3g x %.3g times: ", at.kx, at.ky);
                    misses.push_back(cfg.path + ":" + std::to_string(placed.line->line) + ": " + placed.line->key + " " + scale +
                                     format(row));
                }
            } catch (const Error& error) {
                findings.push_back({.severity = Severity::error, .line = placed.line->line,
                                    .text = who + " could not be checked: " + error.what(), .column = 0});
            }
        }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    int errors = 0;
    for (const Finding& finding : findings) {
        out << format(finding, cfg.path) << "\n";
        errors += finding.severity == Severity::error;
    }
    for (const std::string& miss : misses) out << miss << "\n";
    const size_t warnings = findings.size() - size_t(errors);
    out << cfg.path << ": " << errors << " error" << (errors == 1 ? "" : "s") << ", " << warnings << " warning"
        << (warnings == 1 ? "" : "s") << "; needle check at the panel's sizes: " << rows << " calibration rows, "
        << misses.size() << " missed";
    if (others) out << "; " << others << (others == 1 ? " gauge of another module" : " gauges of other modules") << " not checked";
    out << "\n";
    return errors || !misses.empty() ? 1 : 0;
}

std::optional<std::vector<std::string>> dropped_file(const std::vector<std::string>& args,
                                                     const std::string& program_folder) {
    namespace fs = std::filesystem;
    if (args.empty() || args[0].empty() || args[0][0] == '-') return std::nullopt;
    const std::string& path = args[0];
    const std::string name = lower(utf8(file_path(path).filename().u8string()));
    const bool module_file = name.ends_with(".gau") || name.ends_with(".dll");
    std::error_code error;
    if ((!module_file && !name.ends_with(".cfg")) || !fs::is_regular_file(file_path(path), error)) return std::nullopt;
    std::vector<std::string> view = {"view", path};
    if (!module_file) {
        const PanelCfg cfg = read_panel_cfg(path);
        view[1] = module_for(cfg, program_folder);
        view.insert(view.end(), {"--cfg", path});
    }
    view.insert(view.end(), args.begin() + 1, args.end());  // options, such as --zoom
    return view;
}

}  // namespace bench
