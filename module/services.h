// The module's side of the simulator boundary: the two exported records. The
// wrappers of the simulator's services are declared for the gauges in
// gauges/boundary.h.
#pragma once

#include "gauges/boundary.h"
#include "model/records.h"

extern "C" {
extern ImportRow ImportTable[2];
extern ModuleLinkage Linkage;
}
