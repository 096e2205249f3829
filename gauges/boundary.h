// What the gauges call across the module's boundary with the simulator: the
// lifecycle routines every gauge header names, and one wrapper per simulator
// service the gauges use. Both are defined in module/, which sits above the
// gauges and lists them.
#pragma once

#include <cstdint>

#include "model/records.h"

// Lifecycle routines shared by every gauge header. Whichever gauge they are
// called for, they act on the first element of the gauge at position 0.
void STDCALL gauge_query();
void STDCALL gauge_install(uint32_t word);
void STDCALL gauge_initialize();
void STDCALL gauge_update();
void STDCALL gauge_generate(uint32_t word);
void STDCALL gauge_draw();
void STDCALL gauge_kill();

// The simulator's services, through the table it hands the module.
void host_list_query(ElementHeader* first);
void host_list_install(ElementHeader* first, uint32_t word);
void host_list_initialize(ElementHeader* first);
void host_list_update(ElementHeader* first);
void host_list_generate(ElementHeader* first, uint32_t word);
void host_list_draw(ElementHeader* first);
void host_list_kill(ElementHeader* first);
void host_send_event(uint32_t event_id, uint32_t value);
void host_read_var(ModuleVar* var);
