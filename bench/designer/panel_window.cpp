/*
 * Lays out a panel window and draws it. lay_out reads the background, takes the window's size from
 * it where needed, and then places each line's gauge, starting a GaugeRun when a loaded module has
 * it. Positions stay in window units, and live gauges are turned into pixels by `placement`, which
 * drawing, the stopped marks and hit testing share so that they agree. PlacedGauge::run is an
 * index into layout.runs, so runs or errors passed in separately must keep that order. The layout
 * points to the cfg, window and modules, which must outlive it.
 */
#include "bench/designer/panel_window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "bench/core/bmp_file.h"
#include "bench/core/canvas.h"
#include "bench/core/text.h"
#include "bench/sim/panel.h"

namespace bench {

namespace {

constexpr int marker_reach = 4;                    // half the cross drawn for a gauge without a size
constexpr size_t most_kept_pixels = 1 << 22;       // of gauges stretched once for all their placements: 64 MB

// Drops what is off the canvas, so callers may pass marks that lie partly or wholly outside the
// window.
void blend_at(Image& canvas, int x, int y, const Pixel& over) {
    if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height) blend(canvas.at(x, y), over);
}

// The background: file_1024= when it can be found, else file=.
void read_background(WindowLayout& layout) {
    const WindowSection& window = *layout.window;
    // In order of preference. The entries point into the window section and are not copied.
    std::vector<const KeyValue*> candidates;
    if (window.file_1024) candidates.push_back(&*window.file_1024);
    if (window.file) candidates.push_back(&*window.file);
    std::string tried;
    for (const KeyValue* entry : candidates) {
        std::optional<std::string> found;
        try {
            found = find_file(layout.cfg->folder, entry->value);
        } catch (const Error& error) {
            // A refused name ends the search, as does a picture that cannot be read further down.
            // Only a file that is not there lets file= stand in for file_1024=.
            layout.findings.push_back({Severity::error, entry->line, entry->key + "=" + error.what()});
            return;
        }
        if (!found) {
            std::string name = layout.cfg->folder + entry->value;
            std::replace(name.begin(), name.end(), '\\', '/');
            tried += (tried.empty() ? "" : ", ") + name;
            // Names looked for in vain are listed too, so `files` holds more than the picture that
            // was used.
            layout.files.push_back(name);
            continue;
        }
        layout.files.push_back(*found);
        try {
            layout.background = read_bmp_file(*found);
            layout.background_path = *found;
        } catch (const Error& error) {
            layout.findings.push_back({Severity::error, entry->line, entry->key + "=" + entry->value + ": " + error.what()});
            return;
        }
        // Something was tried in vain and yet a file was found, so file_1024= was missing and
        // file= took its place.
        if (!tried.empty())
            layout.findings.push_back({Severity::warning, candidates.front()->line,
                                       candidates.front()->key + "=" + candidates.front()->value +
                                           " is not there (looked for " + tried + ", in any case); " + entry->key +
                                           "=" + entry->value + " is used"});
        return;
    }
    // With neither key given there is nothing to report here; size_window reports it if the size
    // cannot be had another way.
    if (!candidates.empty())
        layout.findings.push_back({Severity::error, candidates.back()->line,
                                   "the background is missing: looked for " + tried +
                                       " (names in any case); put the picture there or correct the name"});
}

void size_window(WindowLayout& layout) {
    const WindowSection& window = *layout.window;
    const Bitmap* background = layout.background ? &*layout.background : nullptr;
    // First the units that gauge positions are written in. When size_mm= has only a width, the
    // height follows the shape of the background: a width of 500 with a picture of 1000 x 600
    // gives 500 * 600 / 1000 = 300. With no shape to go by, the window is square.
    if (window.size_mm) {
        layout.units_width = window.size_mm->width;
        if (window.size_mm->height)
            layout.units_height = *window.size_mm->height;
        else if (background)
            layout.units_height = layout.units_width * background->height / background->width;
        else if (window.pixel_size)
            layout.units_height = layout.units_width * *window.pixel_size->height / window.pixel_size->width;
        else
            layout.units_height = layout.units_width;
    } else if (background) {
        layout.units_width = background->width, layout.units_height = background->height;
    } else if (window.pixel_size) {
        layout.units_width = window.pixel_size->width, layout.units_height = *window.pixel_size->height;
    } else {
        layout.findings.push_back({Severity::error, window.line,
                                   "[" + window.section + "] has no size_mm= and no background to take its size from; add "
                                   "size_mm=W,H (the units of its gauge positions)"});
        // An arbitrary but usable size, so that the layout can go on after the error.
        layout.units_width = 640, layout.units_height = 480;
    }
    // Now the size in pixels, where the background comes first even when size_mm= gave the units.
    // In the example above the window is drawn at 1000 x 600, two pixels to a unit.
    double width = layout.units_width, height = layout.units_height;
    if (background)
        width = background->width, height = background->height;
    else if (window.pixel_size)
        width = window.pixel_size->width, height = *window.pixel_size->height;
    if (width > bmp_max_side || height > bmp_max_side) {
        layout.findings.push_back({Severity::error, window.line,
                                   "[" + window.section + "] would be a picture of " + std::to_string(int(width)) + " x " +
                                       std::to_string(int(height)) + " pixels; the bench draws up to " +
                                       std::to_string(bmp_max_side) + " each way"});
        // Cut after the finding is written, so the message gives the size asked for. Each side is
        // cut on its own, so the shape may change.
        width = std::min(width, double(bmp_max_side)), height = std::min(height, double(bmp_max_side));
    }
    // At least one pixel each way, since a small size could round to 0.
    layout.width = std::max(1, int(std::lround(width)));
    layout.height = std::max(1, int(std::lround(height)));
}

// A rectangle outline, `ink` 1 px wide, and its fill; only what is on the canvas.
void draw_box(Image& canvas, int x0, int y0, int x1, int y1, uint32_t ink) {
    const Pixel fill = opaque(ink, 0.22f), edge = opaque(ink);
    // The corners are inclusive. The loops cover only the part on the canvas, so a huge box costs
    // no more than the window, while edges are judged by the true corners, so a box that is cut
    // off shows no edge where the window ends.
    for (int y = std::max(y0, 0); y <= std::min(y1, canvas.height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, canvas.width - 1); ++x)
            blend_at(canvas, x, y, x == x0 || x == x1 || y == y0 || y == y1 ? edge : fill);
}

void draw_placeholder(Image& canvas, const WindowLayout& layout, const PlacedGauge& placed) {
    // Only gauges without a run come here, so `ours` means that the module is loaded but has no
    // gauge of this name.
    const uint32_t ink = placed.ours ? unknown_colour : placeholder_colour;
    const int x = to_pixel(std::round(placed.x * layout.kx())), y = to_pixel(std::round(placed.y * layout.ky()));
    const std::string label = placed.line->module + "!" + placed.line->gauge + (placed.ours ? " ?" : "");
    if (!placed.sized) {
        for (int d = -marker_reach; d <= marker_reach; ++d) {
            blend_at(canvas, x + d, y, opaque(ink));
            blend_at(canvas, x, y + d, opaque(ink));
        }
        draw_text(canvas, x + marker_reach + 2, y - 3, label, ink);
        return;
    }
    // The far edge is rounded from the sum, not from a rounded width, so adjoining boxes neither
    // overlap nor leave a gap. At scale 1, x 10.4 and width 10.2 end at 20.6, which rounds to 21,
    // so the last column is 20 and a box starting at 20.6 begins at 21.
    const int x1 = to_pixel(std::round((placed.x + placed.width) * layout.kx())) - 1;
    const int y1 = to_pixel(std::round((placed.y + placed.height) * layout.ky())) - 1;
    // A box narrower or lower than a pixel still gets one.
    draw_box(canvas, x, y, std::max(x, x1), std::max(y, y1), ink);
    draw_text(canvas, x + 3, y + 3, label, ink);
}

}  // namespace

void place_from_line(PlacedGauge& placed) {
    const GaugeLine& line = *placed.line;
    placed.x = line.x, placed.y = line.y;
    // `gauge` and `frame` must be set before this call. A gauge that was found always has a size,
    // its own if the line gives none.
    placed.sized = placed.gauge || line.width;
    if (placed.gauge) {
        placed.width = line.width.value_or(placed.frame.width);
        // A width alone keeps the gauge's shape: width 100 for a frame of 200 x 150 gives a height
        // of 75.
        placed.height = line.height ? *line.height
                        : line.width ? *line.width * placed.frame.height / placed.frame.width
                                     : placed.frame.height;
    } else if (line.width) {
        placed.width = *line.width;
        // The shape of an unknown gauge is not known either, so a width alone makes a square.
        placed.height = line.height.value_or(*line.width);
    }
}

Placement WindowLayout::placement(const PlacedGauge& gauge) const {
    // The box is turned into pixels before the fit, so a window scaled differently each way is
    // already accounted for.
    return fit(gauge.frame, gauge.x * kx(), gauge.y * ky(), gauge.width * kx(), gauge.height * ky());
}

WindowLayout lay_out(const PanelCfg& cfg, const WindowSection& window, PanelModules& modules) {
    WindowLayout layout;
    layout.cfg = &cfg, layout.window = &window;
    read_background(layout);
    // Needs the background read just before, as its size may set both the units and the pixels.
    size_window(layout);
    layout.colour = window.background_colour;
    for (const GaugeLine& line : window.gauges) {
        PlacedGauge placed;
        placed.line = &line, placed.module = modules.of(line);
        placed.ours = placed.module && placed.module->loaded();
        // The name must match exactly, so a slip of case leaves the line a placeholder. Should two
        // gauges share a name, the last is taken.
        if (placed.ours)
            for (GaugeHeader* gauge : gauges(placed.module->module))
                if (line.gauge == gauge->name) placed.gauge = gauge;
        if (placed.gauge) {
            Pictures& pictures = placed.module->pictures;
            layout.runs.push_back(start_gauge(placed.gauge, pictures));
            // An index and not a pointer, since `runs` may move its elements as it grows.
            placed.run = int(layout.runs.size()) - 1;
            placed.frame = gauge_frame(layout.runs.back(), pictures);
        }
        // Comes after the frame is known, because a missing width or height is worked out from it.
        place_from_line(placed);
        layout.gauges.push_back(placed);
    }
    return layout;
}

std::vector<std::string> settle_runs(std::vector<GaugeRun>& runs) {
    std::vector<std::string> errors(runs.size());
    std::map<const GaugeHeader*, size_t> first;
    for (size_t i = 0; i < runs.size(); ++i) {
        // emplace leaves an existing entry alone, so `settled` points at the gauge's first run,
        // which has been dealt with already. With one gauge at runs 0 and 2, run 0 is settled and
        // run 2 copies its elements and its error.
        const auto [settled, fresh] = first.emplace(runs[i].gauge, i);
        if (!fresh) {
            runs[i].elements = runs[settled->second].elements;
            errors[i] = errors[settled->second];
            continue;
        }
        try {
            settle(runs[i]);
        } catch (const Error& error) {
            // One gauge's failure does not stop the rest. The list runs parallel to `runs`, with
            // "" for each that settled.
            errors[i] = error.what();
        }
    }
    return errors;
}

namespace {

bool same_state(const GaugeRun& a, const GaugeRun& b) {
    // Runs of different lengths are unequal. Only angle and frame are compared, so anything else
    // that comes to affect the drawing of an element has to be added here, or two states would
    // share one picture.
    return std::equal(a.elements.begin(), a.elements.end(), b.elements.begin(), b.elements.end(),
                      [](const ElementState& x, const ElementState& y) { return x.angle == y.angle && x.frame == y.frame; });
}

}  // namespace

Image draw_window(const WindowLayout& layout) { return draw_window(layout, layout.runs); }

Image draw_window(const WindowLayout& layout, const std::vector<GaugeRun>& runs) {
    Image canvas(layout.width, layout.height, opaque(layout.colour.value_or(panel_colour)));
    // Each gauge drawn once for every state it stands in, and stretched once
    // for every scale and fraction of a pixel it is placed at, however often
    // the panel places it.
    std::map<const GaugeHeader*, std::vector<std::pair<const GaugeRun*, Image>>> drawn;
    auto own = [&](const GaugeRun& run, Pictures& pictures) -> const Image& {
        auto& alike = drawn[run.gauge];
        for (const auto& [other, image] : alike)
            if (same_state(*other, run)) return image;
        alike.emplace_back(&run, draw(run, pictures));
        return alike.back().second;
    };
    std::map<std::tuple<const Image*, double, double, double, double>, Image> stretched;
    size_t kept_pixels = 0;
    if (layout.background) {
        Image background(layout.background->width, layout.background->height);
        for (size_t i = 0; i < background.pixels.size(); ++i) background.pixels[i] = opaque(layout.background->pixels[i]);
        draw_stretched(canvas, background, 0, 0, double(layout.width) / background.width,
                       double(layout.height) / background.height);
    }
    // Drawn in line order, so a later gauge covers an earlier one; gauge_at searches the other way
    // round to match.
    for (const PlacedGauge& placed : layout.gauges) {
        if (placed.run >= 0) {
            const Placement at = layout.placement(placed);
            const Image& image = own(runs[size_t(placed.run)], placed.module->pictures);
            // `at` places the frame, while the image begins at its own top left corner, so the
            // frame's scaled origin is taken off.
            const double left = at.x - placed.frame.origin.x * at.kx, top = at.y - placed.frame.origin.y * at.ky;
            const int x0 = to_pixel(std::floor(left)), y0 = to_pixel(std::floor(top));
            // floor keeps the fraction between 0 and 1 left of the window too: 10.25 splits into
            // 10 and 0.25, and -2.25 into -3 and 0.75.
            const double fx = left - std::floor(left), fy = top - std::floor(top);
            auto piece = stretched.find({&image, at.kx, at.ky, fx, fy});
            if (piece == stretched.end()) {
                // The fraction is part of the width, so the last, partly covered pixel has room:
                // 0.25 + 100 * 0.5 = 50.25 needs 51 columns.
                const int width = std::max(1, to_pixel(std::ceil(fx + image.width * at.kx)));
                const int height = std::max(1, to_pixel(std::ceil(fy + image.height * at.ky)));
                // Larger than the window, or past what is kept: drawn
                // straight, only what lies on the window.
                if (width > canvas.width || height > canvas.height ||
                    kept_pixels + size_t(width) * size_t(height) > most_kept_pixels) {
                    draw_stretched(canvas, image, left, top, at.kx, at.ky);
                    continue;
                }
                kept_pixels += size_t(width) * size_t(height);
                piece = stretched.emplace(std::tuple{&image, at.kx, at.ky, fx, fy}, Image(width, height)).first;
                draw_stretched(piece->second, image, fx, fy, at.kx, at.ky);
            }
            const Image& stretch = piece->second;
            // Starts at the first row and column on the canvas: with x0 at -3, columns 0 to 2 of
            // the piece are skipped.
            for (int y = std::max(0, -y0); y < stretch.height && y0 + y < canvas.height; ++y)
                for (int x = std::max(0, -x0); x < stretch.width && x0 + x < canvas.width; ++x)
                    if (stretch.at(x, y).a > 0) blend(canvas.at(x0 + x, y0 + y), stretch.at(x, y));
        } else
            draw_placeholder(canvas, layout, placed);
    }
    return canvas;
}

void draw_stopped(Image& canvas, const WindowLayout& layout, const std::vector<std::string>& stopped) {
    for (const PlacedGauge& placed : layout.gauges) {
        // `stopped` is indexed by run, as settle_runs returns it. A shorter list is accepted, and
        // runs past its end count as going.
        if (placed.run < 0 || size_t(placed.run) >= stopped.size() || stopped[size_t(placed.run)].empty()) continue;
        const Placement at = layout.placement(placed);
        const int x0 = int(std::lround(at.x)), y0 = int(std::lround(at.y));
        const int x1 = int(std::lround(at.x + placed.frame.width * at.kx)) - 1;
        const int y1 = int(std::lround(at.y + placed.frame.height * at.ky)) - 1;
        const Pixel ink = opaque(stopped_colour);
        // Two outlines, one inside the other, make a border two pixels wide.
        for (int i = 0; i < 2; ++i) {
            for (int x = x0 + i; x <= x1 - i; ++x) blend_at(canvas, x, y0 + i, ink), blend_at(canvas, x, y1 - i, ink);
            for (int y = y0 + i; y <= y1 - i; ++y) blend_at(canvas, x0 + i, y, ink), blend_at(canvas, x1 - i, y, ink);
        }
        draw_text(canvas, x0 + 4, y0 + 4, "STOPPED", stopped_colour);
    }
}

std::optional<GaugeHit> gauge_at(const WindowLayout& layout, int px, int py) {
    // From the last gauge back, so that the one drawn on top gets the hit.
    for (size_t i = layout.gauges.size(); i-- > 0;) {
        const PlacedGauge& placed = layout.gauges[i];
        // Placeholders are passed over, so a live gauge beneath one can still be hit.
        if (placed.run < 0) continue;
        const Placement at = layout.placement(placed);
        // The middle of the pixel is tested, with the right and bottom edges left out, so gauges
        // that touch never both claim a pixel. A gauge from 10 and 20 wide takes pixels 10 to 29,
        // as 29.5 is inside and 30.5 is not.
        const double cx = px + 0.5, cy = py + 0.5;
        if (cx < at.x || cy < at.y || cx >= at.x + placed.frame.width * at.kx || cy >= at.y + placed.frame.height * at.ky)
            continue;
        // The index is into layout.gauges, not layout.runs.
        return GaugeHit{.gauge = i, .point = to_gauge(placed.frame, at, px, py)};
    }
    return std::nullopt;
}

}  // namespace bench
