/*
 * Names and converts the numbers a gauge module deals in, working from constant tables that are
 * searched in order. A variable's row points at the list of units its values may be typed in, so
 * parsing, unit lookup and the error messages all draw on the same data. Typed text goes through
 * parse_value, which finds the unit with find_unit and returns the simulator's own unit. The other
 * direction only formats: no function here converts a simulator value to a dial reading. A failed
 * lookup gives null, and the describing functions then fall back to the bare number.
 */
#include "bench/core/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "bench/core/number.h"
#include "bench/core/text.h"

namespace bench {

namespace {

// Units the simulator's variables come in, each list led by the simulator's own.
constexpr double knots_per_mph = 1609.344 / 1852.0;
// Scales lead to knots, so 100 mph becomes 86.9. "kt" has the default scale of 1 and is a second
// spelling of "kn".
constexpr std::array speed_units{Unit{"kn"}, Unit{"mph", knots_per_mph}, Unit{"km/h", 1000.0 / 1852.0}, Unit{"kt"}};
// Scales and offsets lead to Rankine: 75 C is 75 x 1.8 + 491.67 = 626.67, and 212 F is 212 +
// 459.67 = 671.67.
constexpr std::array temperature_units{Unit{"R"}, Unit{"C", 1.8, 491.67}, Unit{"F", 1, 459.67}, Unit{"K", 1.8}};
constexpr std::array angle_units{Unit{"deg"}};
constexpr std::array fuel_units{Unit{"gal"}};
// The empty symbol marks values without a unit. find_unit and unit_list pass over it, so these
// variables take plain numbers only.
constexpr std::array raw_units{Unit{""}};

// The spans in the rows point into the unit arrays above, which therefore need static storage. The
// array size is written out and has to grow with the rows.
constexpr std::array<Variable, 16> catalogue{{
    {61, "airspeed", "knots", "miles per hour", "mph", "", speed_units},
    {77, "pitch attitude", "degrees", "", "", "nose-up negative: 0 level, -12.5 tail on the ground", angle_units},
    {290, "MAIN tank capacity", "gallons", "", "", "", fuel_units},
    {292, "LEFT tank capacity", "gallons", "", "", "", fuel_units},
    {298, "RIGHT tank capacity", "gallons", "", "", "", fuel_units},
    {303, "RIGHT tank quantity", "gallons", "percent of its capacity (298)", "%", "", fuel_units},
    {304, "LEFT tank quantity", "gallons", "percent of its capacity (292)", "%", "", fuel_units},
    {305, "MAIN tank quantity", "gallons", "percent of its capacity (290)", "%", "", fuel_units},
    {320, "PORT brake pressure", "pressure units", "the PORT scale, 0-12", "of 12", "32000 is full scale", raw_units},
    {321, "STARB brake pressure", "pressure units", "the STARB scale, 0-12", "of 12", "32000 is full scale", raw_units},
    {322, "brake system pressure", "pressure units", "the BRAKES scale, 0-60", "of 60", "16000 is full scale",
     raw_units},
    {384, "NOSE tank capacity", "gallons", "", "", "", fuel_units},
    {385, "NOSE tank quantity", "gallons", "percent of its capacity (384) left empty", "% empty",
     "the NOSE scale runs the other way, so the needle shows the contents", fuel_units},
    {387, "fuel quantity (pitch-corrected gauge)", "gallons", "gallons, 0.83 x the reading", "gal",
     "corrected for the pitch attitude, 77", fuel_units},
    {416, "oil temperature", "degrees Rankine", "degrees Celsius", "C", "", temperature_units},
    {417, "radiator temperature", "degrees Rankine", "degrees Celsius", "C", "", temperature_units},
}};

constexpr std::array<KeyEvent, 6> events{{
    {65955, "OFF", "fuel selector to OFF"},
    {65956, "ALL", "fuel selector to ALL"},
    {65957, "MAIN LEFT", "fuel selector to MAIN LEFT"},
    {65958, "MAIN RIGHT", "fuel selector to MAIN RIGHT"},
    {65959, "NOSE LEFT", "fuel selector to NOSE LEFT"},
    {65960, "NOSE RIGHT", "fuel selector to NOSE RIGHT"},
}};

// "degC", "deg C", "°C" (UTF-8 or Latin-1 degree sign) all mean "C".
std::string_view strip_degree(std::string_view symbol) {
    // In UTF-8 the degree sign is the two bytes C2 B0, in Latin-1 the single byte B0, hence the
    // different lengths cut off.
    if (symbol.starts_with("\xc2\xb0")) return trim(symbol.substr(2));
    if (symbol.starts_with("\xb0")) return trim(symbol.substr(1));
    // Longer than 3, so that a bare "deg" stays whole and can still match the angle unit.
    if (symbol.size() > 3 && same_name(symbol.substr(0, 3), "deg")) return trim(symbol.substr(3));
    return symbol;
}

}  // namespace

std::span<const Variable> variables() { return catalogue; }

// The pointer leads into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const Variable* find_variable(uint32_t token) {
    for (const Variable& variable : catalogue)
        if (variable.token == token) return &variable;
    return nullptr;
}

std::string describe_variable(uint32_t token) {
    const Variable* variable = find_variable(token);
    std::string text = std::to_string(token) + " ";
    if (!variable) return text + "(not in the catalogue)";
    text += std::string(variable->name) + ", " + std::string(variable->unit);
    // The arrow appears only for variables whose dial shows something other than the simulator's
    // unit.
    if (!variable->dial_unit.empty()) text += " -> " + std::string(variable->dial_unit);
    if (!variable->note.empty()) text += " (" + std::string(variable->note) + ")";
    return text;
}

std::string token_with_name(uint32_t token) {
    const Variable* variable = find_variable(token);
    return std::to_string(token) +
           (variable ? " (" + std::string(variable->name) + ", " + std::string(variable->unit) + ")" : "");
}

std::string variable_name(uint32_t token) {
    const Variable* variable = find_variable(token);
    return variable ? std::string(variable->name) : "token " + std::to_string(token);
}

// An unknown token and a symbol the variable does not take both give null; parse_value tells them
// apart through unit_list.
const Unit* find_unit(uint32_t token, std::string_view symbol) {
    const Variable* variable = find_variable(token);
    if (!variable) return nullptr;
    symbol = trim(symbol);
    // The symbol is tried as typed first and then without its degree mark: "degC" fails the first
    // pass and matches "C" on the second.
    for (std::string_view candidate : {symbol, strip_degree(symbol)})
        for (const Unit& unit : variable->units)
            if (!unit.symbol.empty() && same_name(unit.symbol, candidate)) return &unit;
    return nullptr;
}

// Empty both for an unknown token and for a variable that takes plain numbers, which parse_value
// words the same way.
std::string unit_list(uint32_t token) {
    const Variable* variable = find_variable(token);
    std::string text;
    if (variable)
        for (const Unit& unit : variable->units)
            if (!unit.symbol.empty()) text += (text.empty() ? "" : ", ") + std::string(unit.symbol);
    return text;
}

// The upper bound is the largest 32-bit value, so the cast loses nothing.
uint32_t parse_token(std::string_view text) { return uint32_t(parse_integer(text, "token", 1, 0xffffffffLL)); }

double parse_value(uint32_t token, std::string_view text, std::string_view default_unit) {
    const std::optional<Leading> number = leading_number(text);
    if (!number) throw Error("value " + in_quotes(text) + " is not a number (write e.g. 130, -3.5, 0x10, nan, inf)");
    if (number->too_large) throw Error("value " + in_quotes(text) + " " + number_fault(text));
    const std::string_view symbol = trim(number->rest);
    // A typed unit wins over the default: with a default of "mph", "130" is read as mph but "130
    // kn" as knots.
    const std::string_view wanted = symbol.empty() ? default_unit : symbol;
    // This comes before any lookup, so a plain number is accepted even for a token outside the
    // catalogue.
    if (wanted.empty()) return number->value;
    const Unit* unit = find_unit(token, wanted);
    if (!unit) {
        // The message says "column unit" when the rejected symbol was the default one, since the
        // typed text then holds no unit to blame.
        const std::string units = unit_list(token);
        throw Error("value " + in_quotes(text) + ": " + std::string(symbol.empty() ? "column unit " : "unit ") +
                    in_quotes(wanted) + " is not one " + (units.empty() ? "token " + std::to_string(token) + " takes (it takes plain numbers)"
                                                        : variable_name(token) + " (" + std::to_string(token) + ") takes: " + units));
    }
    // Scale first, then offset, as the tables are written. NaN and the infinities come through
    // unchanged.
    return number->value * unit->scale + unit->offset;
}

std::string format_number(double value) {
    // NaN is spelled here because its text from the library can carry a sign or more.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[64];
    // Without a precision to_chars writes the fewest digits that read back exactly, at most 24
    // characters for a double, so the buffer suffices.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The value must already be in the dial's unit. For token 61, 149.64 gives "149.6 mph"; passing
// knots would print them labelled as mph.
std::string format_dial(uint32_t token, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    const Variable* variable = find_variable(token);
    // The spelling printf gives a NaN differs between runtimes, so it is replaced.
    std::string shown = std::isnan(value) ? "nan" : text;
    if (variable && !variable->dial_symbol.empty()) {
        shown += ' ';
        shown.append(variable->dial_symbol);
    }
    return shown;
}

const KeyEvent* find_event(uint32_t id) {
    for (const KeyEvent& event : events)
        if (event.id == id) return &event;
    return nullptr;
}

std::string describe_event(uint32_t id) {
    const KeyEvent* event = find_event(id);
    return std::to_string(id) + (event ? " (" + std::string(event->name) + ")" : "");
}

}  // namespace bench
