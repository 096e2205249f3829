/*
 * Turns lines of TOKEN=VALUE into a ValueSet and back, for files and for the set built into the
 * program. load_values and flight_values both go through parse_values, so they obey the same
 * rules, and save_values writes what format_values makes. A set is a short list searched from the
 * front, which keeps the order in which tokens first came.
 */
#include "bench/core/values.h"

#include <algorithm>
#include <cstdio>

#include "bench/core/catalogue.h"
#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/text.h"

namespace bench {

namespace {

// bench/flight.values, as a string literal made by the build.
constexpr std::string_view shipped_flight =
#include "flight_values.inc"
    ;

std::string at(const std::string& source, size_t line, size_t column) {
    return prefix({.file = source, .line = int(line), .column = int(column)});
}

}  // namespace

void ValueSet::set(uint32_t token, double value) {
    for (auto& [known, old] : values)
        if (known == token) {
            // Replaced in place, so the token keeps its position: 61=130, 416=75, 61=90 leaves 61
            // first, with 90.
            old = value;
            return;
        }
    values.emplace_back(token, value);
}

// Null when the token is absent. The pointer leads into the vector, so a later set of a new token
// may leave it dangling.
const double* ValueSet::find(uint32_t token) const {
    for (const auto& [known, value] : values)
        if (known == token) return &value;
    return nullptr;
}

ValueSet parse_values(std::string_view bytes, const std::string& source) {
    if (is_utf16(bytes)) throw Error(source + ": " + utf16_advice);
    std::string_view text = file_text(bytes);
    ValueSet set;
    size_t number = 0;
    while (!text.empty()) {
        std::string_view line = next_line(text);
        ++number;
        // Cut before the control check, which therefore leaves comments alone.
        line = line.substr(0, line.find('#'));
        if (const size_t control = control_at(line); control != std::string_view::npos)
            throw Error(at(source, number, control + 1) + control_fault(line[control]));
        size_t first = 0;
        if (trim(line, &first).empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw Error(at(source, number, first + 1) + "write TOKEN=VALUE, e.g. 61=130");
        uint32_t token = 0;
        try {
            // No blank is a '=', so first never lies beyond equals and the length cannot wrap
            // round.
            token = parse_token(line.substr(first, equals - first));
        } catch (const Error& error) {
            throw Error(at(source, number, first + 1) + error.what());
        }
        size_t value_at = 0;
        const std::string_view value = trim(line.substr(equals + 1), &value_at);
        try {
            set.set(token, parse_value(token, value));
        } catch (const Error& error) {
            // Column from 1: in "61= x" equals is 2 and value_at 1, which gives column 5, where
            // the x stands.
            throw Error(at(source, number, equals + 2 + value_at) + error.what());
        }
    }
    return set;
}

ValueSet load_values(const std::string& path) { return parse_values(read_file(path, "values file"), path); }

std::string format_values(const ValueSet& set, std::string_view heading) {
    std::string text;
    // The heading must be one line; text after a line break in it would stand outside the comment.
    if (!heading.empty()) text += "# " + std::string(heading) + "\n";
    for (const auto& [token, value] : set.values) {
        std::string line = std::to_string(token) + "=" + format_number(value);
        // Pads to 24 characters so the comments line up, and a longer entry still gets one space
        // before its #.
        line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
        const Variable* variable = find_variable(token);
        line += "# " + variable_name(token);
        if (variable) {
            line += ", " + std::string(variable->unit);
            // Temperatures read better in the unit the designer types.
            if (variable->units.size() > 1 && variable->units[0].symbol == "R") {
                const Unit& celsius = variable->units[1];
                char shown[64];
                // Undoes value = typed * scale + offset: with scale 1.8 and offset 491.67, 626.67
                // shows as 75.00.
                std::snprintf(shown, sizeof shown, " (%.2f %s)", (value - celsius.offset) / celsius.scale,
                              std::string(celsius.symbol).c_str());
                line += shown;
            }
        }
        text += line + "\n";
    }
    return text;
}

void save_values(const std::string& path, const ValueSet& set, std::string_view heading) {
    write_file(path, format_values(set, heading), "values file");
}

std::string_view flight_values_text() { return shipped_flight; }

const ValueSet& flight_values() {
    // Parsed at the first call and kept until the program ends, so callers may hold the reference.
    static const ValueSet set = parse_values(shipped_flight, "flight.values");
    return set;
}

}  // namespace bench
