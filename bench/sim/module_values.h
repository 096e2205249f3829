// Value sets (bench/core/values.h) meeting a loaded module: set in the
// bench's simulation, checked against the tokens the module's gauges read,
// and the variables a command starts from.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "bench/core/values.h"
#include "bench/sim/module.h"

namespace bench {

// Sets every variable of the set in the bench's simulation.
void apply(const ValueSet& set);

// Every token the module's gauges read: each needle's and icon's source
// token, and those its value functions read through host_read_var (each value
// function is called once), ascending. The service log keeps none of the
// calls. Throws Error if a value function fails.
std::vector<uint32_t> tokens_read(const Module& module);

// The tokens of `given` that are not in `read`, in the order given.
std::vector<uint32_t> unread_tokens(const std::vector<uint32_t>& given, const std::vector<uint32_t>& read);
// A warning line for each such token: "warning: WHERE: no gauge of MODULE
// reads token 999 (not in the catalogue); it reads 61, 77, ...". Empty when
// every token is read.
std::string unread_warnings(const std::vector<uint32_t>& given, const std::vector<uint32_t>& read,
                            const std::string& where, const std::string& module_name);

// Where a command's variables start, in a fresh simulation: the values file
// if one is given, else the shipped moment in flight where `flight`, else
// zeros; then each setting in order.
struct StartValues {
    std::string values;  // a values file, or empty
    bool flight = false;
    std::vector<std::pair<uint32_t, double>> sets;  // TOKEN=VALUE settings on top
};

// Starts the simulation's variables so. Tokens given that no gauge of the
// module reads are warned about on `err`. Throws Error for a values file that
// cannot be read.
void start_values(const StartValues& start, const Module& module, std::ostream& err);

}  // namespace bench
