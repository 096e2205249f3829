/*
 * Runs a gauge the way the simulator would: start_gauge turns its element chain into a list of
 * states, update calls the module's value functions and moves those states, and draw paints them.
 * The run holds the changing angles and frames, while the element records stay in the module and
 * are reached by pointer. click finds the mouse area under a point, calls its handler and reports
 * the events that were logged.
 */
#include "bench/sim/run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bench/core/record_diff.h"
#include "bench/sim/guarded.h"
#include "bench/sim/variables.h"
#include "model/dial.h"


namespace bench {


std::string describe(const ElementHeader& element) { return element_name(element.kind, element.resource_id); }

// ---- updates ---------------------------------------------------------------

namespace {

NeedleElement& as_needle(ElementHeader* element) { return *reinterpret_cast<NeedleElement*>(element); }
IconElement& as_icon(ElementHeader* element) { return *reinterpret_cast<IconElement*>(element); }

}  // namespace

GaugeRun start_gauge(GaugeHeader* gauge, Pictures& pictures) {
    GaugeRun run{.gauge = gauge, .elements = {}, .width = 1, .height = 1};
    for (ElementHeader* element : chain(gauge)) {
        ElementState state{.element = element, .angle = 0, .target = 0, .frame = 0};
        if (element->kind == element_needle) {
            // The needle starts at rest on the first direction of its scale, with angle and target
            // equal, or at 90 when it has none.
            const auto directions = unwound_directions(as_needle(element));
            state.angle = state.target = directions.empty() ? 90.0 : directions.front();
        } else if (element->kind == element_static_image || element->kind == element_icon) {
            const Bitmap& bitmap = pictures.get(element->resource_id);
            // The size reaches from the gauge's origin to the furthest right and bottom picture
            // edges; needles do not add to it.
            run.width = std::max(run.width, element->position.x + bitmap.width);
            run.height = std::max(run.height, element->position.y + bitmap.height);
        } else {
            throw Error(std::string(gauge->name) + ": element kind " + std::to_string(element->kind) +
                        " is not one the bench draws (0 image, 1 needle, 4 icon)");
        }
        run.elements.push_back(state);
    }
    return run;
}

int icon_frame(const IconElement& icon, double value) {
    if (!(value > 0)) return 0;  // also NaN
    // With 4 frames, 2.9 gives frame 2 and 7 gives 3. Limiting the value before the cast keeps
    // huge or infinite values within int.
    const double last = icon.frame_count > 0 ? icon.frame_count - 1.0 : 0.0;
    return int(std::min(std::trunc(value), last));
}

void update(GaugeRun& run) {
    for (ElementState& state : run.elements) {
        if (state.element->kind == element_needle) {
            NeedleElement& needle = as_needle(state.element);
            // Refreshed before the value function is called, so that it works from the current
            // value.
            if (needle.source.token) refresh(needle.source);
            if (!needle.value_function) continue;
            state.value = call_value_function(needle);
            state.target = needle_target(needle, state.value);
            // A NaN target holds the needle where it is. Left in place, it would never compare
            // equal to the angle, and settled could not become true.
            if (std::isnan(state.target)) state.target = state.angle;
            state.angle = needle_step(state.angle, state.target, needle.max_travel);
        } else if (state.element->kind == element_icon) {
            IconElement& icon = as_icon(state.element);
            if (icon.source.token) refresh(icon.source);
            if (icon.value_function) state.frame = icon_frame(icon, call_value_function(icon));
        }
    }
}

bool settled(const GaugeRun& run) {
    // Exact comparison, so it relies on needle_step ending on the target itself. Icons pass, as
    // their angle and target both stay 0.
    return std::all_of(run.elements.begin(), run.elements.end(),
                       [](const ElementState& state) { return state.angle == state.target; });
}

int settle(GaugeRun& run, int limit) {
    int updates = 0;
    // Updates at least once, even with a limit of 0. A result equal to `limit` does not tell
    // whether the needles came to rest.
    do {
        update(run);
        ++updates;
    } while (!settled(run) && updates < limit);
    return updates;
}

// ---- drawing ---------------------------------------------------------------

uint32_t picture_id(const ElementState& state) {
    // An icon's frames have consecutive resource ids: id 100 at frame 2 is picture 102.
    return state.element->resource_id + (state.element->kind == element_icon ? uint32_t(state.frame) : 0);
}

void draw(const GaugeRun& run, Pictures& pictures, Image& canvas, int ox, int oy, const std::vector<bool>& include) {
    for (size_t i = 0; i < run.elements.size(); ++i) {
        // An empty `include` means all; otherwise it needs an entry for each element. Elements are
        // painted in chain order, later ones over earlier ones.
        if (!include.empty() && !include[i]) continue;
        const ElementState& state = run.elements[i];
        const ElementHeader& element = *state.element;
        const Bitmap& bitmap = pictures.get(picture_id(state));
        if (element.kind == element_needle)
            draw_turned(canvas, bitmap, element.pivot_offset, ox + element.position.x, oy + element.position.y,
                        folded_direction(state.angle));
        else
            draw_bitmap(canvas, bitmap, ox + element.position.x, oy + element.position.y);
    }
}

Image draw(const GaugeRun& run, Pictures& pictures, const std::vector<bool>& include) {
    Image canvas(run.width, run.height);
    draw(run, pictures, canvas, 0, 0, include);
    return canvas;
}

// ---- clicks ----------------------------------------------------------------

const MouseRect* area_at(const GaugeHeader* gauge, Point point, int* row) {
    // Counts every row passed, skipped ones too, so `row` is the 1-based place in the table. The
    // limit of 1000 ends the walk if no end row turns up.
    int at = 0;
    for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && at < 1000; ++rect) {
        ++at;
        if (rect->kind != mouse_area || !rect->handler) continue;
        const MouseBox& box = rect->box;
        // The right and bottom edges lie outside: x 10 with width 20 covers 10 to 29. Where areas
        // overlap, the first in the table wins.
        if (point.x < box.x || point.x >= box.x + box.width || point.y < box.y || point.y >= box.y + box.height) continue;
        if (row) *row = at;
        return rect;
    }
    return nullptr;
}

ClickResult click(GaugeHeader* gauge, Point point, std::optional<uint32_t> flags) {
    ClickResult result;
    const MouseRect* rect = area_at(gauge, point, &result.row);
    if (!rect) return result;
    result.area = rect;
    result.flags = flags ? *flags : rect->mouse_flags;
    // The log may hold events from earlier clicks; only those past this mark belong to this one.
    const size_t before = service_log().events.size();
    result.returned = call_mouse_handler(*rect, gauge, point, result.flags);
    const auto& events = service_log().events;
    result.events.assign(events.begin() + long(before), events.end());
    return result;
}

}  // namespace bench
