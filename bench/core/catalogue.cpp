#include "bench/core/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "bench/core/text.h"
#include "bench/sim/guarded.h"
#include "bench/sim/loader.h"
#include "bench/sim/services.h"

namespace bench {

namespace {

// Units the simulator's variables come in, each list led by the simulator's own.
constexpr double knots_per_mph = 1609.344 / 1852.0;
constexpr std::array speed_units{Unit{"kn"}, Unit{"mph", knots_per_mph}, Unit{"km/h", 1000.0 / 1852.0}, Unit{"kt"}};
constexpr std::array temperature_units{Unit{"R"}, Unit{"C", 1.8, 491.67}, Unit{"F", 1, 459.67}, Unit{"K", 1.8}};
constexpr std::array angle_units{Unit{"deg"}};
constexpr std::array fuel_units{Unit{"gal"}};
constexpr std::array raw_units{Unit{""}};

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

bool same_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// "degC", "deg C", "°C" (UTF-8 or Latin-1 degree sign) all mean "C".
std::string_view strip_degree(std::string_view symbol) {
    if (symbol.starts_with("\xc2\xb0")) return trim(symbol.substr(2));
    if (symbol.starts_with("\xb0")) return trim(symbol.substr(1));
    if (symbol.size() > 3 && same_ignoring_case(symbol.substr(0, 3), "deg")) return trim(symbol.substr(3));
    return symbol;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

}  // namespace

std::span<const Variable> variables() { return catalogue; }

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

const Unit* find_unit(uint32_t token, std::string_view symbol) {
    const Variable* variable = find_variable(token);
    if (!variable) return nullptr;
    symbol = trim(symbol);
    for (std::string_view candidate : {symbol, strip_degree(symbol)})
        for (const Unit& unit : variable->units)
            if (!unit.symbol.empty() && same_ignoring_case(unit.symbol, candidate)) return &unit;
    return nullptr;
}

std::string unit_list(uint32_t token) {
    const Variable* variable = find_variable(token);
    std::string text;
    if (variable)
        for (const Unit& unit : variable->units)
            if (!unit.symbol.empty()) text += (text.empty() ? "" : ", ") + std::string(unit.symbol);
    return text;
}

uint32_t parse_token(std::string_view text) {
    const std::string_view digits = trim(text);
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string_view body = hex ? digits.substr(2) : digits;
    unsigned long long token = 0;
    const auto [end, fault] = std::from_chars(body.data(), body.data() + body.size(), token, hex ? 16 : 10);
    if (body.empty() || fault != std::errc() || end != body.data() + body.size())
        throw Error("token " + quoted(text) + " is not a whole number (decimal or 0x-hex)");
    if (token == 0 || token > 0xffffffffULL) throw Error("token " + quoted(text) + " must be a positive 32-bit number");
    return uint32_t(token);
}

double parse_value(uint32_t token, std::string_view text, std::string_view default_unit) {
    const std::string_view whole = trim(text);
    std::string_view rest = whole;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    if (hex) rest.remove_prefix(2);
    const bool signed_again = !rest.empty() && (rest.front() == '-' || rest.front() == '+');
    double number = 0;
    const auto [end, fault] = std::from_chars(rest.data(), rest.data() + rest.size(), number,
                                              hex ? std::chars_format::hex : std::chars_format::general);
    // Out of range: from_chars leaves the number alone; a huge reading is still a reading.
    if (fault == std::errc::result_out_of_range) number = HUGE_VAL;
    if (rest.empty() || signed_again || end == rest.data() || (fault != std::errc() && fault != std::errc::result_out_of_range))
        throw Error("value " + quoted(text) + " is not a number (write e.g. 130, -3.5, 0x10, nan, inf)");
    if (negative) number = -number;
    const std::string_view symbol = trim(std::string_view(end, size_t(rest.data() + rest.size() - end)));
    const std::string_view wanted = symbol.empty() ? default_unit : symbol;
    if (wanted.empty()) return number;
    const Unit* unit = find_unit(token, wanted);
    if (!unit) {
        const std::string units = unit_list(token);
        throw Error("value " + quoted(text) + ": " + std::string(symbol.empty() ? "column unit " : "unit ") +
                    quoted(wanted) + " is not one " + (units.empty() ? "token " + std::to_string(token) + " takes (it takes plain numbers)"
                                                        : variable_name(token) + " (" + std::to_string(token) + ") takes: " + units));
    }
    return number * unit->scale + unit->offset;
}

std::string format_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string format_dial(uint32_t token, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    const Variable* variable = find_variable(token);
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

namespace {

std::vector<IconElement*> icons(const GaugeHeader* gauge) {
    std::vector<IconElement*> found;
    for (ElementHeader* element : chain(gauge))
        if (element->kind == element_icon) found.push_back(reinterpret_cast<IconElement*>(element));
    return found;
}

std::vector<double> values_of(const std::vector<IconElement*>& shown) {
    std::vector<double> values;
    for (IconElement* icon : shown)
        if (icon->value_function) values.push_back(call_value_function(*icon));
    return values;
}

void click_centre(const MouseRect& area, GaugeHeader* gauge) {
    const MouseBox& box = area.box;
    call_mouse_handler(area, gauge, {box.x + box.width / 2, box.y + box.height / 2}, area.mouse_flags);
}

bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
               return x == y || (std::isnan(x) && std::isnan(y));
           });
}

}  // namespace

std::vector<AreaLabel> label_areas(GaugeHeader* gauge) {
    std::vector<AreaLabel> labels;
    ServiceLog& log = service_log();
    const ServiceLog kept = log;
    const std::vector<IconElement*> shown = icons(gauge);
    try {
        const std::vector<double> before = values_of(shown);
        int row = 0;
        for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && row < 1000; ++rect) {
            ++row;
            if (rect->kind != mouse_area || !rect->handler) continue;
            const size_t from = log.events.size();
            click_centre(*rect, gauge);
            AreaLabel label{.gauge = gauge, .area = rect, .row = row, .label = {}, .events = {log.events.begin() + long(from), log.events.end()},
                            .shows = values_of(shown), .shown = false};
            for (const EventCall& event : label.events)
                if (const KeyEvent* known = find_event(event.event_id)) label.label = known->label;
            labels.push_back(std::move(label));
        }
        if (!shown.empty())
            for (AreaLabel& label : labels)
                if (same_values(label.shows, before)) {
                    label.shown = true;
                    click_centre(*label.area, gauge);
                    break;
                }
    } catch (...) {
        log = kept;
        throw;
    }
    log = kept;
    return labels;
}

std::vector<double> icon_values(const GaugeHeader* gauge) { return values_of(icons(gauge)); }

bool show_again(const std::vector<AreaLabel>& labels, const std::vector<double>& values) {
    for (const AreaLabel& label : labels)
        if (!values.empty() && same_values(label.shows, values)) {
            ServiceLog& log = service_log();
            const ServiceLog kept = log;
            try {
                click_centre(*label.area, label.gauge);
            } catch (...) {
                log = kept;
                throw;
            }
            log = kept;
            return true;
        }
    return false;
}

}  // namespace bench
