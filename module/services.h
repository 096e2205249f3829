// The module's side of the simulator boundary: the two exported records and
// one wrapper per simulator service the module uses.
#pragma once

#include "model/records.h"

extern "C" {
extern ImportRow ImportTable[2];
extern ModuleLinkage Linkage;
}

void host_list_query(ElementHeader* first);
void host_list_install(ElementHeader* first, uint32_t word);
void host_list_initialize(ElementHeader* first);
void host_list_update(ElementHeader* first);
void host_list_generate(ElementHeader* first, uint32_t word);
void host_list_draw(ElementHeader* first);
void host_list_kill(ElementHeader* first);
void host_send_event(uint32_t event_id, uint32_t value);
void host_read_var(ModuleVar* var);
