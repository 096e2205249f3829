/*
 * Loads two builds of a module side by side, makes the same calls on each and writes lines for
 * what differs. Gauges are paired by name and their elements by position; records and bitmaps are
 * compared first, then value functions and pictures with variables set, and clicks last. An Error
 * thrown by a value function, a drawing or a click becomes part of that call's result, so a
 * failure is compared like a value and the comparison goes on. The two builds share the
 * simulation's variables and service log, so the variables are set anew for each moment compared.
 */
#include "bench/sim/diff.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <system_error>

#include "bench/core/catalogue.h"
#include "bench/core/files.h"
#include "bench/core/picture_diff.h"
#include "bench/core/picture_file.h"
#include "bench/core/record_diff.h"
#include "bench/core/values.h"
#include "bench/sim/guarded.h"
#include "bench/sim/module_values.h"
#include "bench/sim/panel.h"
#include "bench/sim/run.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

// At most this many inputs are listed for one value function; the rest are counted.
constexpr int inputs_listed = 8;

// One build, loaded for the comparison and unloaded after it.
struct Build {
    Module module;
    std::vector<GaugeFields> fields;
    Pictures pictures;
    explicit Build(const std::string& path) : module(load_module(path)), pictures{.module = &module, .bitmaps = {}} {
        fields = read_gauges(module.image, reinterpret_cast<uintptr_t>(module.linkage));
    }
    // A copy would unload the module a second time, and its pictures would still point at the
    // first one's module.
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    ~Build() { unload_module(module); }
};

// An error message with the addresses in it ("at 0x6C201570") left out: the
// two builds lie at different addresses, so the same fault names different ones.
std::string without_addresses(const std::string& message) {
    std::string text;
    for (size_t i = 0; i < message.size(); ++i) {
        // An address is 0x and eight hex digits, so a short id such as an element's 0x1100 stays
        // and still tells two messages apart. "at 0x6C201570" becomes "at 0x".
        const bool address = message.compare(i, 2, "0x") == 0 && i + 10 <= message.size() &&
                             std::all_of(message.begin() + long(i) + 2, message.begin() + long(i) + 10,
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        text += address ? "0x" : message.substr(i, 1);
        if (address) i += 9;
    }
    return text;
}

// What a call into one build gave: a number, or the error that stopped it.
struct Outcome {
    double value = 0;
    std::string error;  // empty when it returned
    bool operator==(const Outcome& other) const {
        // An error on either side decides alone: a call that returned has an empty error and so
        // never equals one that failed.
        if (!error.empty() || !other.error.empty()) return without_addresses(error) == without_addresses(other.error);
        // Exact, with no tolerance. NaN is unequal to itself, so two NaNs are matched separately
        // or they would be reported as a difference.
        return value == other.value || (std::isnan(value) && std::isnan(other.value));
    }
};

// The element must have a value function and be a needle or an icon: whatever is not a needle is
// treated as an icon. The source is refreshed first because the variables may have changed since
// the last call. Only Error is turned into a result.
Outcome value_of(ElementHeader* element) {
    try {
        if (element->kind == element_needle) {
            auto& needle = *reinterpret_cast<NeedleElement*>(element);
            if (needle.source.token) refresh(needle.source);
            return {.value = call_value_function(needle), .error = {}};
        }
        auto& icon = *reinterpret_cast<IconElement*>(element);
        if (icon.source.token) refresh(icon.source);
        return {.value = call_value_function(icon), .error = {}};
    } catch (const Error& error) {
        return {.value = 0, .error = error.what()};
    }
}

// "149.60 (old) 150.12 (new)": two decimals, or every digit where two would
// show the same.
std::string outcomes_text(const Outcome& o, const Outcome& n) {
    auto text = [](const Outcome& outcome, bool shortest) {
        if (!outcome.error.empty()) return "fails (" + outcome.error + ")";
        char two[64];
        std::snprintf(two, sizeof two, "%.2f", outcome.value);
        return shortest || !std::isfinite(outcome.value) ? format_number(outcome.value) : std::string(two);
    };
    // 149.601 and 149.604 both print as 149.60, so close is true and both are written again
    // through format_number. An error text is the same either way.
    const bool close = text(o, false) == text(n, false);
    return old_new(text(o, close), text(n, close));
}

// The tokens an element reads: its source variable's, then those its value
// function reads through the service table. The service log keeps none of it.
std::vector<uint32_t> tokens_of(ElementHeader* element, std::vector<uint32_t> tokens) {
    // Keeps the order in which tokens are first seen, since settings_text lists them in it; 0
    // stands for no token.
    auto add = [&](uint32_t token) {
        if (token && std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
    };
    add(element->kind == element_needle ? reinterpret_cast<NeedleElement*>(element)->source.token
                                        : reinterpret_cast<IconElement*>(element)->source.token);
    ServiceLog& log = service_log();
    // A full copy with two uses: its length tells where this call's reads begin, and assigning it
    // back drops them.
    const ServiceLog kept = log;
    (void)value_of(element);
    // Finds the tokens read at the variables standing now; one read only on a branch not taken is
    // not seen. compare_readings sets the flight values beforehand.
    for (size_t i = kept.reads.size(); i < log.reads.size(); ++i) add(log.reads[i].token);
    log = kept;
    return tokens;
}

// Variables set for a call, and how the line names them: "61=130, 77=-3".
struct Reading {
    std::string label;
    ValueSet values;
};

// Lists every token, with 0 for one that values does not set. typed is a token whose value is
// written as typed_text, so a converted reading shows the dial's figure, as in "61=150 mph"; its
// default 0 matches nothing because tokens_of leaves 0 out.
std::string settings_text(const std::vector<uint32_t>& tokens, const ValueSet& values, uint32_t typed = 0,
                          const std::string& typed_text = {}) {
    std::string text;
    for (uint32_t token : tokens) {
        const double* value = values.find(token);
        text += (text.empty() ? "" : ", ") + std::to_string(token) + "=" +
                (token == typed ? typed_text : format_number(value ? *value : 0.0));
    }
    return text.empty() ? "reading no variable," : text;
}

// Every reading a value function is called at (see diff.h), each once.
std::vector<Reading> readings(const std::vector<uint32_t>& tokens, uint32_t source, const ElementFields& old_fields,
                              const ElementFields& new_fields) {
    std::vector<Reading> found;
    std::set<std::string> labels;
    // Two settings with one label are called once. With no tokens every label is the same, so the
    // function is called a single time.
    auto add = [&](const ValueSet& values, uint32_t typed = 0, const std::string& typed_text = {}) {
        const std::string label = settings_text(tokens, values, typed, typed_text);
        if (labels.insert(label).second) found.push_back({.label = label, .values = values});
    };
    const ValueSet& flight = flight_values();
    add(ValueSet{});
    add(flight);
    for (uint32_t token : tokens) {
        const double* base = flight.find(token);
        // One variable moves while the rest stay in flight: a flight value of 120 gives 60 and
        // 240. A missing or zero one gives 1 and 100, since halving or doubling 0 would change
        // nothing.
        for (double value : base && *base != 0 ? std::vector<double>{*base / 2, *base * 2} : std::vector<double>{1, 100}) {
            ValueSet values = flight;
            values.set(token, value);
            add(values);
        }
    }
    // Calibration values fed back, where the dial reads a unit of the variable.
    const Variable* variable = find_variable(source);
    const Unit* unit = variable ? find_unit(source, variable->dial_symbol) : nullptr;
    if (unit && !variable->dial_symbol.empty())
        for (const ElementFields* fields : {&old_fields, &new_fields})
            for (const NonlinearityPoint& row : fields->calibration) {
                ValueSet values = flight;
                // Converts from the dial's unit to the variable's own: with scale 2 and offset 10,
                // a row at 150 sets 310. The label keeps the 150, so a row both builds share is
                // called once.
                values.set(source, row.value * unit->scale + unit->offset);
                add(values, source, format_number(row.value) + " " + std::string(unit->symbol));
            }
    return found;
}

// A gauge both builds have, and its needles and icons matched by place.
struct Pair {
    // Index 0 is the old build and 1 the new, here and in fields. The fields pointers lead into
    // the two Builds, which must outlive the pair.
    GaugeHeader* gauge[2];
    const GaugeFields* fields[2];
    std::vector<std::string> labels;  // the old build's names of its elements
    std::vector<size_t> functions;    // elements with a value function in both, of one kind
};

// Text as part of a file name: letters, digits and _, each run of anything
// else one '-'; "NOSE RIGHT" -> "nose-right" (`lower`).
std::string file_slug(const std::string& text, bool lower = true) {
    // Separators at the front are never added and one at the end is taken off: "(12, 34)" becomes
    // "12-34".
    std::string slug;
    for (char c : text) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        if (plain)
            slug += lower ? char(std::tolower(static_cast<unsigned char>(c))) : c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// NAME in FOLDER, joined by the separator the folder is written with.
std::string in_folder(const std::string& folder, const std::string& name) {
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    // A backslash is used only for a folder written with backslashes alone; "out" and a path
    // mixing both get a slash.
    const bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? "\\" : "/") + name;
}

// Runs the comparison of two loaded builds, which must outlive it along with the request and the
// stream. count is the number of differences found and can exceed the lines written, because
// compare_values stops listing after inputs_listed.
struct Diff {
    const DiffRequest& request;
    std::ostream& out;
    Build& old_build;
    Build& new_build;
    int count = 0;

    void report(const std::string& line) {
        out << line << "\n";
        ++count;
    }

    // A settled drawing of a gauge, or the error that stopped it.
    struct Drawing {
        Image image;
        std::string error;
    };
    static Drawing drawing(GaugeHeader* gauge, Pictures& pictures) {
        try {
            GaugeRun run = start_gauge(gauge, pictures);
            settle(run);
            return {.image = draw(run, pictures), .error = {}};
        } catch (const Error& error) {
            return {.image = {}, .error = error.what()};
        }
    }

    void compare_pictures(const Pair& pair, const std::string& moment, const std::string& slug) {
        // The old build draws first: declarators in one declaration are initialised from left to
        // right.
        const Drawing o = drawing(pair.gauge[0], old_build.pictures), n = drawing(pair.gauge[1], new_build.pictures);
        const std::string where = std::string(pair.gauge[0]->name) + ": picture " + moment + ": ";
        if (!o.error.empty() || !n.error.empty()) {
            // Two builds that fail alike count as the same. With a drawing missing there are no
            // two pictures to compare, so the method ends here in either case.
            if (without_addresses(o.error) != without_addresses(n.error))
                report(where + old_new(o.error.empty() ? "drawn" : "fails (" + o.error + ")",
                                       n.error.empty() ? "drawn" : "fails (" + n.error + ")"));
            return;
        }
        const PixelDifference difference = compare_images(o.image, n.image);
        if (!difference.count) return;
        std::string line = where;
        if (o.image.width != n.image.width || o.image.height != n.image.height)
            line += old_new(std::to_string(o.image.width) + "x" + std::to_string(o.image.height),
                            std::to_string(n.image.width) + "x" + std::to_string(n.image.height)) + "; ";
        line += difference.text();
        if (!request.pictures.empty()) {
            const std::string path = in_folder(request.pictures, file_slug(pair.gauge[0]->name, false) + "-" + slug + ".png");
            write_picture(difference_picture(o.image, n.image, panel_colour), path);
            line += " (" + path + ")";
        }
        report(line);
    }

    // Calls one value function of both builds at each reading; `set` says
    // whether the reading's variables are set first (after a click they are
    // those standing).
    void compare_values(const Pair& pair, size_t index, const std::vector<Reading>& at, bool set = true) {
        // One index serves both chains: run() puts into functions only places where both builds
        // have the same kind and a value function.
        ElementHeader* o = chain(pair.gauge[0])[index];
        ElementHeader* n = chain(pair.gauge[1])[index];
        const std::string where = std::string(pair.gauge[0]->name) + ": " + pair.labels[index] + " value function: ";
        int differing = 0;
        for (const Reading& reading : at) {
            if (set) {
                // Clearing first keeps a variable from the reading before out of this one.
                sim_vars().clear();
                apply(reading.values);
            }
            const Outcome old_outcome = value_of(o), new_outcome = value_of(n);
            if (old_outcome == new_outcome) continue;
            // From the ninth difference on, no line is written but count still grows. With 11
            // differing inputs there are 8 lines and then "and 3 more inputs differ", and count
            // rises by 11.
            if (++differing <= inputs_listed)
                report(where + reading.label + " gives " + outcomes_text(old_outcome, new_outcome));
            else
                ++count;
        }
        if (differing > inputs_listed)
            out << where << "and " << differing - inputs_listed << " more inputs differ\n";
    }

    void compare_readings(const Pair& pair) {
        for (size_t index : pair.functions) {
            ElementHeader* o = chain(pair.gauge[0])[index];
            ElementHeader* n = chain(pair.gauge[1])[index];
            sim_vars().clear();
            apply(flight_values());
            // The old element's tokens come first and the new one's are added, so one label names
            // the variables of both.
            const std::vector<uint32_t> tokens = tokens_of(n, tokens_of(o, {}));
            const uint32_t source = pair.fields[0]->elements[index].token;
            compare_values(pair, index, readings(tokens, source, pair.fields[0]->elements[index], pair.fields[1]->elements[index]));
        }
    }

    // Each active area's centre, the old build's first, then the new build's
    // where they differ.
    static std::vector<Point> click_points(const Pair& pair) {
        std::vector<Point> points;
        for (const GaugeFields* fields : pair.fields)
            for (const MouseFields& row : fields->mouse) {
                if (row.kind != mouse_area || !row.handler) continue;
                const Point centre{row.box.x + row.box.width / 2, row.box.y + row.box.height / 2};
                // A centre already in the list, from either build, is not clicked again.
                if (std::none_of(points.begin(), points.end(), [&](Point p) { return p.x == centre.x && p.y == centre.y; }))
                    points.push_back(centre);
            }
        return points;
    }

    struct Click {
        ClickResult result;
        std::string error;
    };
    static Click click_at(GaugeHeader* gauge, Point point) {
        try {
            return {.result = click(gauge, point), .error = {}};
        } catch (const Error& error) {
            return {.result = {}, .error = error.what()};
        }
    }
    static std::string sent_text(const Click& click) {
        if (!click.error.empty()) return "fails (" + click.error + ")";
        if (!click.result.area) return "hits no area";
        std::string text;
        for (const EventCall& event : click.result.events)
            text += (text.empty() ? "" : ", ") + describe_event(event.event_id) + " value " + std::to_string(event.value);
        return text.empty() ? "sends no key event" : "sends " + text;
    }
    static std::string label_of(const Click& click) {
        // The first event the catalogue knows names the click; with none the result is empty and
        // compare_clicks names the picture by position.
        for (const EventCall& event : click.result.events)
            if (const KeyEvent* known = find_event(event.event_id)) return std::string(known->label);
        return {};
    }

    void compare_clicks(const Pair& pair) {
        for (Point point : click_points(pair)) {
            // Each point starts from the flight variables again, so what an earlier click did to
            // them does not carry over.
            sim_vars().clear();
            apply(flight_values());
            const Click o = click_at(pair.gauge[0], point), n = click_at(pair.gauge[1], point);
            const std::string label = !label_of(o).empty() ? label_of(o) : label_of(n);
            char at_text[32];
            std::snprintf(at_text, sizeof at_text, "(%d, %d)", int(point.x), int(point.y));
            const std::string at = at_text;
            const std::string moment = "after a click" + (label.empty() ? "" : " on " + label) + " at " + at;
            if (without_addresses(sent_text(o)) != without_addresses(sent_text(n)))
                report(std::string(pair.gauge[0]->name) + ": a click at " + at + " " + old_new(sent_text(o), sent_text(n)));
            // The variables are left as the click made them, so set is false and the reading
            // carries a label but no values.
            for (size_t index : pair.functions)
                compare_values(pair, index, {{.label = moment + ", in flight,", .values = {}}}, false);
            compare_pictures(pair, moment, "click-" + file_slug(label.empty() ? at : label));
        }
    }

    // Goes from what needs no gauge code to what changes lasting state: names, records and
    // bitmaps, then values and pictures, then clicks.
    void run() {
        for (const std::string& line : gauges_added_or_removed(old_build.fields, new_build.fields)) report(line);
        std::vector<Pair> pairs;
        // The gauge lists and fields are walked with one index, so both must hold a build's gauges
        // in the same order.
        const std::vector<GaugeHeader*> old_gauges = gauges(old_build.module), new_gauges = gauges(new_build.module);
        for (size_t i = 0; i < old_gauges.size(); ++i)
            for (size_t j = 0; j < new_gauges.size(); ++j) {
                if (old_build.fields[i].name != new_build.fields[j].name) continue;
                Pair pair{.gauge = {old_gauges[i], new_gauges[j]},
                          .fields = {&old_build.fields[i], &new_build.fields[j]},
                          .labels = element_labels(old_build.fields[i]),
                          .functions = {}};
                const auto& o = old_build.fields[i].elements;
                const auto& n = new_build.fields[j].elements;
                // Stops at the shorter chain; places past its end have no partner to call.
                for (size_t e = 0; e < std::min(o.size(), n.size()); ++e)
                    if (o[e].kind == n[e].kind && (o[e].kind == element_needle || o[e].kind == element_icon) &&
                        o[e].value_function && n[e].value_function)
                        pair.functions.push_back(e);
                pairs.push_back(std::move(pair));
            }
        for (const Pair& pair : pairs)
            for (const std::string& line : gauge_differences(*pair.fields[0], *pair.fields[1])) report(line);
        for (const std::string& line : bitmap_resource_differences(old_build.module.image, new_build.module.image))
            report(line);
        if (!request.pictures.empty()) {
            // Done before any gauge is run, so a folder that cannot be made ends the comparison
            // early. One that already exists is no error.
            std::error_code error;
            std::filesystem::create_directories(file_path(request.pictures), error);
            if (error) throw Error(request.pictures + ": cannot make this folder for the pictures: " + error.message());
        }
        for (const Pair& pair : pairs) {
            compare_readings(pair);
            // compare_readings can leave its last reading's variables set, so they are cleared for
            // the picture at zero.
            sim_vars().clear();
            compare_pictures(pair, "at zero", "zero");
            apply(flight_values());
            compare_pictures(pair, "in flight", "flight");
        }
        // Clicks change what gauges show from then on: they come last, in the same order in both builds.
        for (const Pair& pair : pairs) compare_clicks(pair);
        sim_vars().clear();
        out << (count ? std::to_string(count) + (count == 1 ? " difference" : " differences") : "no differences") << "\n";
    }
};

}  // namespace

int diff_modules(const DiffRequest& request, std::ostream& out) {
    Build old_build(request.old_path);
    // If this load throws, the old build is unloaded by its destructor. Equal handles are accepted
    // below when the files have the same content, since the comparison is then of one build with
    // itself anyway.
    Build new_build(request.new_path);
    // A system that takes a module of the same file name for one already
    // loaded would compare the old build with itself.
    if (new_build.module.handle == old_build.module.handle &&
        read_file(request.old_path, "module") != read_file(request.new_path, "module"))
        throw Error(request.new_path + ": the system gave the module loaded from " + request.old_path +
                    " for it; give the new build another file name");
    // The service log keeps none of the calls made here.
    struct KeptLog {
        // Copied now and put back by the destructor, which also runs when run() throws. Being
        // declared after the builds, it restores the log before they are unloaded.
        const ServiceLog kept = service_log();
        ~KeptLog() { service_log() = kept; }
    } keep_log;
    Diff diff{.request = request, .out = out, .old_build = old_build, .new_build = new_build};
    diff.run();
    return diff.count;
}

}  // namespace bench
