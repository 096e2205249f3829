#include "bench/designer/panel_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/core/text.h"

namespace bench {

namespace {

// Shortest form of a number of window units: "12", "12.5".
std::string units(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

std::string rect(double x, double y, double w, double h) {
    std::string out(1, '(');
    return out.append(units(x)).append(", ").append(units(y)).append(") ").append(units(w)).append(" x ").append(units(h));
}

std::string who(const PlacedGauge& placed) { return placed.line->key + " (" + placed.line->gauge + ")"; }

double overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// What a gauge covers in window units: for a gauge drawn live, all its images,
// those beyond its background too, scaled with it; for any other, the
// rectangle its line gives.
struct Covered {
    double x, y, width, height;
};
Covered covered(const WindowLayout& layout, const PlacedGauge& placed) {
    if (placed.run < 0) return {placed.x, placed.y, placed.width, placed.height};
    const GaugeRun& run = layout.runs[size_t(placed.run)];
    const double kx = placed.width / placed.frame.width, ky = placed.height / placed.frame.height;
    return {placed.x - placed.frame.origin.x * kx, placed.y - placed.frame.origin.y * ky, run.width * kx, run.height * ky};
}

}  // namespace

std::string nearest_name(const std::string& name, const std::vector<std::string>& names) {
    std::string best;
    double best_distance = 1e9;
    for (const std::string& candidate : names) {
        // Edit distance; a letter differing only in case costs half.
        std::vector<double> row(candidate.size() + 1);
        for (size_t j = 0; j < row.size(); ++j) row[j] = double(j);
        for (size_t i = 1; i <= name.size(); ++i) {
            double diagonal = row[0];
            row[0] = double(i);
            for (size_t j = 1; j <= candidate.size(); ++j) {
                const char a = name[i - 1], b = candidate[j - 1];
                const double change = a == b ? 0 : same_name(std::string(1, a), std::string(1, b)) ? 0.5 : 1;
                const double next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
                diagonal = row[j];
                row[j] = next;
            }
        }
        if (row.back() < best_distance) best_distance = row.back(), best = candidate;
    }
    return best_distance <= std::max(2.0, double(name.size()) / 3) ? best : std::string();
}

std::vector<Finding> lint_window(const WindowLayout& layout, const Module& module) {
    std::vector<Finding> findings;
    auto warn = [&](const PlacedGauge& placed, std::string text) {
        findings.push_back({Severity::warning, placed.line->line, who(placed) + " " + text});
    };
    std::vector<std::string> names;
    for (const GaugeHeader* gauge : gauges(module)) names.push_back(gauge->name);
    const std::string window = "[" + layout.window->section + "]";
    const double ww = layout.units_width, wh = layout.units_height;

    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        const PlacedGauge& placed = layout.gauges[i];
        const GaugeLine& line = *placed.line;
        if (placed.ours && !placed.gauge) {
            const std::string nearest = nearest_name(line.gauge, names);
            std::string known;
            for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
            findings.push_back({Severity::error, line.line,
                                line.key + ": " + line.module + " has no gauge \"" + line.gauge + "\"; " +
                                    (nearest.empty() ? "its gauges are " + known : "did you mean " + nearest + "?")});
        }

        // Within the window.
        if (!placed.sized) {
            if (line.x < 0 || line.y < 0 || line.x >= ww || line.y >= wh)
                warn(placed, "is placed at (" + units(line.x) + ", " + units(line.y) + "), outside " + window + ", which is " +
                                 units(ww) + " x " + units(wh));
        } else {
            const Covered c = covered(layout, placed);
            const double x1 = c.x + c.width, y1 = c.y + c.height;
            const bool none = x1 <= 0 || y1 <= 0 || c.x >= ww || c.y >= wh;
            const bool part = c.x < 0 || c.y < 0 || x1 > ww || y1 > wh;
            if (none || part)
                warn(placed, std::string("lies ") + (none ? "wholly" : "partly") + " outside " + window + ": it covers " +
                                 rect(c.x, c.y, c.width, c.height) + " and the window is " + units(ww) + " x " +
                                 units(wh));
        }
        if (!placed.gauge) continue;

        // Over other gauges of this module: the first named, and how many more.
        const PlacedGauge* first = nullptr;
        double first_across = 0, first_down = 0;
        int more = 0;
        for (size_t j = 0; j < i; ++j) {
            const PlacedGauge& other = layout.gauges[j];
            if (!other.gauge) continue;
            const double across = overlap(placed.x, placed.x + placed.width, other.x, other.x + other.width);
            const double down = overlap(placed.y, placed.y + placed.height, other.y, other.y + other.height);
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
                             (more ? " and " + std::to_string(more) + " more gauge" + (more == 1 ? "" : "s") + " of this module"
                                   : ""));

        // Its shape on the screen against its background's.
        const Placement at = layout.placement(placed);
        const double shape = at.kx / at.ky;
        if (std::fabs(shape - 1) > lint_aspect_tolerance) {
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
            if (r->kind != mouse_area || !r->handler) continue;
            ++areas;
            const double w = r->box.width * at.kx, h = r->box.height * at.ky;
            if (w < lint_click_pixels || h < lint_click_pixels) ++small;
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

std::vector<WindowLayout> lint_panel(const PanelCfg& cfg, const Module& module, Pictures& pictures,
                                     std::vector<Finding>& findings) {
    findings = cfg.findings;
    std::vector<WindowLayout> layouts;
    for (const WindowSection& window : cfg.windows) {
        layouts.push_back(lay_out(cfg, window, &module, pictures));
        const WindowLayout& layout = layouts.back();
        findings.insert(findings.end(), layout.findings.begin(), layout.findings.end());
        const auto more = lint_window(layout, module);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return layouts;
}

std::vector<Finding> lint_panel(const PanelCfg& cfg, const Module& module, Pictures& pictures) {
    std::vector<Finding> findings;
    lint_panel(cfg, module, pictures, findings);
    return findings;
}

}  // namespace bench
