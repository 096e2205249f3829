/*
 * Finds mistakes in how a panel.cfg places its gauges and in how their needles point at the sizes
 * drawn. lint_panel() lays out each window, joins the findings of reading, layout and
 * lint_window(), and hands back the layouts, which check_needles() then needs. Positions and sizes
 * in the findings are mostly in window units; the layout's kx() and ky() turn these into screen
 * pixels, and a gauge's placement gives its stretch from background to screen pixels. Each finding
 * carries the number of a line in the panel.cfg, by which the findings can be sorted together.
 */
#include "bench/designer/panel_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "bench/core/bmp_file.h"
#include "bench/core/text.h"
#include "bench/sim/check.h"

namespace bench {

namespace {

// Shortest form of a number of window units: "12", "12.5".
std::string units(double value) {
    char text[32];
    // Rounding noise below 1e-9 is printed as 0, which also keeps "-0" and "1e-17" out of the
    // messages.
    std::snprintf(text, sizeof text, "%.4g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

std::string rect(double x, double y, double w, double h) {
    std::string out(1, '(');
    return out.append(units(x)).append(", ").append(units(y)).append(") ").append(units(w)).append(" x ").append(units(h));
}

std::string who(const PlacedGauge& placed) { return placed.line->key + " (" + placed.line->gauge + ")"; }

// The length two spans share: 0 to 10 and 8 to 20 give 10 - 8 = 2. Spans that only touch give 0,
// and spans apart give minus the gap between them.
double overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// What a gauge covers in window units: for a gauge drawn live, all its images,
// those beyond its background too, scaled with it; for any other, the
// rectangle its line gives.
struct Covered {
    double x, y, width, height;
};
Covered covered(const WindowLayout& layout, const PlacedGauge& placed) {
    // A gauge that is not drawn live has no run and perhaps no background, so this must come
    // before the division by the frame's size.
    if (placed.run < 0) return {placed.x, placed.y, placed.width, placed.height};
    const GaugeRun& run = layout.runs[size_t(placed.run)];
    // Window units for each pixel of the background. A background 100 wide placed 50 wide gives kx
    // = 0.5; with its origin 10 pixels into a run 130 wide and the gauge placed at x = 200, the
    // images cover 65 units from x = 195.
    const double kx = placed.width / placed.frame.width, ky = placed.height / placed.frame.height;
    return {placed.x - placed.frame.origin.x * kx, placed.y - placed.frame.origin.y * ky, run.width * kx, run.height * ky};
}

std::string list_text(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

}  // namespace

// Works out the edit distance to each candidate with a single row of the usual table and returns
// the nearest, or an empty string when none is near enough or there are no names.
std::string nearest_name(const std::string& name, const std::vector<std::string>& names) {
    std::string best;
    double best_distance = 1e9;
    for (const std::string& candidate : names) {
        // Edit distance; a letter differing only in case costs almost
        // nothing, so that a slip of case is always near and an exact match
        // still nearer.
        std::vector<double> row(candidate.size() + 1);
        // The cost of making the first j letters of the candidate out of nothing.
        for (size_t j = 0; j < row.size(); ++j) row[j] = double(j);
        for (size_t i = 1; i <= name.size(); ++i) {
            // The value up and to the left of the cell being filled. row[j] overwrites the
            // previous line's value as it goes, so that value is saved here first for the next
            // column.
            double diagonal = row[0];
            row[0] = double(i);
            for (size_t j = 1; j <= candidate.size(); ++j) {
                const char a = name[i - 1], b = candidate[j - 1];
                const double change = a == b ? 0 : same_name(std::string(1, a), std::string(1, b)) ? 0.01 : 1;
                const double next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
                diagonal = row[j];
                row[j] = next;
            }
        }
        // Strictly less, so that of two equally near names the first in the list is kept.
        if (row.back() < best_distance) best_distance = row.back(), best = candidate;
    }
    // Up to 2 edits, or a third of the name's length if that is more: 4 for 12 letters. "Fuell"
    // against "fuel" costs 0.01 for the case and 1 for the extra letter, 1.01 in all, and is near
    // enough.
    return best_distance <= std::max(2.0, double(name.size()) / 3) ? best : std::string();
}

// Tells three cases apart in this order: a file was found but did not load, the name could not be
// looked for at all, or no file was found. The last is an error when a known name is near, as that
// suggests a slip in spelling, and otherwise a warning.
Finding module_finding(const GaugeLine& line, const PanelModule& module, const PanelModules& modules) {
    const std::string head = line.key + ": ";
    if (!module.file.empty())
        return {Severity::error, line.line, head + "cannot load module " + module.name + ": " + module.fault +
                                                "; its gauges are drawn as boxes"};
    if (!module.fault.empty())
        return {Severity::error, line.line, head + "module " + in_quotes(module.written) + " cannot be looked for: " + module.fault};
    const std::string text = head + "found no module " + module.name + ": looked for " + module_files_text(module.written) + " in " +
                             list_text(modules.folders) + "; ";
    if (const std::string nearest = nearest_name(module.name, modules.known); !nearest.empty())
        return {Severity::error, line.line, text + "did you mean " + nearest + "?"};
    return {Severity::warning, line.line,
            text + "its gauges are drawn as boxes, unchecked (--gauges DIR looks in the simulator's Gauges folder first)"};
}

std::vector<Finding> lint_window(const WindowLayout& layout, const PanelModules& modules) {
    std::vector<Finding> findings;
    auto warn = [&](const PlacedGauge& placed, std::string text) {
        findings.push_back({Severity::warning, placed.line->line, who(placed) + " " + text});
    };
    const std::string window = "[" + layout.window->section + "]";
    const double ww = layout.units_width, wh = layout.units_height;
    std::vector<const PanelModule*> told;  // modules whose absence this window has reported

    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& placed = layout.gauges[i];
        const GaugeLine& line = *placed.line;
        const PanelModule* module = placed.module;
        // Several gauge lines may name the same missing module; it is told once for each window,
        // at the first of them.
        if (module && !module->loaded() && std::find(told.begin(), told.end(), module) == told.end()) {
            told.push_back(module);
            findings.push_back(module_finding(line, *module, modules));
        }
        // The module is loaded but has no gauge of this name. The message suggests a near name, or
        // lists all the names when none is near.
        if (placed.ours && !placed.gauge) {
            std::vector<std::string> names;
            for (const GaugeHeader* gauge : gauges(module->module)) names.push_back(gauge->name);
            const std::string nearest = nearest_name(line.gauge, names);
            std::string known;
            for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
            findings.push_back({Severity::error, line.line,
                                line.key + ": " + line.module + " has no gauge \"" + line.gauge + "\"; " +
                                    (nearest.empty() ? "its gauges are " + known : "did you mean " + nearest + "?")});
        }

        // Within the window.
        if (!placed.sized) {
            // Without a size only the corner can be tested. The right and bottom edges are already
            // outside: in a window 640 wide, x = 640 is out and 639 is in.
            if (line.x < 0 || line.y < 0 || line.x >= ww || line.y >= wh)
                warn(placed, "is placed at (" + units(line.x) + ", " + units(line.y) + "), outside " + window + ", which is " +
                                 units(ww) + " x " + units(wh));
        } else {
            const Covered c = covered(layout, placed);
            const double x1 = c.x + c.width, y1 = c.y + c.height;
            // In a window 640 wide, a gauge from 600 to 680 is partly outside, and one that starts
            // at 640 is wholly outside. `part` is true for the second as well, so the message asks
            // `none` first.
            const bool none = x1 <= 0 || y1 <= 0 || c.x >= ww || c.y >= wh;
            const bool part = c.x < 0 || c.y < 0 || x1 > ww || y1 > wh;
            if (none || part)
                warn(placed, std::string("lies ") + (none ? "wholly" : "partly") + " outside " + window + ": it covers " +
                                 rect(c.x, c.y, c.width, c.height) + " and the window is " + units(ww) + " x " +
                                 units(wh));
        }
        // Over other gauges, boxes too: the first named, and how many more.
        if (placed.sized) {
            const PlacedGauge* first = nullptr;
            double first_across = 0, first_down = 0;
            int more = 0;
            // Looks at earlier gauges only, so that each overlapping pair is told once, at the
            // later of the two.
            for (size_t j = 0; j < i; ++j) {
                const PlacedGauge& other = layout.gauges[j];
                if (!other.sized) continue;
                // Compares the placed rectangles and not what covered() gives, so images that
                // reach beyond a background do not count as an overlap.
                const double across = overlap(placed.x, placed.x + placed.width, other.x, other.x + other.width);
                const double down = overlap(placed.y, placed.y + placed.height, other.y, other.y + other.height);
                // Gauges set edge to edge share 0 units, or a trace more after rounding; neither
                // is an overlap.
                if (across <= 1e-9 || down <= 1e-9) continue;
                if (first) {
                    ++more;
                    continue;
                }
                first = &other, first_across = across, first_down = down;
            }
            if (first)
                warn(placed, "overlaps " + who(*first) + " of line " + std::to_string(first->line->line) + " by " +
                                 units(first_across) + " x " + units(first_down) +
                                 (more ? " and " + std::to_string(more) + " more gauge" + (more == 1 ? "" : "s") : ""));
        }
        // What follows needs the gauge's background and mouse areas, which a box does not have.
        if (!placed.gauge) continue;

        // Its shape on the screen against its background's.
        const Placement at = layout.placement(placed);
        // 1 when both directions are stretched alike; 1.2 across against 1.0 down is told as "20 %
        // wider".
        const double shape = at.kx / at.ky;
        if (std::fabs(shape - 1) > lint_aspect_tolerance) {
            // The height that gives the same stretch as the width. 50 units at 2 pixels a unit are
            // 100 pixels; over a background of 100 x 80 that is a stretch of 1, so 80 pixels down,
            // or 40 units.
            const double height = placed.width * layout.kx() * placed.frame.height / placed.frame.width / layout.ky();
            char text[200];
            std::snprintf(text, sizeof text, "is drawn %.0f %% %s than its background's shape (%d x %d); for width %s give height %s",
                          std::fabs(shape - 1) * 100, shape > 1 ? "wider" : "narrower", placed.frame.width,
                          placed.frame.height, units(placed.width).c_str(), units(height).c_str());
            warn(placed, text);
        }

        // Mouse areas large enough to hit.
        double smallest_w = 1e9, smallest_h = 1e9;
        int small = 0, areas = 0;
        for (const MouseRect* r = placed.gauge->mouse_rects; r && r->kind != mouse_end && areas < 1000; ++r) {
            // An area without a handler does nothing when clicked, so its size does not matter.
            if (r->kind != mouse_area || !r->handler) continue;
            ++areas;
            const double w = r->box.width * at.kx, h = r->box.height * at.ky;
            if (w < lint_click_pixels || h < lint_click_pixels) ++small;
            // Width and height are tracked apart and over all the areas counted, so the smallest
            // size told may join the width of one area with the height of another.
            smallest_w = std::min(smallest_w, double(r->box.width));
            smallest_h = std::min(smallest_h, double(r->box.height));
        }
        if (small) {
            // The size at which the narrowest and the lowest area reach the limit.
            const double need = std::max(lint_click_pixels / smallest_w / at.kx, lint_click_pixels / smallest_h / at.ky);
            char text[240];
            std::snprintf(text, sizeof text,
                          "is too small to click: %d of its %d mouse areas are under %.0f x %.0f screen pixels (the smallest "
                          "%.1f x %.1f); make it at least %s x %s",
                          small, areas, lint_click_pixels, lint_click_pixels, smallest_w * at.kx, smallest_h * at.ky,
                          units(std::ceil(placed.width * need)).c_str(), units(std::ceil(placed.height * need)).c_str());
            warn(placed, text);
        }
    }
    return findings;
}

std::vector<WindowLayout> lint_panel(const PanelCfg& cfg, PanelModules& modules, std::vector<Finding>& findings) {
    // Replaces whatever the caller had in `findings`, so findings from elsewhere have to be added
    // after this call.
    findings = cfg.findings;
    std::vector<WindowLayout> layouts;
    for (const WindowSection& window : cfg.windows) {
        layouts.push_back(lay_out(cfg, window, modules));
        // Refers into the vector, so it must not be used after the next push_back, which may move
        // the layouts.
        const WindowLayout& layout = layouts.back();
        findings.insert(findings.end(), layout.findings.begin(), layout.findings.end());
        const auto more = lint_window(layout, modules);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    // Stable: findings on the same line stay in the order added, with those of reading first, then
    // those of layout and lint for each window.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return layouts;
}

std::vector<Finding> lint_panel(const PanelCfg& cfg, PanelModules& modules) {
    std::vector<Finding> findings;
    lint_panel(cfg, modules, findings);
    return findings;
}

namespace {

// "12.5" for a dial value, as the face's numerals would give it.
std::string value_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// What the rows missed, in words: "loses its 0 mark (needle 0x2500, row 1)
// and its 0 and 12 marks (needle 0x2600, rows 1 and 7)", "points needle
// 0x2500 3.2 deg off its 0 mark (row 1)", "draws needle 0x2500 4 px outside
// its background at 60 (row 5)"; at most `most_told` needles' worth, and
// how many more rows.
constexpr size_t most_told = 3;

// Takes the misses in order and makes one phrase at a time: outside the background first, then a
// wrong angle, and what is left as a lost mark. Only misses that stand next to each other are
// joined, so the same needle may get more than one phrase.
std::string misses_text(const std::vector<RowCheck>& misses) {
    std::vector<std::string> lost, other;
    size_t told = 0, rows_told = 0;
    // `told` counts phrases and `i` counts rows. Each branch must move `i` on, as the loop itself
    // does not.
    for (size_t i = 0; i < misses.size() && told < most_told; ++told) {
        const RowCheck& row = misses[i];
        const std::string at = "(row " + std::to_string(row.row) + ")";
        if (!row.inside_ok) {
            other.push_back("draws " + row.needle + " " + std::to_string(row.outside) + " px outside its background at " +
                            value_text(row.value) + " " + at);
            ++i, ++rows_told;
        } else if (!row.needle_ok) {
            char off[32];
            // A needle without a measured angle has NaN here; it is told as 180.0 deg off, so that
            // "nan" does not reach the message.
            std::snprintf(off, sizeof off, "%.1f", std::isnan(row.drawn) ? 180.0 : angle_between(row.drawn, row.expected));
            other.push_back("points " + row.needle + " " + off + " deg off its " + value_text(row.value) + " mark " + at);
            ++i, ++rows_told;
        } else {
            // The marks of one needle lost together, in one phrase.
            std::vector<std::string> values, rows;
            for (; i < misses.size() && misses[i].needle == row.needle && misses[i].inside_ok && misses[i].needle_ok; ++i)
                values.push_back(value_text(misses[i].value)), rows.push_back(std::to_string(misses[i].row));
            rows_told += rows.size();
            lost.push_back("its " + list_text(values) + (values.size() == 1 ? " mark (" : " marks (") + row.needle +
                           (rows.size() == 1 ? ", row " : ", rows ") + list_text(rows) + ")");
        }
    }
    std::vector<std::string> parts = other;
    // The lost marks go first, ahead of the other phrases, whatever the order of the rows.
    if (!lost.empty()) parts.insert(parts.begin(), "loses " + list_text(lost));
    // Five needles that each point wrong in one row give three phrases and "and 2 more rows".
    const size_t more = misses.size() - rows_told;
    return list_text(parts) + (more ? " and " + std::to_string(more) + " more row" + (more == 1 ? "" : "s") : "");
}

// The needle check of a gauge stretched kx by ky times; none when it is drawn
// larger than the bench checks.
std::optional<std::vector<RowCheck>> check_at(const PlacedGauge& placed, double kx, double ky) {
    // Tested before the check is run, so that no gauge is drawn larger than bmp_max_side; the
    // caller gets nullopt and not an empty list.
    if (placed.frame.width * kx > bmp_max_side || placed.frame.height * ky > bmp_max_side) return std::nullopt;
    return check_gauge(placed.gauge, placed.module->pictures, kx, ky);
}

bool all_pass(const std::optional<std::vector<RowCheck>>& rows) {
    // A size too large to check counts as not passing, so that it is never given as advice.
    return rows && std::all_of(rows->begin(), rows->end(), [](const RowCheck& row) { return row.ok(); });
}

// The advice of a needle finding: the smallest size, in window units at the
// drawn shape, from which every size up passes. Sizes are tried a unit of
// width at a time down from the top (where the gauge is drawn at least its
// own size each way; needle_search_reach times the size drawn when it is
// that large already) to the first that misses, the sizes between the size
// drawn and that top being where the marks come and go.
std::string passing_size(const WindowLayout& layout, const PlacedGauge& placed) {
    const double shape = placed.height / placed.width;
    // Whole units, as the advice prints them, and at least 1, so that a very flat gauge does not
    // get a height of 0.
    auto height_at = [&](double width) { return std::max(1.0, std::round(width * shape)); };
    auto passes = [&](double width) {
        // Window units times the layout's scale are screen pixels; divided by the background's
        // pixels they give the stretch.
        return all_pass(check_at(placed, width * layout.kx() / placed.frame.width,
                                 height_at(width) * layout.ky() / placed.frame.height));
    };
    auto size = [&](double width) { return units(width) + " x " + units(height_at(width)); };
    // The width at which neither direction is shrunk. With a background of 100 x 80, half a pixel
    // a unit and a shape of 0.8, across needs 200 units and down needs 160 / 0.8 = 200, so own is
    // 200.
    const double own = std::ceil(std::max(placed.frame.width / layout.kx(), placed.frame.height / layout.ky() / shape));
    const double top = own > placed.width ? own : std::ceil(needle_search_reach * placed.width);
    if (!passes(top)) return "no size up to " + size(top) + " passes";
    // Goes down to the first size that misses, not to the smallest that passes: from 200 with a
    // miss at 150 the answer is 151, even if 140 would pass. It stays above the size drawn, which
    // is known to miss, and each step is a full needle check.
    double width = top;
    while (width - 1 > placed.width && passes(width - 1)) --width;
    return "draw it at least " + size(width);
}

}  // namespace

NeedleFindings check_needles(const std::vector<WindowLayout>& layouts) {
    NeedleFindings result;
    // The result depends on the gauge and its stretch, so the same gauge at the same stretch in
    // another window is not checked or counted again.
    std::set<std::tuple<GaugeHeader*, double, double>> checked;
    // What a gauge's records say does not depend on its size, so these are kept by gauge alone.
    std::set<GaugeHeader*> read;
    auto add = [&](Severity severity, const PlacedGauge& placed, const std::string& text) {
        result.findings.push_back({severity, placed.line->line, text});
    };
    for (const WindowLayout& layout : layouts)
        for (const PlacedGauge& placed : layout.gauges) {
            if (!placed.gauge) continue;
            const Placement at = layout.placement(placed);
            if (!checked.insert({placed.gauge, at.kx, at.ky}).second) continue;
            // What its records say, once for each gauge, at its first line.
            if (read.insert(placed.gauge).second)
                for (const ReadingCheck& reading : check_readings(placed.gauge)) {
                    if (!reading.ok())
                        add(Severity::error, placed,
                            who(placed) + ": " + reading.element + " cannot move: its calibration rows point one way");
                    for (uint32_t token : reading.unknown)
                        add(Severity::warning, placed,
                            who(placed) + ": " + reading.element + " reads token " + std::to_string(token) +
                                ", which is not in the catalogue");
                }
            // An Error from one gauge becomes a finding on its line, and the check goes on with
            // the next gauge.
            try {
                const std::optional<std::vector<RowCheck>> rows = check_at(placed, at.kx, at.ky);
                if (!rows) {
                    add(Severity::warning, placed,
                        who(placed) + " is drawn larger than the bench checks (" + std::to_string(bmp_max_side) +
                            " pixels each way); its needle check is left out");
                    continue;
                }
                std::vector<RowCheck> misses;
                for (const RowCheck& row : *rows)
                    if (!row.ok()) misses.push_back(row);
                // Counted before the advice is looked for, so the totals cover the size drawn and
                // not the sizes that passing_size() tries.
                result.rows += int(rows->size());
                result.missed += int(misses.size());
                if (!misses.empty())
                    add(Severity::warning, placed,
                        placed.line->gauge + " at " + units(placed.width) + " x " + units(placed.height) + " " +
                            misses_text(misses) + "; " + passing_size(layout, placed));
            } catch (const Error& error) {
                add(Severity::error, placed, who(placed) + " could not be checked: " + error.what());
            }
        }
    return result;
}

}  // namespace bench
