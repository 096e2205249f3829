// Calls a routine the way a stdcall caller does, without trusting any
// declaration of it: pushes the arguments, calls, and measures how far the
// stack pointer moved. A stdcall callee removes its own arguments, so the
// result is 0; a cdecl callee leaves them, giving -4 per argument.
#pragma once

#include <cstdint>

extern "C" int32_t stdcall_stack_change(const void* routine, const uint32_t* args, uint32_t count,
                                        uint32_t returns_float);
