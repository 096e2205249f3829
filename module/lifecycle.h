// Lifecycle routines shared by every gauge header. Whichever gauge they are
// called for, they act on the first element of the gauge at position 0.
#pragma once

#include <cstdint>

#include "model/records.h"

void STDCALL gauge_query();
void STDCALL gauge_install(uint32_t word);
void STDCALL gauge_initialize();
void STDCALL gauge_update();
void STDCALL gauge_generate(uint32_t word);
void STDCALL gauge_draw();
void STDCALL gauge_kill();
