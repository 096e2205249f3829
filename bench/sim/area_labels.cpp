/*
 * Finds out what a gauge's mouse areas do by clicking each at its centre and recording the events
 * sent and the icon values that result. label_areas runs the handlers for real, so it then clicks
 * the area whose result equals the values from before; show_again repeats that step later for
 * values the caller passes. Both put the service log back afterwards, also when a call throws.
 */
#include "bench/sim/area_labels.h"

#include <algorithm>
#include <cmath>

#include "bench/core/catalogue.h"
#include "bench/sim/guarded.h"
#include "bench/sim/loader.h"

namespace bench {

namespace {

std::vector<IconElement*> icons(const GaugeHeader* gauge) {
    std::vector<IconElement*> found;
    for (ElementHeader* element : chain(gauge))
        if (element->kind == element_icon) found.push_back(reinterpret_cast<IconElement*>(element));
    return found;
}

// Icons without a value function add no entry, so lists are comparable only when taken from the
// same gauge.
std::vector<double> values_of(const std::vector<IconElement*>& shown) {
    std::vector<double> values;
    for (IconElement* icon : shown)
        if (icon->value_function) values.push_back(call_value_function(*icon));
    return values;
}

void click_centre(const MouseRect& area, GaugeHeader* gauge) {
    const MouseBox& box = area.box;
    call_mouse_handler(area, gauge, {box.x + box.width / 2, box.y + box.height / 2}, area.mouse_flags);
}

bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
    // NaN counts as equal to NaN here; plain == would never match such a state.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
               return x == y || (std::isnan(x) && std::isnan(y));
           });
}

}  // namespace

std::vector<AreaLabel> label_areas(GaugeHeader* gauge) {
    std::vector<AreaLabel> labels;
    ServiceLog& log = service_log();
    const ServiceLog kept = log;
    const std::vector<IconElement*> shown = icons(gauge);
    try {
        const std::vector<double> before = values_of(shown);
        int row = 0;
        for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && row < 1000; ++rect) {
            ++row;
            if (rect->kind != mouse_area || !rect->handler) continue;
            const size_t from = log.events.size();
            click_centre(*rect, gauge);
            // events is a copy, so it survives the log being restored. Nothing is reset between
            // clicks, so shows holds the state after all clicks up to this one.
            AreaLabel label{.gauge = gauge, .area = rect, .row = row, .label = {}, .events = {log.events.begin() + long(from), log.events.end()},
                            .shows = values_of(shown), .shown = false};
            // The last event known to the catalogue names the area.
            for (const EventCall& event : label.events)
                if (const KeyEvent* known = find_event(event.event_id)) label.label = known->label;
            labels.push_back(std::move(label));
        }
        // Without icons both lists would be empty, and the first area would match and be clicked
        // for nothing.
        if (!shown.empty())
            for (AreaLabel& label : labels)
                if (same_values(label.shows, before)) {
                    label.shown = true;
                    click_centre(*label.area, gauge);
                    break;
                }
    } catch (...) {
        log = kept;
        throw;
    }
    log = kept;
    return labels;
}

std::vector<double> icon_values(const GaugeHeader* gauge) { return values_of(icons(gauge)); }

bool show_again(const std::vector<AreaLabel>& labels, const std::vector<double>& values) {
    for (const AreaLabel& label : labels)
        if (!values.empty() && same_values(label.shows, values)) {
            ServiceLog& log = service_log();
            const ServiceLog kept = log;
            try {
                click_centre(*label.area, label.gauge);
            } catch (...) {
                log = kept;
                throw;
            }
            log = kept;
            return true;
        }
    return false;
}

}  // namespace bench
