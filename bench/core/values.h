// Sets of simulation variable values, as the designer writes and saves them:
// plain text, one TOKEN=VALUE a line, e.g.
//
//     # climbing out
//     61=130          # airspeed, knots
//     416=75 C        # a value may carry one of its token's units
//
// Blank lines and everything after a # are ignored; so is a UTF-8
// byte-order mark at the start. A control character in a line (outside its
// comment) is an error, by line and column. Values are read as the
// catalogue reads typed values (nan, inf, 0x-hex, units); a token given twice
// keeps its last value. The bench ships one such set, a moment in flight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

struct ValueSet {
    // In the order first given, each token once, values in the simulator's units.
    std::vector<std::pair<uint32_t, double>> values;
    void set(uint32_t token, double value);
    const double* find(uint32_t token) const;
};

// Reads the text of a set. `source` names it in errors, which read
// "SOURCE:LINE:COLUMN: what is wrong" (bench/core/location.h) and are thrown
// as Error.
ValueSet parse_values(std::string_view text, const std::string& source);
// Reads a set from a file; errors name the file.
ValueSet load_values(const std::string& path);

// The text of a set: a heading comment, then each value in the simulator's
// unit with a comment naming the variable (and its reading in the dial's unit
// where the catalogue converts). parse_values reads it back exactly.
std::string format_values(const ValueSet& set, std::string_view heading);
// Writes format_values to a file, whole or not at all (AtomicFile). Throws
// Error naming the file.
void save_values(const std::string& path, const ValueSet& set, std::string_view heading);

// The moment in flight the bench starts its panel and window from.
const ValueSet& flight_values();
// Its text, as shipped.
std::string_view flight_values_text();

}  // namespace bench
