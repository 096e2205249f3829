#include "bench/sim/service_table.h"

#include <array>
#include <utility>

#include "bench/sim/guarded.h"
#include "bench/sim/variables.h"

namespace bench {

ServiceLog& service_log() {
    static ServiceLog log;
    return log;
}

namespace {

template <uint32_t Index>
void STDCALL list_service(ElementHeader* first) {
    InService busy;
    service_log().list_calls.push_back({Index, first, 0});
}

template <uint32_t Index>
void STDCALL list_service_arg(ElementHeader* first, uint32_t word) {
    InService busy;
    service_log().list_calls.push_back({Index, first, word});
}

void STDCALL send_event_service(uint32_t event_id, uint32_t value) {
    InService busy;
    service_log().events.push_back({event_id, value});
}

void STDCALL read_var_service(ModuleVar* var) {
    InService busy;
    service_log().reads.push_back({var, var->token});
    refresh(*var);
}

// An entry the module should never call. It cannot know how many arguments the
// module pushed, so returning could leave the module's stack unbalanced; under
// a guarded call it does not return. Unguarded (tests calling a routine
// directly) it records the call and returns, and the log is the evidence.
template <uint32_t Index>
void STDCALL unexpected_service() {
    service_log().unexpected.push_back(Index);
    stop_guarded_call(Index);
}

template <uint32_t... Index>
constexpr std::array<ServiceEntry, sizeof...(Index)> unexpected_entries(std::integer_sequence<uint32_t, Index...>) {
    return {unexpected_service<Index>...};
}

std::array<ServiceEntry, service_table_size> make_table() {
    auto table = unexpected_entries(std::make_integer_sequence<uint32_t, service_table_size>{});
    auto set = [&](ServiceIndex index, auto service) { table[index] = reinterpret_cast<ServiceEntry>(service); };
    set(service_list_query, list_service<service_list_query>);
    set(service_list_install, list_service_arg<service_list_install>);
    set(service_list_initialize, list_service<service_list_initialize>);
    set(service_list_update, list_service<service_list_update>);
    set(service_list_generate, list_service_arg<service_list_generate>);
    set(service_list_draw, list_service<service_list_draw>);
    set(service_list_kill, list_service<service_list_kill>);
    set(service_send_event, send_event_service);
    set(service_read_var, read_var_service);
    return table;
}

}  // namespace

ServiceEntry* service_table() {
    static std::array<ServiceEntry, service_table_size> table = make_table();
    return table.data();
}

}  // namespace bench
