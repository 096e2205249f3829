// A made-up gauge module for the bench's own tests: one gauge with one active
// mouse area whose handler sends key events, one gauge whose routines call
// service entries no gauge may use and one whose routines fault. Built again with a compile definition for
// each way a module can fail to load (a missing export, a wrong id), and with
// FIXTURE_FAULT=fault_NAME for each malformed record (see Fault below); with
// FIXTURE_CONST_IMPORT ImportTable lies in a read-only section; with
// FIXTURE_MANY_ELEMENTS the switch gauge has 257 elements, with
// FIXTURE_MANY_GAUGES Linkage lists 257 gauges (one more than the bench takes,
// each time).
#include <array>
#include <iterator>

#include "gauges/record_builders.h"
#include "model/records.h"

namespace {

// One record or field made wrong per build.
enum Fault {
    fault_none,
    fault_null_name,         // a gauge without a name
    fault_wild_gauge,        // a gauge reference into nowhere
    fault_wild_element,      // an element reference into nowhere
    fault_null_list,         // a gauge without a top element list
    fault_self_list,         // an element whose child list holds itself
    fault_many_rows,         // 0x7fffffff calibration rows
    fault_null_table,        // no calibration table, 2 rows
    fault_far_face,          // a face placed at (65380, 65380)
    fault_no_gauges,         // a gauge list holding no gauge
    fault_wild_function,     // a value function into nowhere
    fault_data_function,     // a value function that is a data record
    fault_wild_failures,     // a failure list into nowhere
    fault_element_kind,      // an element of kind 7
    fault_wild_mouse,        // a mouse list into nowhere
    fault_mouse_kind,        // a mouse row of kind 9
    fault_foreign_element,   // an element naming another gauge as its owner
    fault_start_up_fault,    // DllMain faults
    fault_stuck,             // a value function and a mouse handler that never return (and rogue behaves)
    fault_stuck_start,       // DllMain never returns when the module is loaded
    fault_stuck_stop,        // DllMain never returns when the module is unloaded
};

#ifndef FIXTURE_FAULT
#define FIXTURE_FAULT fault_none
#endif
constexpr Fault fault = FIXTURE_FAULT;

}  // namespace

// Records and routines into nowhere, at an address the assembler gives the
// linker (0xDEADBEEF, which is never relocated), and a routine that is a data
// record (Linkage). As addresses of objects these are constants, so every
// record is plain data in the file (constinit), as the native tests read it
// without loading the module.
extern GaugeHeader nowhere_gauge __asm__("fixture_nowhere");
extern ElementHeader nowhere_element __asm__("fixture_nowhere");
extern FailureRecord nowhere_failures __asm__("fixture_nowhere");
extern MouseRect nowhere_mouse __asm__("fixture_nowhere");
extern volatile int nowhere_int __asm__("fixture_nowhere");
double STDCALL nowhere_routine(NeedleElement*) __asm__("fixture_nowhere");
double STDCALL data_routine(NeedleElement*) __asm__("fixture_data_routine");
asm(".set fixture_nowhere, 0xDEADBEEF\n\t.set fixture_data_routine, _Linkage");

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
#ifdef FIXTURE_CONST_IMPORT
IMPORT_EXPORT extern const ImportRow ImportTable[2];
const ImportRow ImportTable[2] = {{FIXTURE_IMPORT_ID, nullptr}, {0, nullptr}};
#else
IMPORT_EXPORT ImportRow ImportTable[2] = {{FIXTURE_IMPORT_ID, nullptr}, {0, nullptr}};
#endif
}

namespace {

template <typename Service>
Service service(uint32_t index) {
    ServiceEntry* const volatile& table = ImportTable[0].services;  // filled in by the host
    return reinterpret_cast<Service>(table[index]);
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
    if (fault != fault_stuck) service<Entry30>(30)(1, 2, 3);
    return needle->source.value;
}

int32_t STDCALL rogue_click(MousePoint*, uint32_t) {
    using Entry33 = void(STDCALL*)(uint32_t, uint32_t);
    if (fault != fault_stuck) service<Entry33>(33)(4, 5);
    return 0;
}

// Faults: a read through a null pointer, an integer division by zero; or,
// stuck, loops that never end.
double STDCALL faulty_needle_cb(NeedleElement* needle) {
    if (fault == fault_stuck)
        for (volatile int forever = 1; forever;) {
        }
    volatile int* null = nullptr;
    return needle->source.value + *null;
}

int32_t STDCALL faulty_click(MousePoint* point, uint32_t) {
    if (fault == fault_stuck)
        for (volatile int forever = 1; forever;) {
        }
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

extern ElementHeader* switch_list[];
#ifdef FIXTURE_MANY_ELEMENTS
// 256 images below the switch's face.
constexpr size_t many_elements = 256;
extern std::array<StaticImageElement, many_elements> switch_images;
constexpr std::array<ElementHeader*, many_elements + 1> image_list() {
    std::array<ElementHeader*, many_elements + 1> list{};
    for (size_t i = 0; i < many_elements; ++i) list[i] = &switch_images[i].header;
    return list;
}
constinit std::array<ElementHeader*, many_elements + 1> switch_image_list = image_list();
constexpr ElementList switch_children = switch_image_list.data();
#else
constexpr ElementList switch_children = nullptr;
#endif
constinit MouseRect switch_rects[] = {row(mouse_open), row(mouse_area, {10, 20, 30, 40}, switch_click),
                                   row(fault == fault_mouse_kind ? 9u : uint32_t(mouse_close)), row(mouse_end)};
constinit StaticImageElement switch_face = {
    .header = header(fault == fault_element_kind ? 7u : uint32_t(element_static_image), 0x1000,
                     fault == fault_far_face ? Point{65380, 65380} : Point{0, 0}, {0, 0},
                     fault == fault_foreign_element ? &rogue_gauge : &switch_gauge,
                     fault == fault_self_list ? switch_list : switch_children),
    .sim_words = {}};
#ifdef FIXTURE_MANY_ELEMENTS
constexpr std::array<StaticImageElement, many_elements> images() {
    std::array<StaticImageElement, many_elements> list{};
    for (StaticImageElement& image : list)
        image = {.header = header(element_static_image, 0x1000, {0, 0}, {0, 0}, &switch_gauge, nullptr), .sim_words = {}};
    return list;
}
constinit std::array<StaticImageElement, many_elements> switch_images = images();
#endif
constinit ElementHeader* switch_list[] = {
    fault == fault_wild_element ? &nowhere_element : &switch_face.header, nullptr};

constinit NonlinearityPoint rogue_rows[] = {{.point = {79, 141}, .value = 0, .degrees = 0},
                                            {.point = {143, 69}, .value = 10, .degrees = 0}};
constexpr NeedleElement with_table(NeedleElement element, NonlinearityPoint* table, uint32_t rows) {
    element.calibration = table;
    element.calibration_rows = rows;
    return element;
}
constinit NeedleElement rogue_needle = with_table(needle({
    .resource_id = 0x1100,
    .pivot = {79, 77},
    .pivot_offset = {28, 7},
    .gauge = &rogue_gauge,
    .children = nullptr,
    .failures = nullptr,
    .token = 61,
    .calibration = rogue_rows,
    .max_travel = 6,
    .value_function = fault == fault_wild_function   ? nowhere_routine
                      : fault == fault_data_function ? data_routine
                                                     : rogue_needle_cb,
}), fault == fault_null_table ? nullptr : rogue_rows, fault == fault_many_rows ? 0x7fffffffu : 2u);
constinit ElementHeader* rogue_needle_list[] = {&rogue_needle.header, nullptr};
constexpr ElementHeader with_failures(ElementHeader element, FailureRecord* failures) {
    element.failures = failures;
    return element;
}
constinit StaticImageElement rogue_face = {
    .header = with_failures(header(element_static_image, 0x1000, {0, 0}, {0, 0}, &rogue_gauge, rogue_needle_list),
                            fault == fault_wild_failures ? &nowhere_failures : nullptr),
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

constinit GaugeHeader switch_gauge = gauge(fault == fault_null_name ? nullptr : "switch",
                                       fault == fault_null_list ? nullptr : switch_list,
                                       fault == fault_wild_mouse ? &nowhere_mouse : switch_rects);
constinit GaugeHeader rogue_gauge = gauge("rogue", rogue_list, rogue_rects);
constinit GaugeHeader faulty_gauge = gauge("faulty", faulty_list, faulty_rects);

void STDCALL module_start() {}

}  // namespace

extern "C" {
#ifdef FIXTURE_MANY_GAUGES
// The switch gauge 257 times: Linkage's list runs on past its slots.
struct LongLinkage {
    ModuleLinkage head;
    GaugeHeader* more[257 - linkage_gauge_slots + 1];
};
constexpr LongLinkage long_linkage() {
    LongLinkage linkage{
        .head = {.module_id = FIXTURE_LINKAGE_ID, .init = module_start, .deinit = module_start, .reserved = {}, .gauges = {}},
        .more = {}};
    for (GaugeHeader*& gauge : linkage.head.gauges) gauge = &switch_gauge;
    for (size_t i = 0; i + 1 < std::size(linkage.more); ++i) linkage.more[i] = &switch_gauge;
    return linkage;
}
LINKAGE_EXPORT constinit LongLinkage Linkage = long_linkage();
#else
LINKAGE_EXPORT constinit ModuleLinkage Linkage = {
    .module_id = FIXTURE_LINKAGE_ID,
    .init = module_start,
    .deinit = module_start,
    .reserved = {},
    .gauges = {fault == fault_no_gauges ? nullptr : &switch_gauge,
               fault == fault_wild_gauge ? &nowhere_gauge : &rogue_gauge, &faulty_gauge, nullptr},
};
#endif
}

extern "C" int STDCALL DllMain(void*, unsigned long reason, void*) {
    if (fault == fault_start_up_fault && reason == 1) nowhere_int = 1;
    if ((fault == fault_stuck_start && reason == 1) || (fault == fault_stuck_stop && reason == 0))
        for (volatile int forever = 1; forever;) {
        }
    return 1;
}
