#include "bench/designer/cfg_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <tuple>

#include "bench/core/bmp_file.h"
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

// Prints the findings of laying the window out, after those of reading the
// file when `reading`; true when one of them is an error.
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
        // Reading findings are printed once, with the first window.
        if (report(cfg, !reported, layout, err) || cfg.has_errors()) {
            err << cfg.path << ": nothing drawn; correct the errors above (gaugebench check --cfg lists every finding)\n";
            return 1;
        }
        reported = true;
        for (GaugeRun& run : layout.runs) settle(run);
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
    const std::vector<Finding> findings = lint_panel(cfg, module, pictures);
    int errors = 0;
    for (const Finding& finding : findings) {
        out << format(finding, cfg.path) << "\n";
        errors += finding.severity == Severity::error;
    }
    // The needle check on every gauge of this module as the panel shows it,
    // each size once.
    std::vector<std::tuple<GaugeHeader*, double, double>> checked;
    int rows = 0, misses = 0;
    for (const WindowSection& window : cfg.windows) {
        const WindowLayout layout = lay_out(cfg, window, &module, pictures);
        for (const PlacedGauge& placed : layout.gauges) {
            if (!placed.gauge) continue;
            const Placement at = layout.placement(placed);
            const std::tuple<GaugeHeader*, double, double> size{placed.gauge, at.kx, at.ky};
            if (std::find(checked.begin(), checked.end(), size) != checked.end()) continue;
            checked.push_back(size);
            if (placed.frame.width * at.kx > bmp_max_side || placed.frame.height * at.ky > bmp_max_side) {
                out << cfg.path << ":" << placed.line->line << ": " << placed.line->key
                    << " is drawn larger than the bench checks (" << bmp_max_side << " pixels); needle check left out\n";
                continue;
            }
            for (const RowCheck& row : check_gauge(placed.gauge, pictures, at.kx, at.ky)) {
                ++rows;
                if (row.ok()) continue;
                ++misses;
                char scale[64];
                std::snprintf(scale, sizeof scale, "drawn %.3g x %.3g times: ", at.kx, at.ky);
                out << cfg.path << ":" << placed.line->line << ": " << placed.line->key << " " << scale << format(row) << "\n";
            }
        }
    }
    const size_t warnings = findings.size() - size_t(errors);
    out << cfg.path << ": " << errors << " error" << (errors == 1 ? "" : "s") << ", " << warnings << " warning"
        << (warnings == 1 ? "" : "s") << "; needle check at the panel's sizes: " << rows << " calibration rows, " << misses
        << " missed\n";
    return errors || misses ? 1 : 0;
}

std::optional<std::vector<std::string>> dropped_file(const std::vector<std::string>& args,
                                                     const std::string& program_folder) {
    namespace fs = std::filesystem;
    if (args.empty() || args[0].empty() || args[0][0] == '-') return std::nullopt;
    const std::string& path = args[0];
    const std::string name = lower(fs::path(path).filename().string());
    const bool module_file = name.ends_with(".gau") || name.ends_with(".dll");
    std::error_code error;
    if ((!module_file && !name.ends_with(".cfg")) || !fs::is_regular_file(fs::path(path), error)) return std::nullopt;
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
