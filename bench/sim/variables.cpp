/*
 * One shared map holds the values by token: set_var writes it, and refresh copies from it after
 * saving the record's old value.
 */
#include "bench/sim/variables.h"

namespace bench {

std::map<uint32_t, double>& sim_vars() {
    static std::map<uint32_t, double> vars;
    return vars;
}

void set_var(uint32_t token, double value) { sim_vars()[token] = value; }

void refresh(ModuleVar& var) {
    auto found = sim_vars().find(var.token);
    var.previous_value = var.value;
    var.value = found == sim_vars().end() ? 0.0 : found->second;
}

}  // namespace bench
