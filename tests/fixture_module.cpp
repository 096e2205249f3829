// A made-up gauge module for the bench's own tests: one gauge with one active
// mouse area whose handler sends key events, one gauge whose routines call
// service entries no gauge may use and one whose routines fault. Built again with a compile definition for
// each way a module can fail to load (a missing export, a wrong id).
#include "gauges/common.h"
#include "model/records.h"

#ifndef FIXTURE_IMPORT_ID
#define FIXTURE_IMPORT_ID 0x0000000F
#endif
#ifndef FIXTURE_LINKAGE_ID
#define FIXTURE_LINKAGE_ID 0x00000013
#endif

#ifdef FIXTURE_NO_IMPORT_TABLE
#define IMPORT_EXPORT
#else
#define IMPORT_EXPORT __declspec(dllexport)
#endif
#ifdef FIXTURE_NO_LINKAGE
#define LINKAGE_EXPORT
#else
#define LINKAGE_EXPORT __declspec(dllexport)
#endif

extern "C" {
IMPORT_EXPORT ImportRow ImportTable[2] = {{FIXTURE_IMPORT_ID, nullptr}, {0, nullptr}};
}

namespace {

template <typename Service>
Service service(uint32_t index) {
    return reinterpret_cast<Service>(ImportTable[0].services[index]);
}

// Sends where it was clicked and with which flags.
int32_t STDCALL switch_click(MousePoint* point, uint32_t flags) {
    service<SendEventService>(service_send_event)(0x4242, uint32_t(point->x * 1000 + point->y));
    service<SendEventService>(service_send_event)(0x4243, flags);
    return 0;
}

// Entry 30 lies between draw and kill and is not for gauges.
double STDCALL rogue_needle_cb(NeedleElement* needle) {
    using Entry30 = void(STDCALL*)(uint32_t, uint32_t, uint32_t);
    service<Entry30>(30)(1, 2, 3);
    return needle->source.value;
}

int32_t STDCALL rogue_click(MousePoint*, uint32_t) {
    using Entry33 = void(STDCALL*)(uint32_t, uint32_t);
    service<Entry33>(33)(4, 5);
    return 0;
}

// Faults: a read through a null pointer, an integer division by zero.
double STDCALL faulty_needle_cb(NeedleElement* needle) {
    volatile int* nowhere = nullptr;
    return needle->source.value + *nowhere;
}

int32_t STDCALL faulty_click(MousePoint* point, uint32_t) {
    volatile int32_t zero = 0;
    return point->x / zero;
}

void STDCALL nothing() {}

extern GaugeHeader switch_gauge;
extern GaugeHeader rogue_gauge;
extern GaugeHeader faulty_gauge;

constexpr MouseRect row(uint32_t kind, MouseBox box = {0, 0, 0, 0}, MouseHandler handler = nullptr) {
    return {.kind = kind,
            .box = box,
            .cursor = handler ? 5 : -1,
            .help_id = 0,
            .mouse_flags = handler ? 0x20000000u : 0u,
            .event_id = 0,
            .handler = handler,
            .data = nullptr};
}

constexpr ElementHeader header(uint32_t kind, uint32_t id, Point position, Point pivot, GaugeHeader* gauge,
                               ElementList children) {
    return {.kind = kind,
            .resource_id = id,
            .position = position,
            .previous_position = {0, 0},
            .pivot_offset = pivot,
            .gauge = gauge,
            .previous = nullptr,
            .children = children,
            .failures = nullptr,
            .image_flags = kind == element_static_image ? image_static : image_moving,
            .special_flags = 0,
            .reserved = 0};
}

constinit MouseRect switch_rects[] = {row(mouse_open), row(mouse_area, {10, 20, 30, 40}, switch_click),
                                      row(mouse_close), row(mouse_end)};
constinit StaticImageElement switch_face = {.header = header(element_static_image, 0x1000, {0, 0}, {0, 0},
                                                             &switch_gauge, nullptr),
                                            .sim_words = {}};
constinit ElementHeader* switch_list[] = {&switch_face.header, nullptr};

constinit NonlinearityPoint rogue_rows[] = {{.point = {79, 141}, .value = 0, .degrees = 0},
                                            {.point = {143, 69}, .value = 10, .degrees = 0}};
constinit NeedleElement rogue_needle = needle({
    .resource_id = 0x1100,
    .pivot = {79, 77},
    .pivot_offset = {28, 7},
    .gauge = &rogue_gauge,
    .children = nullptr,
    .failures = nullptr,
    .token = 61,
    .calibration = rogue_rows,
    .max_travel = 6,
    .value_function = rogue_needle_cb,
});
constinit ElementHeader* rogue_needle_list[] = {&rogue_needle.header, nullptr};
constinit StaticImageElement rogue_face = {.header = header(element_static_image, 0x1000, {0, 0}, {0, 0},
                                                            &rogue_gauge, rogue_needle_list),
                                           .sim_words = {}};
constinit ElementHeader* rogue_list[] = {&rogue_face.header, nullptr};
constinit MouseRect rogue_rects[] = {row(mouse_open), row(mouse_area, {0, 0, 156, 156}, rogue_click),
                                     row(mouse_close), row(mouse_end)};

constinit NeedleElement faulty_needle = needle({
    .resource_id = 0x1100,
    .pivot = {79, 77},
    .pivot_offset = {28, 7},
    .gauge = &faulty_gauge,
    .children = nullptr,
    .failures = nullptr,
    .token = 61,
    .calibration = rogue_rows,
    .max_travel = 6,
    .value_function = faulty_needle_cb,
});
constinit ElementHeader* faulty_needle_list[] = {&faulty_needle.header, nullptr};
constinit StaticImageElement faulty_face = {.header = header(element_static_image, 0x1000, {0, 0}, {0, 0},
                                                             &faulty_gauge, faulty_needle_list),
                                            .sim_words = {}};
constinit ElementHeader* faulty_list[] = {&faulty_face.header, nullptr};
constinit MouseRect faulty_rects[] = {row(mouse_open), row(mouse_area, {0, 0, 156, 156}, faulty_click),
                                      row(mouse_close), row(mouse_end)};

constexpr GaugeHeader gauge(const char* name, ElementList elements, MouseRect* rects) {
    return {.version = gauge_header_version,
            .name = name,
            .elements = elements,
            .query = nothing,
            .install = nullptr,
            .initialize = nothing,
            .update = nothing,
            .generate = nullptr,
            .draw = nothing,
            .kill = nothing,
            .reserved = 0,
            .default_size = gauge_default_size,
            .sim_words_a = {},
            .mouse_rects = rects,
            .sim_words_b = {}};
}

constinit GaugeHeader switch_gauge = gauge("switch", switch_list, switch_rects);
constinit GaugeHeader rogue_gauge = gauge("rogue", rogue_list, rogue_rects);
constinit GaugeHeader faulty_gauge = gauge("faulty", faulty_list, faulty_rects);

void STDCALL module_start() {}

}  // namespace

extern "C" {
LINKAGE_EXPORT ModuleLinkage Linkage = {
    .module_id = FIXTURE_LINKAGE_ID,
    .init = module_start,
    .deinit = module_start,
    .reserved = {},
    .gauges = {&switch_gauge, &rogue_gauge, &faulty_gauge, nullptr},
};
}

extern "C" int STDCALL DllMain(void*, unsigned long, void*) { return 1; }
