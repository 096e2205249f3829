#include "bench/sim/guarded.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace bench {

namespace {

volatile LONG in_service = 0;

// The point a guarded call returns to when it is stopped.
struct Guard {
    void* buffer[5];
    bool active = false;
    uint32_t service = 0;    // the unexpected entry called, or
    DWORD fault = 0;         // the processor fault raised, or
    bool timed_out = false;  // the call took longer than the time limit
    void* fault_at = nullptr;
};
Guard guard;

// A routine that faults (a bad pointer, an integer division by zero, an
// unmasked floating-point exception) under a guarded call is not resumed: the
// handler sets the thread going in recover(), just below the faulting frame,
// which jumps back to the guard.
[[noreturn]] __attribute__((noinline)) void recover() { __builtin_longjmp(guard.buffer, 1); }

bool is_fault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_FLT_UNDERFLOW:
            return true;
        default:
            return false;
    }
}

LONG CALLBACK fault_handler(EXCEPTION_POINTERS* info) {
    if (!guard.active || !is_fault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    guard.fault = info->ExceptionRecord->ExceptionCode;
    guard.fault_at = info->ExceptionRecord->ExceptionAddress;
    guard.service = 0;
    guard.timed_out = false;
    CONTEXT& context = *info->ContextRecord;
    context.Esp = ((context.Esp - 256) & ~DWORD(15)) - 4;  // as if recover() had been called
    context.Eip = DWORD(reinterpret_cast<uintptr_t>(&recover));
    return EXCEPTION_CONTINUE_EXECUTION;
}

std::string fault_name(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "an access violation";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "an integer division by zero";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "an illegal instruction";
        case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "a floating-point division by zero";
        case EXCEPTION_FLT_INVALID_OPERATION: return "an invalid floating-point operation";
        case EXCEPTION_FLT_OVERFLOW: return "a floating-point overflow";
        default: {
            char text[32];
            wsprintfA(text, "exception 0x%08X", unsigned(code));
            return text;
        }
    }
}

// The watch on the outermost guarded call: a thread of its own that looks
// every few milliseconds at which call is running and, when one call has been
// running for the time limit, stops the calling thread and sets it going in
// recover() as a fault would. A call only writes its number to memory: under
// Wine every event set or waited for is a round trip to the wine server,
// which a frame of value-function calls could not afford.
struct Watch {
    std::atomic<DWORD> limit_ms = 2000;
    HANDLE caller = nullptr;  // the thread making guarded calls
    // Odd while a call runs, and one more when it ends, by the caller or by
    // the watch stopping it.
    std::atomic<uint32_t> call = 0;
};
Watch watch;

// How often the watch looks: a tenth of the limit, within 1-25 ms. A call is
// timed from when the watch first sees it, so it is stopped between the limit
// and the limit plus two looks after it started.
DWORD watch_interval_ms() { return std::clamp<DWORD>(watch.limit_ms / 10, 1, 25); }

ULONGLONG now_ms() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return ULONGLONG(count.QuadPart / (frequency.QuadPart / 1000));
}

// Stops `call` if it is still the one running and the thread is not in the
// bench's own code; false if it has to be looked at again.
bool stop_call(uint32_t call) {
    SuspendThread(watch.caller);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(watch.caller, &context);  // returns once the thread has stopped
    bool done = true;
    if (in_service) {
        done = false;  // let the bench's own code finish first
    } else if (watch.call.load() == call) {
        watch.call.store(call + 1);
        guard.timed_out = true;
        guard.fault = 0;
        guard.service = 0;
        guard.fault_at = reinterpret_cast<void*>(uintptr_t(context.Eip));
        context.Esp = ((context.Esp - 256) & ~DWORD(15)) - 4;  // as if recover() had been called
        context.Eip = DWORD(reinterpret_cast<uintptr_t>(&recover));
        SetThreadContext(watch.caller, &context);
    }
    ResumeThread(watch.caller);
    return done;
}

DWORD WINAPI watch_calls(void*) {
    uint32_t seen = 0;  // the call last seen running, and since when
    ULONGLONG since = 0;
    for (;;) {
        Sleep(watch_interval_ms());
        const uint32_t call = watch.call.load(std::memory_order_acquire);
        if (!(call & 1)) continue;
        const ULONGLONG now = now_ms();
        if (call != seen) {
            seen = call;
            since = now;
        } else if (now - since >= watch.limit_ms && stop_call(call)) {
            seen = 0;
        }
    }
}

void start_watch() {
    if (!watch.caller) {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &watch.caller, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        CloseHandle(CreateThread(nullptr, 64 * 1024, watch_calls, nullptr, 0, nullptr));
    }
    watch.call.store(watch.call.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// The caller's end of a call, unless the watch has ended it. The watch moves
// the number on only while this thread is suspended, so plain writes do.
void end_watch() {
    const uint32_t call = watch.call.load(std::memory_order_relaxed);
    if (call & 1) watch.call.store(call + 1, std::memory_order_release);
}

// Runs routine(context); false if it was stopped. The x87 registers the
// routine left behind are then cleared and the caller's control word
// restored, since it never got to pop them.
__attribute__((noinline)) bool guarded(void (*routine)(void*), void* context) {
    static const PVOID handler = AddVectoredExceptionHandler(1, fault_handler);
    (void)handler;
    volatile uint16_t control = control_word();
    void* outer[5];
    const bool was_active = guard.active;
    memcpy(outer, guard.buffer, sizeof outer);
    if (__builtin_setjmp(guard.buffer)) {
        if (!was_active) end_watch();
        const uint16_t saved = control;
        asm volatile("fninit\n\tfldcw %0" : : "m"(saved));
        memcpy(guard.buffer, outer, sizeof outer);
        guard.active = was_active;
        return false;
    }
    guard.active = true;
    if (!was_active) start_watch();
    set_control_word(simulator_control_word);
    routine(context);
    if (!was_active) end_watch();
    set_control_word(control);
    memcpy(guard.buffer, outer, sizeof outer);
    guard.active = was_active;
    return true;
}

std::string element_name(const ElementHeader& element) {
    char id[16];
    wsprintfA(id, "0x%04X", unsigned(element.resource_id));
    return id;
}

// Why a guarded call was stopped; `what` names the routine, the element (if
// any) follows.
[[noreturn]] void stopped(const GaugeHeader* gauge, const char* what, const ElementHeader* element) {
    std::string message = gauge ? gauge->name : "?";
    message += ": ";
    message += what;
    if (element) {
        message += ' ';
        message += element_name(*element);
    }
    char detail[160];
    if (guard.timed_out)
        std::snprintf(detail, sizeof detail, " did not return within %g s and was stopped at 0x%08X (--time-limit gives it longer)",
                      watch.limit_ms / 1000.0, unsigned(reinterpret_cast<uintptr_t>(guard.fault_at)));
    else if (guard.fault)
        wsprintfA(detail, " raised %s at 0x%08X and was stopped", fault_name(guard.fault).c_str(),
                  unsigned(reinterpret_cast<uintptr_t>(guard.fault_at)));
    else
        wsprintfA(detail, " called service entry %u, which gauges may not use (they may call entries 24-29, 31, 36 and 40)",
                  unsigned(guard.service));
    message += detail;
    throw Error(message);
}

template <typename Call>
void call_guarded(Call& call, const GaugeHeader* gauge, const char* what, const ElementHeader* element) {
    if (!guarded([](void* context) { (*static_cast<Call*>(context))(); }, &call)) stopped(gauge, what, element);
}

}  // namespace

InService::InService() { InterlockedIncrement(&in_service); }
InService::~InService() { InterlockedDecrement(&in_service); }

void stop_guarded_call(uint32_t index) {
    if (!guard.active) return;
    guard.service = index;
    guard.fault = 0;
    guard.timed_out = false;
    __builtin_longjmp(guard.buffer, 1);
}

uint16_t control_word() {
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void set_control_word(uint16_t control) { asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory"); }

double call_value_function(NeedleElement& needle) {
    double result = 0;
    auto call = [&] { result = needle.value_function(&needle); };
    call_guarded(call, needle.header.gauge, "value function of needle", &needle.header);
    return result;
}

double call_value_function(IconElement& icon) {
    double result = 0;
    auto call = [&] { result = icon.value_function(&icon); };
    call_guarded(call, icon.header.gauge, "value function of icon", &icon.header);
    return result;
}

int32_t call_mouse_handler(const MouseRect& area, GaugeHeader* gauge, MousePoint point, uint32_t flags) {
    int32_t result = 0;
    auto call = [&] { result = area.handler(&point, flags); };
    call_guarded(call, gauge, "mouse handler", nullptr);
    return result;
}

void set_call_time_limit(double seconds) { watch.limit_ms = DWORD(std::clamp(seconds, 0.001, 3600.0) * 1000 + 0.5); }

unsigned long call_time_limit_ms() { return watch.limit_ms; }

std::string call_time_limit_text() {
    char text[32];
    std::snprintf(text, sizeof text, "%g", watch.limit_ms / 1000.0);
    return text;
}

}  // namespace bench
