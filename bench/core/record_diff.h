// Two builds of a gauge module compared by what they describe, read out of
// their images (bench/core/pe.h) on any host: the fields of every gauge's
// records, and the bitmap resources. `gaugebench diff` lists these beside what
// running both builds shows (bench/sim/diff.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/core/pe.h"
#include "model/records.h"

namespace bench {

// The fields of one element a designer sets, as plain values.
struct ElementFields {
    uint32_t kind = 0;
    uint32_t resource_id = 0;
    int parent = 0;  // 1-based number, in drawing order, of the element whose child list holds it; 0 in the top list
    Point position{};
    Point pivot_offset{};
    uint32_t image_flags = 0;
    std::vector<FailureRecord> failures;
    // Needles and icons.
    uint32_t token = 0;  // the source variable's token
    bool value_function = false;
    // Needles.
    int32_t max_travel = 0;
    std::vector<NonlinearityPoint> calibration;
    // Icons.
    uint32_t frame_count = 0;
    uint32_t switch_mode = 0;
};

struct MouseFields {
    uint32_t kind = 0;
    MouseBox box{};
    int32_t cursor = 0;
    uint32_t help_id = 0;
    uint32_t mouse_flags = 0;
    uint32_t event_id = 0;
    bool handler = false;
};

struct GaugeFields {
    std::string name;
    std::vector<ElementFields> elements;  // drawing order: each element, then its children
    std::vector<MouseFields> mouse;       // the mouse list, without its end row
};

// Every gauge listed in Linkage (at `linkage`), in its order, from an image
// whose records check_module (bench/core/records_check.h) has passed.
std::vector<GaugeFields> read_gauges(const ImageView& image, uint64_t linkage);

// "needle 0x1100", "icon 0x2600", "image 0x1000": how the bench names an element.
std::string element_name(uint32_t kind, uint32_t resource_id);
// Each element's name within its gauge, with "(element N)" after those whose
// name another element of the gauge shares.
std::vector<std::string> element_labels(const GaugeFields& gauge);

// Gauges only one build has, by name: "gauge NAME removed", "gauge NAME added".
std::vector<std::string> gauges_added_or_removed(const std::vector<GaugeFields>& old_gauges,
                                                 const std::vector<GaugeFields>& new_gauges);

// The fields that differ between the gauges of one name, one line each,
// "GAUGE: ELEMENT: FIELD OLD (old) NEW (new)", e.g. "Airspeed: needle 0x1100:
// max travel 6 (old) 7 (new)", "Airspeed: mouse row 1: help id 0xAB02 (old)
// 0xAB03 (new)". Elements and mouse rows are matched by their place.
std::vector<std::string> gauge_differences(const GaugeFields& old_gauge, const GaugeFields& new_gauge);

// The bitmap resources (language 1033) that differ, by id, one line each:
// "bitmap 0x1000: palette entry 17: 0x303030 (old) 0x313030 (new); 812 pixels
// differ, in (23, 40)-(79, 80)", "bitmap 0x1300 removed", "bitmap 0x1301 added".
std::vector<std::string> bitmap_resource_differences(const ImageView& old_image, const ImageView& new_image);

}  // namespace bench
