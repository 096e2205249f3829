// The exported records, the library entry point and the shared lifecycle routines.
#include <windows.h>

#include "gauges/gauges.h"
#include "module/services.h"

namespace {

void STDCALL module_init() {}
void STDCALL module_deinit() {}

// Position 0 holds the Airspeed gauge, so reordering the gauges list changes which element list
// the seven shared routines hand to the simulator.
ElementHeader* first_element() { return Linkage.gauges[0]->elements[0]; }

}  // namespace

extern "C" {

// The host_ wrappers index through row 0's services pointer, so none of them may run while it is
// still null.
__declspec(dllexport) constinit ImportRow ImportTable[2] = {
    {.service_id = panel_services_id, .services = nullptr},
    {.service_id = 0, .services = nullptr},
};

// constinit makes the compiler reject an initialiser that needs run-time code, which matters
// because no start-up code runs here to execute one. The list of nine gauges ends in nullptr.
__declspec(dllexport) constinit ModuleLinkage Linkage = {
    .module_id = module_linkage_id,
    .init = module_init,
    .deinit = module_deinit,
    .reserved = {0, 0, 0},
    .gauges = {&airspeed_gauge, &fuel0_gauge, &fuel1_gauge, &fuel2_gauge, &oiltemp_gauge, &radtemp_gauge,
               &brake_gauge, &fuel_selector_gauge, &vaskfuel_gauge, nullptr},
};

// The library's entry point itself: no run-time start-up runs around it.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
}

void STDCALL gauge_query() { host_list_query(first_element()); }
void STDCALL gauge_install(uint32_t word) { host_list_install(first_element(), word); }
void STDCALL gauge_initialize() { host_list_initialize(first_element()); }
void STDCALL gauge_update() { host_list_update(first_element()); }
void STDCALL gauge_generate(uint32_t word) { host_list_generate(first_element(), word); }
void STDCALL gauge_draw() { host_list_draw(first_element()); }
void STDCALL gauge_kill() { host_list_kill(first_element()); }
