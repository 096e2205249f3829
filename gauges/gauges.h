// The gauge headers that Linkage lists, in their Linkage order.
#pragma once

#include "model/records.h"

extern GaugeHeader airspeed_gauge;  // position 0
extern GaugeHeader fuel0_gauge;     // position 1
extern GaugeHeader fuel1_gauge;     // position 2
extern GaugeHeader fuel2_gauge;     // position 3
extern GaugeHeader oiltemp_gauge;   // position 4
extern GaugeHeader radtemp_gauge;   // position 5
extern GaugeHeader brake_gauge;     // position 6
extern GaugeHeader fuel_selector_gauge;  // position 7
extern GaugeHeader vaskfuel_gauge;  // position 8
