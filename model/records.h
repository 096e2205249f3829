// Gauge description records as the simulator's gauge interface reads them.
//
// Every record is a plain aggregate laid out the way a 32-bit MSVC compiler lays
// it out (4-byte pointers, doubles 8-byte aligned). The simulator reads and
// writes these records in place, so module instances are never const.
// The layout checks at the bottom run in the 32-bit Windows build; a native
// build may include this header for its constants but lays records out differently.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define STDCALL __stdcall
#else
#define STDCALL
#endif

struct GaugeHeader;
struct ElementHeader;
struct NeedleElement;
struct IconElement;

struct Point {
    int32_t x;
    int32_t y;
};

// Click point handed to a mouse handler.
using MousePoint = Point;

using NeedleValueFunction = double(STDCALL*)(NeedleElement* element);
using IconValueFunction = double(STDCALL*)(IconElement* element);
using MouseHandler = int32_t(STDCALL*)(MousePoint* point, uint32_t mouse_flags);
using LifecycleRoutine = void(STDCALL*)();
using LifecycleRoutineArg = void(STDCALL*)(uint32_t word);

// A list of elements: element references ending with an empty reference.
using ElementList = ElementHeader**;

enum ElementKind : uint32_t {
    element_static_image = 0,
    element_needle = 1,
    element_icon = 4,
};

enum MouseRectKind : uint32_t {
    mouse_end = 0,
    mouse_open = 1,
    mouse_area = 2,
    mouse_close = 3,
};

// Image flag values used by this module.
inline constexpr uint32_t image_static = 0x1;     // drawn with black transparent
inline constexpr uint32_t image_moving = 0x3;     // ... and it moves
inline constexpr uint32_t image_back_plate = 0x11;

struct ModuleVar {
    uint32_t token;  // simulation variable number, 0 = none
    uint32_t sim_words[2];
    double value;  // written by the simulator
    double previous_value;
};

struct NonlinearityPoint {
    Point point;  // where the needle points when the reading equals value
    double value;
    double degrees;
};

struct FailureRecord {
    uint32_t key;  // 0 ends a list
    uint32_t action;
    uint32_t reserved;
};

struct MouseBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct MouseRect {
    uint32_t kind;
    MouseBox box;
    int32_t cursor;
    uint32_t help_id;
    uint32_t mouse_flags;
    uint32_t event_id;
    MouseHandler handler;
    void* data;
};

struct ElementHeader {
    uint32_t kind;
    uint32_t resource_id;
    Point position;
    Point previous_position;
    Point pivot_offset;
    GaugeHeader* gauge;
    ElementHeader* previous;
    ElementList children;
    FailureRecord* failures;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved;
};

struct StaticImageElement {
    ElementHeader header;
    uint32_t sim_words[9];
};

struct NeedleElement {
    ElementHeader header;
    ModuleVar source;
    uint32_t sim_words_a[6];
    NonlinearityPoint* calibration;
    uint32_t calibration_rows;
    int32_t max_travel;  // whole degrees per update
    uint32_t sim_words_b[25];
    NeedleValueFunction value_function;
    uint32_t sim_words_c[3];
};

struct IconElement {
    ElementHeader header;
    ModuleVar source;
    uint32_t word_a;
    uint32_t switch_mode;
    uint32_t words_b[4];
    uint32_t frame_count;
    uint32_t words_c[4];
    IconValueFunction value_function;
};

struct GaugeHeader {
    uint32_t version;
    const char* name;
    ElementList elements;
    LifecycleRoutine query;
    LifecycleRoutineArg install;
    LifecycleRoutine initialize;
    LifecycleRoutine update;
    LifecycleRoutineArg generate;
    LifecycleRoutine draw;
    LifecycleRoutine kill;
    uint32_t reserved;
    uint32_t default_size;
    uint32_t sim_words_a[8];
    MouseRect* mouse_rects;
    uint32_t sim_words_b[9];
};

inline constexpr uint32_t gauge_header_version = 700;
inline constexpr uint32_t gauge_default_size = 100;

// The simulator's service table is a plain array of function references:
// entry N is the N-th from its start. The module keeps a pointer to entry 0.
using ServiceEntry = void(STDCALL*)();

enum ServiceIndex : uint32_t {
    service_list_query = 24,
    service_list_install = 25,
    service_list_initialize = 26,
    service_list_update = 27,
    service_list_generate = 28,
    service_list_draw = 29,
    service_list_kill = 31,
    service_send_event = 36,
    service_read_var = 40,
};

using ListService = void(STDCALL*)(ElementHeader* first);
using ListServiceArg = void(STDCALL*)(ElementHeader* first, uint32_t word);
using SendEventService = void(STDCALL*)(uint32_t event_id, uint32_t value);
using ReadVarService = void(STDCALL*)(ModuleVar* var);

struct ImportRow {
    uint32_t service_id;
    ServiceEntry* services;  // the simulator's table, filled in when it loads the module
};

inline constexpr uint32_t panel_services_id = 0x0000000F;
inline constexpr uint32_t module_linkage_id = 0x00000013;
inline constexpr int linkage_gauge_slots = 10;  // nine gauges and the empty reference

struct ModuleLinkage {
    uint32_t module_id;
    void(STDCALL* init)();
    void(STDCALL* deinit)();
    uint32_t reserved[3];
    GaugeHeader* gauges[linkage_gauge_slots];
};

#if defined(_WIN32) && !defined(_WIN64)
#include <cstddef>
#define CHECK_LAYOUT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(void*) == 4);
static_assert(sizeof(ModuleVar) == 32 && alignof(ModuleVar) == 8);
CHECK_LAYOUT(ModuleVar, value, 16);
CHECK_LAYOUT(ModuleVar, previous_value, 24);
static_assert(sizeof(NonlinearityPoint) == 24);
CHECK_LAYOUT(NonlinearityPoint, value, 8);
CHECK_LAYOUT(NonlinearityPoint, degrees, 16);
static_assert(sizeof(FailureRecord) == 12);
static_assert(sizeof(MouseRect) == 44);
CHECK_LAYOUT(MouseRect, box, 4);
CHECK_LAYOUT(MouseRect, cursor, 20);
CHECK_LAYOUT(MouseRect, help_id, 24);
CHECK_LAYOUT(MouseRect, mouse_flags, 28);
CHECK_LAYOUT(MouseRect, event_id, 32);
CHECK_LAYOUT(MouseRect, handler, 36);
CHECK_LAYOUT(MouseRect, data, 40);
static_assert(sizeof(ElementHeader) == 60);
CHECK_LAYOUT(ElementHeader, resource_id, 4);
CHECK_LAYOUT(ElementHeader, position, 8);
CHECK_LAYOUT(ElementHeader, previous_position, 16);
CHECK_LAYOUT(ElementHeader, pivot_offset, 24);
CHECK_LAYOUT(ElementHeader, gauge, 32);
CHECK_LAYOUT(ElementHeader, previous, 36);
CHECK_LAYOUT(ElementHeader, children, 40);
CHECK_LAYOUT(ElementHeader, failures, 44);
CHECK_LAYOUT(ElementHeader, image_flags, 48);
CHECK_LAYOUT(ElementHeader, special_flags, 52);
CHECK_LAYOUT(ElementHeader, reserved, 56);
static_assert(sizeof(StaticImageElement) == 96);
static_assert(sizeof(NeedleElement) == 248);
CHECK_LAYOUT(NeedleElement, source, 64);
CHECK_LAYOUT(NeedleElement, sim_words_a, 96);
CHECK_LAYOUT(NeedleElement, calibration, 120);
CHECK_LAYOUT(NeedleElement, calibration_rows, 124);
CHECK_LAYOUT(NeedleElement, max_travel, 128);
CHECK_LAYOUT(NeedleElement, sim_words_b, 132);
CHECK_LAYOUT(NeedleElement, value_function, 232);
CHECK_LAYOUT(NeedleElement, sim_words_c, 236);
static_assert(sizeof(IconElement) == 144);
CHECK_LAYOUT(IconElement, source, 64);
CHECK_LAYOUT(IconElement, word_a, 96);
CHECK_LAYOUT(IconElement, switch_mode, 100);
CHECK_LAYOUT(IconElement, words_b, 104);
CHECK_LAYOUT(IconElement, frame_count, 120);
CHECK_LAYOUT(IconElement, words_c, 124);
CHECK_LAYOUT(IconElement, value_function, 140);
static_assert(sizeof(GaugeHeader) == 120);
CHECK_LAYOUT(GaugeHeader, name, 4);
CHECK_LAYOUT(GaugeHeader, elements, 8);
CHECK_LAYOUT(GaugeHeader, query, 12);
CHECK_LAYOUT(GaugeHeader, kill, 36);
CHECK_LAYOUT(GaugeHeader, reserved, 40);
CHECK_LAYOUT(GaugeHeader, default_size, 44);
CHECK_LAYOUT(GaugeHeader, sim_words_a, 48);
CHECK_LAYOUT(GaugeHeader, mouse_rects, 80);
CHECK_LAYOUT(GaugeHeader, sim_words_b, 84);
static_assert(sizeof(ImportRow) == 8);
static_assert(sizeof(ModuleLinkage) == 24 + 4 * linkage_gauge_slots);
CHECK_LAYOUT(ModuleLinkage, gauges, 24);
#undef CHECK_LAYOUT
#endif
