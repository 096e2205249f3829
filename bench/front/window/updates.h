// The simulation side of the live window: the gauges updated as the simulator
// updates them (18 times a second, or a fixed number per input for the tests),
// a flight replayed on them, the variables they read and the key events they
// send.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/front/window/build.h"
#include "bench/sim/replay.h"

namespace bench {

// A variable of the module: a needle's or icon's source token, or a
// standalone ModuleVar the bench has seen the module read.
struct Listed {
    uint32_t token = 0;
    std::string readers;  // the gauges that read it, by name
};

// The variables listed, the one picked and a value being typed for it.
struct Variables {
    std::vector<Listed> list;
    uint32_t selected = 0;  // token of the variable picked
    std::string typing;
};

// Key events sent, newest first, the last `shown` of them.
struct Events {
    static constexpr size_t shown = 10;
    std::deque<std::string> lines;
};

// When the gauges update, and a flight played from the first update on.
struct Clock {
    int updates_per_key = 0;  // 0: 18 updates a second
    ULONGLONG started = 0;
    long long updates_done = 0;
    std::unique_ptr<Timeline> replay;
    long long replay_updates = 0;  // updates made of it
    bool paused = false;           // the replay holds where it is; the gauges go on updating
};

// How a replay stands, and how far it has played, in seconds from its start.
std::string replay_state(const Clock& clock);  // "playing", "paused" or "ended"
double replay_time(const Clock& clock);
// Moves the replay to `updates` made of it (within the flight), its values set
// as the last of them set them: a step, a seek, a restart at 0.
void seek_replay(Clock& clock, long long updates);

// The value of a variable now: 0 for one never set.
double value_of(uint32_t token);
// A variable's value as the window and its state file write it.
std::string format_value(double value);
const Listed* find_listed(const Variables& variables, uint32_t token);

// The source variables of the gauges shown, then the standalone ones seen so
// far that are still read; the first picked if none is.
void list_variables(Variables& variables, const Loaded& loaded);

// A line on top of the list of key events, the oldest dropped beyond those shown.
void list_event(Events& events, const std::string& line);
// "WHERE key event ID (0xID) value V".
std::string event_line(const std::string& where, const EventCall& event);

// Makes `count` updates of every gauge not stopped, each after the replayed
// flight's values for it; a gauge whose routines fail is stopped, `error`
// saying so.
void update_all(Loaded& loaded, Clock& clock, Variables& variables, Events& events, std::string& error, int count);

// How many updates are due by the clock now (at most a few after a stall).
int updates_due(Clock& clock);

}  // namespace bench
