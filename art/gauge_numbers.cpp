// gauge-numbers: the gauges' described numbers that scripts need, as shell
// assignments read from the geometry headers, so that no script retypes them.
// scripts/gallery.sh evaluates its output.
#include <cstdio>

#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"

namespace {

void number(const char* name, double value) { std::printf("%s=%.17g\n", name, value); }

void tank(const char* name, const tanks::Tank& tank) {
    std::printf("%s_quantity=%u\n%s_capacity=%u\n", name, unsigned(tank.quantity_token), name,
                unsigned(tank.capacity_token));
}

}  // namespace

int main() {
    number("airspeed_token", airspeed::token);
    number("airspeed_mph_per_knot", airspeed::mph_per_knot);
    tank("main", tanks::main_tank);
    tank("left", tanks::left_tank);
    tank("nose", tanks::nose_tank);
    tank("right", tanks::right_tank);
    number("oiltemp_token", oiltemp::token);
    number("radtemp_token", radtemp::token);
    number("brake_main_token", brake::main_token);
    number("brake_port_token", brake::port_token);
    number("brake_starb_token", brake::starb_token);
    number("brake_main_full", brake::main_full_reading);
    number("brake_small_full", brake::small_full_reading);
    number("vaskfuel_quantity", vaskfuel::quantity_token);
    number("vaskfuel_attitude", vaskfuel::attitude_token);
    number("vaskfuel_tail_down", vaskfuel::tail_down_attitude);
    // A click point on each fuel cock label, by position: the middle of its ink.
    for (const fuel_selector::Setting& s : fuel_selector::settings)
        std::printf("selector_click_%u=%d,%d\n", unsigned(s.position), (s.label.box.left + s.label.box.right) / 2,
                    (s.label.box.top + s.label.box.bottom) / 2);
    return 0;
}
