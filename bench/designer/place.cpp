/*
 * Moves or resizes one gauge line of a panel.cfg, then reports what the lint finds on that line.
 * The request is matched against the parsed file first, so an unknown key throws before anything
 * is written. The edit works on the file's bytes, and the edited text is parsed and laid out again
 * so that the findings are those of the new numbers.
 */
#include "bench/designer/place.h"

#include <ostream>

#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/text.h"
#include "bench/designer/panel_lint.h"

namespace bench {

int place_gauge(const PlaceRequest& request, std::ostream& out) {
    const PanelCfg cfg = read_panel_cfg(request.cfg);
    const ModuleSearch search{.given = request.module, .gauges_folder = request.gauges_folder,
                              .program_folder = request.program_folder};
    PanelModules modules = load_panel_modules(cfg, search);
    const WindowSection& window = pick_window(cfg, request.window);
    const GaugeLine* line = nullptr;
    std::string keys;
    // No break at the match: the first of two equal keys is taken, and the loop goes on to list
    // every key for the error.
    for (const GaugeLine& gauge : window.gauges) {
        if (!line && same_name(gauge.key, request.key)) line = &gauge;
        keys += (keys.empty() ? "" : ", ") + gauge.key + " (" + gauge.gauge + ")";
    }
    if (!line)
        throw Error(cfg.path + ": [" + window.section + "] has no gauge line " + in_quotes(request.key) + "; " +
                    (keys.empty() ? "it has none" : "its gauge lines are " + keys));

    // These merged numbers serve only the messages; a width or height not given keeps the line's
    // own. A line at 10,20 sized 100,50 and asked to go to 30,40 reads 30,40 sized 100,50.
    GaugeNumbers numbers = numbers_of(*line);
    numbers.x = request.numbers.x, numbers.y = request.numbers.y;
    if (request.numbers.width) numbers.width = request.numbers.width;
    if (request.numbers.height) numbers.height = request.numbers.height;
    const std::string where = prefix({.file = cfg.path, .line = line->line, .column = 0}) + line->key + " (" +
                              line->module_path + "!" + line->gauge + "): ";
    const std::string bytes = read_file(cfg.path, "panel.cfg");
    const std::string edited = edit_gauge_lines(bytes, cfg.path, {{line->line, request.numbers}});
    if (edited == bytes) {
        out << where << "already at " << numbers_text(numbers) << "; the file is left as it is\n";
        return 0;
    }
    replace_keeping_backup(cfg.path, bytes, edited);
    out << where << numbers_text(numbers_of(*line)) << " -> " << numbers_text(numbers) << "\n"
        << backup_path(cfg.path) << ": the file as it was\n";

    // What the lint finds on the line now.
    const PanelCfg now = parse_panel_cfg(edited, cfg.path);
    // The window picked points into cfg, so its index is used to find the same window in the new
    // parse.
    const WindowSection& shown = now.windows[size_t(&window - cfg.windows.data())];
    const WindowLayout layout = lay_out(now, shown, modules);
    std::vector<Finding> findings = layout.findings;
    const std::vector<Finding> lint = lint_window(layout, modules);
    findings.insert(findings.end(), lint.begin(), lint.end());
    int count = 0;
    for (const Finding& finding : findings)
        if (finding.line == line->line) out << format(finding, cfg.path) << "\n", ++count;
    if (!count) out << prefix({.file = cfg.path, .line = line->line, .column = 0}) << "no finding\n";
    return 0;
}

}  // namespace bench
