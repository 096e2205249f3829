#include "module/services.h"

namespace {

// Reads the simulator's table at the moment of the call: the simulator fills
// row 1 of ImportTable once, before it calls anything in the module.
template <typename Service>
Service service(ServiceIndex index) {
    return reinterpret_cast<Service>(ImportTable[0].services[index]);
}

}  // namespace

void host_list_query(ElementHeader* first) { service<ListService>(service_list_query)(first); }
void host_list_install(ElementHeader* first, uint32_t word) {
    service<ListServiceArg>(service_list_install)(first, word);
}
void host_list_initialize(ElementHeader* first) { service<ListService>(service_list_initialize)(first); }
void host_list_update(ElementHeader* first) { service<ListService>(service_list_update)(first); }
void host_list_generate(ElementHeader* first, uint32_t word) {
    service<ListServiceArg>(service_list_generate)(first, word);
}
void host_list_draw(ElementHeader* first) { service<ListService>(service_list_draw)(first); }
void host_list_kill(ElementHeader* first) { service<ListService>(service_list_kill)(first); }
void host_send_event(uint32_t event_id, uint32_t value) {
    service<SendEventService>(service_send_event)(event_id, value);
}
void host_read_var(ModuleVar* var) { service<ReadVarService>(service_read_var)(var); }
