// The simulator's catalogue of what a gauge module talks about: the simulation
// variables by token, with their names and units, and the key events by
// number. The simulator owns these meanings; a module only stores the numbers.
// The bench uses the catalogue to speak to the designer in names and units.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bench/core/error.h"

namespace bench {

// A unit a value may be typed in, and how it converts to the simulator's own:
// simulator value = typed value x scale + offset.
struct Unit {
    std::string_view symbol;  // as typed and shown, e.g. "C"; matched ignoring case
    double scale = 1;
    double offset = 0;
};

struct Variable {
    uint32_t token;
    std::string_view name;         // e.g. "oil temperature"
    std::string_view unit;         // the simulator's unit, in words
    std::string_view dial_unit;    // what the gauge's dial reads, where a value function converts; or empty
    std::string_view dial_symbol;  // shown after a dial reading, e.g. "mph"
    std::string_view note;         // more the designer should know, or empty
    std::span<const Unit> units;   // units a value may be typed in; the first is the simulator's
};

std::span<const Variable> variables();
// Null for a token the catalogue does not know.
const Variable* find_variable(uint32_t token);

// One line for the designer: "416 oil temperature, degrees Rankine -> degrees
// Celsius" (the simulator's unit, then what the dial shows); an unknown token
// reads "999 (not in the catalogue)".
std::string describe_variable(uint32_t token);
// "61 (airspeed, knots)", or "999" when unknown.
std::string token_with_name(uint32_t token);
// The name alone, or "token 999" when unknown.
std::string variable_name(uint32_t token);

// A value typed for a token: a number as bench/core/number.h reads it
// (decimal, 0x-hex, nan, inf, -inf), then optionally one of the token's
// units, e.g. "75 C", "75C", "75 degC".
// Without a unit the number is in `default_unit` (one of the token's units) or
// else in the simulator's unit. Returns the value in the simulator's unit.
// Throws Error saying what is wrong and, for a unit, which units the token takes.
double parse_value(uint32_t token, std::string_view text, std::string_view default_unit = {});
// The unit of `token` whose symbol is `symbol`, or null (also for unknown tokens).
const Unit* find_unit(uint32_t token, std::string_view symbol);
// "kn, mph, km/h, kt", for messages.
std::string unit_list(uint32_t token);

// A TOKEN as typed: an integer, decimal or 0x-hex, from 1 to 0xFFFFFFFF.
// Throws Error "token ..." saying what is wrong.
uint32_t parse_token(std::string_view text);

// The shortest text that reads back as the same double: "626.67", "1e+20",
// "nan", "inf", "-inf".
std::string format_number(double value);

// A dial reading with its unit, to one decimal: "149.6 mph"; no unit known, "149.6".
std::string format_dial(uint32_t token, double value);

// ---- key events ------------------------------------------------------------

struct KeyEvent {
    uint32_t id;
    std::string_view label;  // the setting it asks for, e.g. "NOSE RIGHT"
    std::string_view name;   // e.g. "fuel selector to NOSE RIGHT"
};

const KeyEvent* find_event(uint32_t id);
// "65960 (fuel selector to NOSE RIGHT)", or "65999" when unknown.
std::string describe_event(uint32_t id);

}  // namespace bench
