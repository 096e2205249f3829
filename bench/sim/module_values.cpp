/*
 * Gives the bench's simulation variables their starting values and warns about given tokens that
 * the module's gauges were not seen to read. start_values drives it: it empties the variables,
 * puts in a values file or the flight set, then the single settings on top. The tokens read are
 * found partly by running the module's own value functions, so that scan goes through the shared
 * service log and sees whatever variables are set at that moment.
 */
#include "bench/sim/module_values.h"

#include <algorithm>
#include <ostream>

#include "bench/core/catalogue.h"
#include "bench/sim/guarded.h"
#include "bench/sim/loader.h"
#include "bench/sim/service_table.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

std::string file_name(const std::string& path) {
    // Splits at the last separator of either kind, so "a/b\c.gau" gives "c.gau"; a path with
    // neither comes back whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void apply(const ValueSet& set) {
    // Tokens outside the set keep their values, so start_values empties the variables first.
    for (const auto& [token, value] : set.values) set_var(token, value);
}

std::vector<uint32_t> tokens_read(const Module& module) {
    ServiceLog& log = service_log();
    // A full copy, put back on both ways out, since the scan's own calls add to the shared log.
    const ServiceLog kept = log;
    std::vector<uint32_t> tokens;
    auto add = [&](uint32_t token) {
        if (token && std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
    };
    try {
        for (GaugeHeader* gauge : gauges(module))
            for (ElementHeader* element : chain(gauge)) {
                // The log may already hold reads; those from this index on came from this
                // element's value function.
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
    // A repeated token is reported once: {999, 61, 999} against {61} gives {999}.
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

void start_values(const StartValues& start, const Module& module, std::ostream& err) {
    sim_vars().clear();
    std::vector<uint32_t> read;
    bool known = false;
    auto warn = [&](const std::vector<uint32_t>& given, const std::string& where) {
        if (given.empty()) return;
        // The scan is put off until a token is given, then reused. A flag marks it done because an
        // empty list is also a valid result.
        if (!known) read = tokens_read(module), known = true;
        err << unread_warnings(given, read, where, module.path);
    };
    if (!start.values.empty()) {
        const ValueSet set = load_values(start.values);
        std::vector<uint32_t> given;
        for (const auto& value : set.values) given.push_back(value.first);
        warn(given, start.values);
        apply(set);
    } else if (start.flight) {
        apply(flight_values());
    }
    // Settings come after the set, so they override it, and the later of two for one token wins.
    for (const auto& [token, value] : start.sets) {
        warn({token}, "--set " + std::to_string(token));
        set_var(token, value);
    }
}

}  // namespace bench
