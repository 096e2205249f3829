// Calls into the module under guard, with the simulator's x87 control word
// and a time limit.
//
// The bench calls value functions and mouse handlers through these. If the
// routine calls a service entry the bench does not offer, that entry does not
// return into the routine (whose stack it may have unbalanced, since it cannot
// know how many arguments were pushed) but jumps straight back here; the call
// then throws Error naming the gauge, the routine and the entry. A routine that
// raises a processor fault (bad pointer, division by zero, an unmasked
// floating-point exception) is stopped the same way. Outside these calls an
// unexpected entry only records the call and returns.
// Each call runs with the x87 control word the simulator sets,
// simulator_control_word, and gives the caller's control word back afterwards,
// so the bench computes what the simulator computes. So does the library's
// entry point, when load_module and unload_module load and unload it.
#pragma once

#include <cstdint>
#include <string>

#include "bench/core/error.h"
#include "model/records.h"

namespace bench {

inline constexpr uint16_t simulator_control_word = 0x027F;  // 53-bit precision, exceptions masked

double call_value_function(NeedleElement& needle);
double call_value_function(IconElement& icon);
int32_t call_mouse_handler(const MouseRect& area, GaugeHeader* gauge, MousePoint point, uint32_t flags);

// A guarded call that does not return within this limit (2 s unless set) is
// stopped the same way and reported as such.
void set_call_time_limit(double seconds);
// The limit in milliseconds, and in seconds as messages write it ("0.2").
unsigned long call_time_limit_ms();
std::string call_time_limit_text();

// The x87 control word; setting it clears pending exception flags first,
// since loading a control word that unmasks one would otherwise raise it at
// the next floating-point instruction.
uint16_t control_word();
void set_control_word(uint16_t control);

// Runs `call` with the simulator's control word and gives the caller's back.
template <typename Call>
auto as_the_simulator(Call call) {
    const uint16_t caller = control_word();
    set_control_word(simulator_control_word);
    const auto result = call();
    set_control_word(caller);
    return result;
}

// ---- for the service table -------------------------------------------------

// Held while a service runs the bench's own code, which a call stopped for
// taking too long must not be torn out of (it may hold the heap's lock).
struct InService {
    InService();
    ~InService();
    InService(const InService&) = delete;
    InService& operator=(const InService&) = delete;
};

// The module called service entry `index`, which gauges may not use: under a
// guarded call, the call is stopped and this does not return; outside one it
// returns.
void stop_guarded_call(uint32_t index);

}  // namespace bench
