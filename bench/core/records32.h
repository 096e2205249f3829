// The gauge records of model/records.h as a 32-bit image holds them, for
// reading them out of its bytes on any host: the same fields in the same
// order, with a 32-bit address (uint32_t) in place of every pointer, since
// natively model/records.h's pointers take 8 bytes. Records without pointers
// (Point, MouseBox, ModuleVar, NonlinearityPoint, FailureRecord) are used as
// they are. bench/sim/records32_layout.cpp checks, in the 32-bit build, that
// every size and field offset here equals model/records.h's.
#pragma once

#include <cstdint>

#include "model/records.h"

namespace bench {

using Address32 = uint32_t;

struct MouseRect32 {
    uint32_t kind;
    MouseBox box;
    int32_t cursor;
    uint32_t help_id;
    uint32_t mouse_flags;
    uint32_t event_id;
    Address32 handler;
    Address32 data;
};

struct ElementHeader32 {
    uint32_t kind;
    uint32_t resource_id;
    Point position;
    Point previous_position;
    Point pivot_offset;
    Address32 gauge;
    Address32 previous;
    Address32 children;
    Address32 failures;
    uint32_t image_flags;
    uint32_t special_flags;
    uint32_t reserved;
};

struct StaticImageElement32 {
    ElementHeader32 header;
    uint32_t sim_words[9];
};

struct NeedleElement32 {
    ElementHeader32 header;
    ModuleVar source;
    uint32_t sim_words_a[6];
    Address32 calibration;
    uint32_t calibration_rows;
    int32_t max_travel;
    uint32_t sim_words_b[25];
    Address32 value_function;
    uint32_t sim_words_c[3];
};

struct IconElement32 {
    ElementHeader32 header;
    ModuleVar source;
    uint32_t word_a;
    uint32_t switch_mode;
    uint32_t words_b[4];
    uint32_t frame_count;
    uint32_t words_c[4];
    Address32 value_function;
};

struct GaugeHeader32 {
    uint32_t version;
    Address32 name;
    Address32 elements;
    Address32 query;
    Address32 install;
    Address32 initialize;
    Address32 update;
    Address32 generate;
    Address32 draw;
    Address32 kill;
    uint32_t reserved;
    uint32_t default_size;
    uint32_t sim_words_a[8];
    Address32 mouse_rects;
    uint32_t sim_words_b[9];
};

struct ImportRow32 {
    uint32_t service_id;
    Address32 services;
};

struct ModuleLinkage32 {
    uint32_t module_id;
    Address32 init;
    Address32 deinit;
    uint32_t reserved[3];
    Address32 gauges[linkage_gauge_slots];
};

}  // namespace bench
