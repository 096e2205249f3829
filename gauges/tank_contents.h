// The value function of every tank contents needle: the four differ only in
// their capacity record, their copy of it and the scale they read on.
#pragma once

#include "model/records.h"

enum TankDial {
    dial_contents,  // percent full
    dial_empty,     // percent empty, for a scale that runs backwards
};

// Reads the quantity from the needle's source variable, refreshes the capacity
// record through the simulator and copies its value to `capacity`, then returns
// the quantity as a percentage of the capacity on the given dial.
double tank_dial_value(const NeedleElement* needle, ModuleVar* capacity_var, double* capacity, TankDial dial);
