/*
 * Moves the simulation under the gauges forward and keeps the lists the window shows of it. For
 * each update, update_all sets the replayed flight's values, runs the gauges that are not stopped,
 * and after each one turns the service log into listed variables and key events. updates_due turns
 * elapsed time into the count of updates to make. Clock::replay_updates is the replay's position,
 * which playing advances and seeking sets.
 */
#include "bench/front/window/updates.h"

#include <algorithm>
#include <cstdio>

#include "bench/core/hex.h"
#include "bench/sim/module_values.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

constexpr int catch_up = 4;  // most updates made in one tick after a stall

// A token has one entry: a known one gains a reader, a new one goes to the end. The push_back can
// move the entries, so a pointer from find_listed must not be kept across a call.
void add_reader(std::vector<Listed>& list, uint32_t token, const std::string& reader) {
    for (Listed& variable : list)
        if (variable.token == token) {
            if (variable.readers.find(reader) == std::string::npos) variable.readers += ", " + reader;
            return;
        }
    list.push_back({token, reader});
}

// After a gauge's update: tokens its value functions read themselves join the
// list, and key events they sent (none should) are listed like those of clicks.
void note_calls(Variables& variables, Events& events, const GaugeRun& run) {
    for (const ReadCall& read : service_log().reads) {
        add_reader(variables.list, read.token, run.gauge->name);
        if (!variables.selected) variables.selected = read.token;
    }
    for (const EventCall& event : service_log().events)
        list_event(events, event_line(std::string(run.gauge->name) + " update: ", event));
    // The log is shared by the gauges. Emptied here, it does not charge this gauge's calls to the
    // next one.
    service_log().clear();
}

}  // namespace

double value_of(uint32_t token) {
    // find, so that showing a variable does not add it to the simulator's.
    const auto found = sim_vars().find(token);
    return found == sim_vars().end() ? 0.0 : found->second;
}

std::string format_value(double value) {
    char text[48];
    // Six significant digits: 149.6 gives "149.6", 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

const Listed* find_listed(const Variables& variables, uint32_t token) {
    for (const Listed& variable : variables.list)
        if (variable.token == token) return &variable;
    return nullptr;
}

void list_variables(Variables& variables, const Loaded& loaded) {
    std::vector<Listed> list;
    for (const GaugeRun& run : loaded.runs())
        for (const ElementState& state : run.elements) {
            const ElementHeader* element = state.element;
            uint32_t token = 0;
            // The kind says which struct the header belongs to, so it is checked before each cast.
            // A token left at 0 is not listed.
            if (element->kind == element_needle) token = reinterpret_cast<const NeedleElement*>(element)->source.token;
            if (element->kind == element_icon) token = reinterpret_cast<const IconElement*>(element)->source.token;
            if (token) add_reader(list, token, run.gauge->name);
        }
    variables.list = list;
    if (!variables.selected && !list.empty()) variables.selected = list.front().token;
}

void list_event(Events& events, const std::string& line) {
    events.lines.push_front(line);
    while (events.lines.size() > Events::shown) events.lines.pop_back();
}

std::string event_line(const std::string& where, const EventCall& event) {
    return where + "key event " + std::to_string(event.event_id) + " (" + hex(event.event_id) + ") value " +
           std::to_string(event.value);
}

void update_all(Loaded& loaded, Clock& clock, Variables& variables, Events& events, std::string& error, int count) {
    for (int i = 0; i < count; ++i) {
        // A flight being replayed sets its variables before each update, up to its end.
        if (clock.replay && !clock.paused && clock.replay_updates < update_count(*clock.replay))
            apply(values_at(*clock.replay, update_time(*clock.replay, int(clock.replay_updates++))));
        for (size_t g = 0; g < loaded.runs().size(); ++g) {
            GaugeRun& run = loaded.runs()[g];
            // stopped goes by the same index as runs(): a text at g means that gauge has failed
            // and is passed over.
            if (!loaded.stopped[g].empty()) continue;
            try {
                update(run);
            } catch (const std::exception& failure) {
                error = stop_run(loaded, g, failure);
            }
            // Also after a failure, so that the calls made before it are listed under this gauge.
            note_calls(variables, events, run);
        }
    }
}

std::string replay_state(const Clock& clock) {
    if (clock.paused) return "paused";
    // Needs a replay: clock.replay is not checked here, nor in the two functions below.
    return clock.replay_updates < update_count(*clock.replay) ? "playing" : "ended";
}

double replay_time(const Clock& clock) {
    const Timeline& flight = *clock.replay;
    return std::min(update_time(flight, int(clock.replay_updates)), flight.end) - flight.start;
}

void seek_replay(Clock& clock, long long updates) {
    const Timeline& flight = *clock.replay;
    clock.replay_updates = std::clamp<long long>(updates, 0, update_count(flight));
    // Update n has index n - 1: a seek to 5 sets the values of index 4, and the next update plays
    // index 5. At 0 nothing has been played, so the flight's start counts.
    apply(values_at(flight, clock.replay_updates ? update_time(flight, int(clock.replay_updates - 1)) : flight.start));
}

int updates_due(Clock& clock) {
    const long long due = (long long)(double(GetTickCount64() - clock.started) * updates_per_second / 1000.0);
    const int count = int(std::min<long long>(due - clock.updates_done, catch_up));
    // The whole backlog counts as done, even what the cap drops. At 18 a second, 500 ms after the
    // start 9 are due: 4 are made and the other 5 skipped, not made up in later ticks.
    clock.updates_done = due;
    return std::max(count, 0);
}

}  // namespace bench
