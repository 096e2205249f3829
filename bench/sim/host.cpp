#include "bench/sim/host.h"
#include "bench/sim/validate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace bench {

// ---- service table ---------------------------------------------------------

ServiceLog& service_log() {
    static ServiceLog log;
    return log;
}

namespace {

// Set while a service runs the bench's own code, which a call stopped for
// taking too long must not be torn out of (it may hold the heap's lock).
volatile LONG in_service = 0;
struct InService {
    InService() { InterlockedIncrement(&in_service); }
    ~InService() { InterlockedDecrement(&in_service); }
};

template <uint32_t Index>
void STDCALL list_service(ElementHeader* first) {
    InService busy;
    service_log().list_calls.push_back({Index, first, 0});
}

template <uint32_t Index>
void STDCALL list_service_arg(ElementHeader* first, uint32_t word) {
    InService busy;
    service_log().list_calls.push_back({Index, first, word});
}

void STDCALL send_event_service(uint32_t event_id, uint32_t value) {
    InService busy;
    service_log().events.push_back({event_id, value});
}

void STDCALL read_var_service(ModuleVar* var) {
    InService busy;
    service_log().reads.push_back({var, var->token});
    refresh(*var);
}

// The point a guarded call returns to when the module calls an unexpected
// entry (see call_value_function in host.h).
struct Guard {
    void* buffer[5];
    bool active = false;
    uint32_t service = 0;   // the unexpected entry called, or
    DWORD fault = 0;        // the processor fault raised, or
    bool timed_out = false;  // the call took longer than the time limit
    void* fault_at = nullptr;
};
Guard guard;

// An entry the module should never call. It cannot know how many arguments the
// module pushed, so returning could leave the module's stack unbalanced; under
// a guarded call it jumps back to the guard instead. Unguarded (tests calling a
// routine directly) it records the call and returns, and the log is the evidence.
template <uint32_t Index>
void STDCALL unexpected_service() {
    service_log().unexpected.push_back(Index);
    if (guard.active) {
        guard.service = Index;
        guard.fault = 0;
        guard.timed_out = false;
        __builtin_longjmp(guard.buffer, 1);
    }
}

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

template <uint32_t... Index>
constexpr std::array<ServiceEntry, sizeof...(Index)> unexpected_entries(std::integer_sequence<uint32_t, Index...>) {
    return {unexpected_service<Index>...};
}

std::array<ServiceEntry, service_table_size> make_table() {
    auto table = unexpected_entries(std::make_integer_sequence<uint32_t, service_table_size>{});
    auto set = [&](ServiceIndex index, auto service) { table[index] = reinterpret_cast<ServiceEntry>(service); };
    set(service_list_query, list_service<service_list_query>);
    set(service_list_install, list_service_arg<service_list_install>);
    set(service_list_initialize, list_service<service_list_initialize>);
    set(service_list_update, list_service<service_list_update>);
    set(service_list_generate, list_service_arg<service_list_generate>);
    set(service_list_draw, list_service<service_list_draw>);
    set(service_list_kill, list_service<service_list_kill>);
    set(service_send_event, send_event_service);
    set(service_read_var, read_var_service);
    return table;
}

}  // namespace

ServiceEntry* service_table() {
    static std::array<ServiceEntry, service_table_size> table = make_table();
    return table.data();
}

// ---- calls into the module -------------------------------------------------

namespace {

// Runs routine(context); false if it was cut short by an unexpected service.
// The x87 registers the routine left behind are cleared and its control word
// restored, since it never got to pop them.
uint16_t control_word() {
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

// Clears pending exception flags first: loading a control word that unmasks
// one would otherwise raise it at the next floating-point instruction.
void set_control_word(uint16_t control) { asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory"); }

// Runs `call` with the simulator's control word and gives the caller's back.
template <typename Call>
auto as_the_simulator(Call call) {
    const uint16_t caller = control_word();
    set_control_word(simulator_control_word);
    const auto result = call();
    set_control_word(caller);
    return result;
}

// The watch on the outermost guarded call: a thread of its own that, when the
// call has not returned within the time limit, stops the calling thread and
// sets it going in recover() as a fault would.
struct Watch {
    DWORD limit_ms = 2000;
    HANDLE caller = nullptr;  // the thread making guarded calls
    HANDLE started = nullptr, finished = nullptr;
    volatile LONG armed = 0;  // 1 while a call runs; whoever clears it first wins
};
Watch watch;

DWORD WINAPI watch_calls(void*) {
    for (;;) {
        WaitForSingleObject(watch.started, INFINITE);
        if (WaitForSingleObject(watch.finished, watch.limit_ms) == WAIT_OBJECT_0) continue;
        for (;;) {
            SuspendThread(watch.caller);
            if (in_service) {  // let the bench's own code finish first
                ResumeThread(watch.caller);
                if (WaitForSingleObject(watch.finished, 10) == WAIT_OBJECT_0) break;
                continue;
            }
            if (InterlockedCompareExchange(&watch.armed, 0, 1) == 1) {
                CONTEXT context{};
                context.ContextFlags = CONTEXT_CONTROL;
                GetThreadContext(watch.caller, &context);
                guard.timed_out = true;
                guard.fault = 0;
                guard.service = 0;
                guard.fault_at = reinterpret_cast<void*>(uintptr_t(context.Eip));
                context.Esp = ((context.Esp - 256) & ~DWORD(15)) - 4;  // as if recover() had been called
                context.Eip = DWORD(reinterpret_cast<uintptr_t>(&recover));
                SetThreadContext(watch.caller, &context);
            }
            ResumeThread(watch.caller);
            break;
        }
    }
}

void start_watch() {
    if (!watch.caller) {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &watch.caller, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        watch.started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        watch.finished = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 64 * 1024, watch_calls, nullptr, 0, nullptr));
    }
    ResetEvent(watch.finished);
    InterlockedExchange(&watch.armed, 1);
    SetEvent(watch.started);
}

void end_watch() {
    if (InterlockedExchange(&watch.armed, 0) == 1) SetEvent(watch.finished);
}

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

// ---- simulation variables --------------------------------------------------

std::map<uint32_t, double>& sim_vars() {
    static std::map<uint32_t, double> vars;
    return vars;
}

void set_var(uint32_t token, double value) { sim_vars()[token] = value; }

void refresh(ModuleVar& var) {
    auto found = sim_vars().find(var.token);
    var.previous_value = var.value;
    var.value = found == sim_vars().end() ? 0.0 : found->second;
}

// ---- files -----------------------------------------------------------------

std::wstring wide_path(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string utf8_text(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// ---- modules ---------------------------------------------------------------

namespace {

// The system's text for an error, without its closing full stop, so that
// more can follow it.
std::string system_message(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    while (!message.empty() && strchr("\n\r .", message.back())) message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

// Set once a module's DllMain has not returned within the time limit.
std::string stuck;
// Every module load_module loaded that unload_module has not unloaded yet.
std::vector<Module> loaded_modules;

std::string seconds_text() {
    char text[32];
    std::snprintf(text, sizeof text, "%g", watch.limit_ms / 1000.0);
    return text;
}

// Runs `call` on a thread of its own and waits for it at most the time limit;
// false if it has not returned by then. The system runs a module's DllMain
// with its loader lock held, so a DllMain that never returns is left running
// there and the caller carries on. The call's state lives on the heap: a late
// return must not write into a frame that is gone.
template <typename Call, typename Result>
struct Job {
    Call call;
    Result result{};
    static DWORD WINAPI run(void* context) {
        Job& job = *static_cast<Job*>(context);
        job.result = job.call();
        return 0;
    }
};

template <typename Call, typename Result>
bool within_limit(Call call, Result& result) {
    auto* job = new Job<Call, Result>{call};
    HANDLE thread = CreateThread(nullptr, 0, Job<Call, Result>::run, job, 0, nullptr);
    if (!thread) {
        result = call();
        delete job;
        return true;
    }
    const bool returned = WaitForSingleObject(thread, watch.limit_ms) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (!returned) return false;  // the job is left to the stuck thread
    result = job->result;
    delete job;
    return true;
}

bool is_pe32_dll(const std::string& path, std::string& why) {
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "is a directory; give the path of a built gauge module (.gau)";
        return false;
    }
    HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = system_message(GetLastError()) + "; give the path of a built gauge module (.gau)";
        return false;
    }
    std::vector<unsigned char> head(4096);
    DWORD got = 0;
    ReadFile(file, head.data(), DWORD(head.size()), &got, nullptr);
    CloseHandle(file);
    head.resize(got);
    auto word32 = [&](size_t at) {
        return at + 4 <= head.size() ? uint32_t(head[at] | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24)
                                     : 0u;
    };
    const uint32_t pe = word32(0x3c);
    if (head.size() < 64 || head[0] != 'M' || head[1] != 'Z' || word32(pe) != 0x00004550) {
        why = "not a Windows DLL (no PE header)";
        return false;
    }
    const uint32_t machine = word32(pe + 4) & 0xffff;
    const uint32_t characteristics = word32(pe + 20) >> 16;
    if (machine != IMAGE_FILE_MACHINE_I386) {
        char hex[16];
        wsprintfA(hex, "0x%04X", unsigned(machine));
        why = std::string("not a 32-bit x86 DLL (machine ") + hex + "); gauge modules are 32-bit";
        return false;
    }
    if (!(characteristics & IMAGE_FILE_DLL)) {
        why = "a program, not a DLL";
        return false;
    }
    return true;
}

}  // namespace

Module load_module(const std::string& path, const std::string& copy) {
    const std::string& file = copy.empty() ? path : copy;
    std::string why;
    if (!is_pe32_dll(file, why)) throw Error(path + ": " + why);
    if (!stuck.empty()) throw Error(stuck);
    Module module{.path = path};
    DWORD error = 0;
    const std::wstring wide = wide_path(file);
    if (!within_limit([&wide, &error] {
            const HMODULE handle = as_the_simulator([&] { return LoadLibraryW(wide.c_str()); });
            error = GetLastError();
            return handle;
        }, module.handle))
        throw Error(stuck = path + ": the module's start-up code (DllMain) did not return within " + seconds_text() +
                            " s (--time-limit gives it longer)");
    if (!module.handle) throw Error(path + ": cannot load: " + load_failure(file, error));
    loaded_modules.push_back(module);
    // Every record is checked before the bench follows it; on any fault the
    // module is unloaded again.
    try {
        module.import_table = static_cast<ImportRow*>(exported(module, "ImportTable"));
        module.linkage = static_cast<ModuleLinkage*>(exported(module, "Linkage"));
        if (!module.import_table || !module.linkage)
            throw Error(path + ": does not export " + (module.linkage ? "ImportTable" : "Linkage") +
                        "; a gauge module exports both ImportTable and Linkage");
        validate_exports(module);
        if (module.import_table[0].service_id != panel_services_id || module.import_table[1].service_id != 0)
            throw Error(path + ": ImportTable rows are not the panel-services row (0x0000000F) and the end row (0)");
        if (module.linkage->module_id != module_linkage_id) {
            char id[16];
            wsprintfA(id, "0x%X", unsigned(module.linkage->module_id));
            throw Error(path + ": Linkage has module id " + id + ", expected 0x13");
        }
        validate_gauges(module);
    } catch (const Error&) {
        unload_module(module);
        throw;
    }
    module.import_table[0].services = service_table();
    return module;
}

void unload_module(Module& module) {
    const auto found = std::find_if(loaded_modules.begin(), loaded_modules.end(),
                                    [&](const Module& loaded) { return loaded.handle == module.handle; });
    if (module.handle && found != loaded_modules.end()) {
        loaded_modules.erase(found);
        const HMODULE handle = module.handle;
        BOOL freed = FALSE;
        // With the loader stuck in another module's start-up code, freeing
        // would wait for it forever; the process is about to end anyway.
        if (stuck.empty() && !within_limit([handle] { return as_the_simulator([&] { return FreeLibrary(handle); }); }, freed))
            stuck = module.path + ": the module's closing code (DllMain) did not return within " + seconds_text() +
                    " s when unloaded (--time-limit gives it longer)";
    }
    module = {};
}

void unload_all() {
    while (!loaded_modules.empty()) {
        Module module = loaded_modules.back();
        unload_module(module);
    }
}

const std::string& stuck_loader() { return stuck; }

// The list ends with an empty reference (load_module has checked that it
// does, within its section), after as many gauges as the module has.
std::vector<GaugeHeader*> gauges(const Module& module) {
    std::vector<GaugeHeader*> list;
    for (GaugeHeader* const* gauge = module.linkage->gauges; *gauge; ++gauge) list.push_back(*gauge);
    return list;
}

GaugeHeader* find_gauge(const Module& module, std::string_view name) {
    std::string known;
    for (GaugeHeader* gauge : gauges(module)) {
        if (gauge->name == name) return gauge;
        known += known.empty() ? "" : ", ";
        known += gauge->name;
    }
    throw Error(module.path + ": no gauge named \"" + std::string(name) + "\"; its gauges are " + known);
}

namespace {

void walk(ElementList list, std::vector<ElementHeader*>& out) {
    for (; list && *list; ++list) {
        out.push_back(*list);
        walk((*list)->children, out);
    }
}

}  // namespace

std::vector<ElementHeader*> chain(const GaugeHeader* gauge) {
    std::vector<ElementHeader*> out;
    walk(gauge->elements, out);
    return out;
}

// ---- bitmaps ---------------------------------------------------------------

bool has_bitmap(const Module& module, uint32_t id) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    return find_bitmap(module, id, data, size);
}

Bitmap load_bitmap(const Module& module, uint32_t id) {
    char name[16];
    wsprintfA(name, "0x%04X", id);
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!find_bitmap(module, id, data, size)) throw Error(module.path + ": no bitmap resource " + name + " in language 1033");
    const std::string fault = dib_fault(data, size);
    if (!fault.empty()) throw Error(module.path + ": bitmap " + name + ": " + fault);
    BITMAPINFOHEADER info;
    memcpy(&info, data, sizeof info);
    Bitmap bitmap{.width = info.biWidth,
                  .height = info.biHeight,
                  .bit_count = info.biBitCount,
                  .compression = info.biCompression,
                  .bottom_up = true,
                  .palette = {},
                  .pixels = {}};
    const size_t colours = info.biBitCount == 8 ? (info.biClrUsed ? info.biClrUsed : 256) : info.biClrUsed;
    const size_t header = info.biSize;
    const size_t stride = (size_t(info.biWidth) * info.biBitCount / 8 + 3) & ~size_t(3);
    const size_t bits_at = header + colours * 4;
    for (size_t i = 0; i < colours; ++i) {
        const unsigned char* quad = data + header + i * 4;  // blue, green, red, reserved
        bitmap.palette.push_back(uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0]);
    }
    bitmap.pixels.resize(size_t(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        const int row = bitmap.bottom_up ? bitmap.height - 1 - y : y;
        const unsigned char* bits = data + bits_at + stride * row;
        for (int x = 0; x < bitmap.width; ++x) {
            uint32_t rgb;
            if (info.biBitCount == 8) {
                rgb = bits[x] < bitmap.palette.size() ? bitmap.palette[bits[x]] : 0;
            } else {
                const unsigned char* p = bits + x * 3;
                rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            bitmap.pixels[size_t(y) * bitmap.width + x] = rgb;
        }
    }
    return bitmap;
}

const Bitmap& Pictures::get(uint32_t id) {
    auto found = bitmaps.find(id);
    if (found == bitmaps.end()) found = bitmaps.emplace(id, load_bitmap(*module, id)).first;
    return found->second;
}

}  // namespace bench
