// The simulation variables the bench keeps, by token.
#pragma once

#include <cstdint>
#include <map>

#include "model/records.h"

namespace bench {

// Values by token; a token never set reads as 0.
std::map<uint32_t, double>& sim_vars();
void set_var(uint32_t token, double value);
// Refreshes a variable record as the simulator does: its value from the token.
void refresh(ModuleVar& var);

}  // namespace bench
