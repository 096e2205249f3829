#include "bench/core/values.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/core/catalogue.h"
#include "bench/core/text.h"
#include "bench/sim/guarded.h"
#include "bench/sim/loader.h"
#include "bench/sim/services.h"
#include "bench/sim/utf16.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

// bench/flight.values, as a string literal made by the build.
constexpr std::string_view shipped_flight =
#include "flight_values.inc"
    ;

std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string at(const std::string& source, size_t line, size_t column) {
    return source + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

void ValueSet::set(uint32_t token, double value) {
    for (auto& [known, old] : values)
        if (known == token) {
            old = value;
            return;
        }
    values.emplace_back(token, value);
}

const double* ValueSet::find(uint32_t token) const {
    for (const auto& [known, value] : values)
        if (known == token) return &value;
    return nullptr;
}

ValueSet parse_values(std::string_view text, const std::string& source) {
    ValueSet set;
    size_t number = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw Error(at(source, number, first + 1) + "write TOKEN=VALUE, e.g. 61=130");
        uint32_t token = 0;
        try {
            token = parse_token(line.substr(first, equals - first));
        } catch (const Error& error) {
            throw Error(at(source, number, first + 1) + error.what());
        }
        size_t value_at = 0;
        const std::string_view value = trim(line.substr(equals + 1), &value_at);
        try {
            set.set(token, parse_value(token, value));
        } catch (const Error& error) {
            throw Error(at(source, number, equals + 2 + value_at) + error.what());
        }
    }
    return set;
}

std::string read_text(const std::string& path, const std::string& what) {
    std::ifstream in(std::filesystem::path(wide_path(path)), std::ios::binary);
    if (!in) throw Error(path + ": cannot read this " + what + " (does it exist?)");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ValueSet load_values(const std::string& path) { return parse_values(read_text(path, "values file"), path); }

std::string format_values(const ValueSet& set, std::string_view heading) {
    std::string text;
    if (!heading.empty()) text += "# " + std::string(heading) + "\n";
    for (const auto& [token, value] : set.values) {
        std::string line = std::to_string(token) + "=" + format_number(value);
        line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
        const Variable* variable = find_variable(token);
        line += "# " + variable_name(token);
        if (variable) {
            line += ", " + std::string(variable->unit);
            // Temperatures read better in the unit the designer types.
            if (variable->units.size() > 1 && variable->units[0].symbol == "R") {
                const Unit& celsius = variable->units[1];
                char shown[64];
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
    const std::string temporary = path + ".saving";
    {
        std::ofstream out(std::filesystem::path(wide_path(temporary)), std::ios::binary | std::ios::trunc);
        out << format_values(set, heading);
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(wide_path(temporary)), ignored);
            throw Error(path + ": cannot write the values file here (is the folder there and writable?)");
        }
    }
    std::error_code fault;
    std::filesystem::rename(std::filesystem::path(wide_path(temporary)), std::filesystem::path(wide_path(path)), fault);
    if (fault) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(wide_path(temporary)), ignored);
        throw Error(path + ": cannot replace the values file: " + fault.message());
    }
}

std::string_view flight_values_text() { return shipped_flight; }

const ValueSet& flight_values() {
    static const ValueSet set = parse_values(shipped_flight, "flight.values");
    return set;
}

void apply(const ValueSet& set) {
    for (const auto& [token, value] : set.values) set_var(token, value);
}

std::vector<uint32_t> tokens_read(const Module& module) {
    ServiceLog& log = service_log();
    const ServiceLog kept = log;
    std::vector<uint32_t> tokens;
    auto add = [&](uint32_t token) {
        if (token && std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
    };
    try {
        for (GaugeHeader* gauge : gauges(module))
            for (ElementHeader* element : chain(gauge)) {
                const size_t from = log.reads.size();
                if (element->kind == element_needle) {
                    auto& needle = *reinterpret_cast<NeedleElement*>(element);
                    add(needle.source.token);
                    if (needle.value_function) call_value_function(needle);
                } else if (element->kind == element_icon) {
                    auto& icon = *reinterpret_cast<IconElement*>(element);
                    add(icon.source.token);
                    if (icon.value_function) call_value_function(icon);
                }
                for (size_t i = from; i < log.reads.size(); ++i) add(log.reads[i].token);
            }
    } catch (...) {
        log = kept;
        throw;
    }
    log = kept;
    std::sort(tokens.begin(), tokens.end());
    return tokens;
}

std::vector<uint32_t> unread_tokens(const std::vector<uint32_t>& given, const std::vector<uint32_t>& read) {
    std::vector<uint32_t> unread;
    for (uint32_t token : given)
        if (std::find(read.begin(), read.end(), token) == read.end() &&
            std::find(unread.begin(), unread.end(), token) == unread.end())
            unread.push_back(token);
    return unread;
}

std::string unread_warnings(const std::vector<uint32_t>& given, const std::vector<uint32_t>& read,
                            const std::string& where, const std::string& module_name) {
    std::string reads;
    for (uint32_t token : read) reads += (reads.empty() ? "" : ", ") + std::to_string(token);
    std::string text;
    for (uint32_t token : unread_tokens(given, read)) {
        const Variable* variable = find_variable(token);
        text += "warning: " + where + ": no gauge of " + file_name(module_name) + " reads token " +
                std::to_string(token) + (variable ? " (" + std::string(variable->name) + ")" : " (not in the catalogue)") +
                "; it reads " + (reads.empty() ? "none" : reads) + "\n";
    }
    return text;
}

}  // namespace bench
