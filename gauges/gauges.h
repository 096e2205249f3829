// The gauge headers that Linkage lists, in their Linkage order.
#pragma once

#include "model/records.h"

extern GaugeHeader airspeed_gauge;  // position 0
extern GaugeHeader vaskfuel_gauge;  // position 8
