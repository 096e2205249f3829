// Sets of simulation variable values, as the designer writes and saves them:
// plain text, one TOKEN=VALUE a line, e.g.
//
//     # climbing out
//     61=130          # airspeed, knots
//     416=75 C        # a value may carry one of its token's units
//
// Blank lines and everything after a # are ignored. Values are read as the
// catalogue reads typed values (nan, inf, 0x-hex, units); a token given twice
// keeps its last value. The bench ships one such set, a moment in flight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/core/error.h"
#include "bench/sim/module.h"

namespace bench {

struct ValueSet {
    // In the order first given, each token once, values in the simulator's units.
    std::vector<std::pair<uint32_t, double>> values;
    void set(uint32_t token, double value);
    const double* find(uint32_t token) const;
};

// Reads the text of a set. `source` names it in errors, which read
// "SOURCE, line L, column C: what is wrong" and are thrown as Error.
ValueSet parse_values(std::string_view text, const std::string& source);
// The whole of a text file; throws Error "PATH: cannot read this WHAT ...".
std::string read_text(const std::string& path, const std::string& what);
// Reads a set from a file; errors name the file.
ValueSet load_values(const std::string& path);

// The text of a set: a heading comment, then each value in the simulator's
// unit with a comment naming the variable (and its reading in the dial's unit
// where the catalogue converts). parse_values reads it back exactly.
std::string format_values(const ValueSet& set, std::string_view heading);
// Writes format_values to a file, through a temporary file beside it so that a
// failed write leaves the old file whole. Throws Error naming the file.
void save_values(const std::string& path, const ValueSet& set, std::string_view heading);

// The moment in flight the bench starts its panel and window from.
const ValueSet& flight_values();
// Its text, as shipped.
std::string_view flight_values_text();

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

}  // namespace bench
