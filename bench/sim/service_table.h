// The simulator's service table as the bench hands it to modules: the
// entries gauges use record their calls, the others record "unexpected
// service N" (and, under a guarded call, stop it: bench/sim/guarded.h).
#pragma once

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace bench {

inline constexpr int service_table_size = 64;

struct ListCall {
    uint32_t service;  // ServiceIndex of the entry called
    ElementHeader* element;
    uint32_t word;  // the routine's argument, for install and generate
};

struct EventCall {
    uint32_t event_id;
    uint32_t value;
};

struct ReadCall {
    ModuleVar* var;
    uint32_t token;
};

// Every call the module made into the service table, in order.
struct ServiceLog {
    std::vector<ListCall> list_calls;
    std::vector<EventCall> events;
    std::vector<ReadCall> reads;
    std::vector<uint32_t> unexpected;  // entries the module has no business calling
    void clear() { *this = {}; }
};

ServiceLog& service_log();

// The table handed to modules.
ServiceEntry* service_table();

}  // namespace bench
