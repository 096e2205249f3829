// The host: the simulator's side of the gauge interface, enough to load a real
// gauge module, hand it a service table, keep simulation variables, call its
// routines under guard and read its records and bitmaps. Shared by gaugebench
// and the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/bitmap.h"
#include "bench/core/error.h"
#include "model/records.h"

namespace bench {

// ---- service table ---------------------------------------------------------

inline constexpr int service_table_size = 64;

struct ListCall {
    uint32_t service;  // ServiceIndex of the entry called
    ElementHeader* element;
    uint32_t word;  // the routine's argument, for install and generate
};

struct EventCall {
    uint32_t event_id;
    uint32_t value;
};

struct ReadCall {
    ModuleVar* var;
    uint32_t token;
};

// Every call the module made into the service table, in order.
struct ServiceLog {
    std::vector<ListCall> list_calls;
    std::vector<EventCall> events;
    std::vector<ReadCall> reads;
    std::vector<uint32_t> unexpected;  // entries the module has no business calling
    void clear() { *this = {}; }
};

ServiceLog& service_log();

// The table handed to modules; used entries record their calls, the others
// record "unexpected service N".
ServiceEntry* service_table();

// ---- calls into the module -------------------------------------------------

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
inline constexpr uint16_t simulator_control_word = 0x027F;  // 53-bit precision, exceptions masked
double call_value_function(NeedleElement& needle);
double call_value_function(IconElement& icon);
int32_t call_mouse_handler(const MouseRect& area, GaugeHeader* gauge, MousePoint point, uint32_t flags);
// A guarded call that does not return within this limit (2 s unless set) is
// stopped the same way and reported as such.
void set_call_time_limit(double seconds);

// ---- simulation variables --------------------------------------------------

// Values by token; a token never set reads as 0.
std::map<uint32_t, double>& sim_vars();
void set_var(uint32_t token, double value);
// Refreshes a variable record as the simulator does: its value from the token.
void refresh(ModuleVar& var);

// ---- files -----------------------------------------------------------------

// Paths are UTF-8 inside the bench; the Windows calls take them as UTF-16.
std::wstring wide_path(const std::string& utf8);
std::string utf8_text(const std::wstring& text);

// ---- modules ---------------------------------------------------------------

struct Module {
    std::string path;
    HMODULE handle = nullptr;
    ImportRow* import_table = nullptr;
    ModuleLinkage* linkage = nullptr;
};

// Loads a gauge module as the simulator does: checks both exports and their
// ids, checks every record the bench will follow (bench/validate.h) and
// installs the service table. Throws Error naming the file and the fault.
// With `copy` (a copy of the file the caller made) it loads the copy, which
// leaves the file itself free to be rebuilt, and still names `path` in errors.
// The library's entry point runs under the same time limit as the guarded
// calls, on a thread of its own. If it does not return in time, load_module
// throws Error ("FILE: the module's start-up code (DllMain) did not return
// within N s") and unload_module only records it (see stuck_loader).
Module load_module(const std::string& path, const std::string& copy = {});
void unload_module(Module& module);
// Unloads every module load_module loaded and unload_module has not.
void unload_all();
// The one-line error once a module's DllMain has not returned within the time
// limit, else empty. The stuck thread holds the system's loader lock: from
// then on the process can load and unload nothing (load_module throws this
// error, unload_module does nothing) and cannot end normally either, since
// ending runs every DllMain under that lock; it must end through
// TerminateProcess.
const std::string& stuck_loader();

std::vector<GaugeHeader*> gauges(const Module& module);
// Throws Error listing the known names when there is no such gauge.
GaugeHeader* find_gauge(const Module& module, std::string_view name);
// Every element of a gauge in drawing order: each element, then its children.
std::vector<ElementHeader*> chain(const GaugeHeader* gauge);

// ---- bitmaps ---------------------------------------------------------------

inline constexpr WORD resource_language = 1033;

// Reads a bitmap resource (language 1033) of the module. Throws Error if it is
// missing or not a sound bottom-up, uncompressed 8- or 24-bit DIB (dib_fault).
Bitmap load_bitmap(const Module& module, uint32_t id);
bool has_bitmap(const Module& module, uint32_t id);

// Decoded bitmaps of one module, each read once.
struct Pictures {
    const Module* module = nullptr;
    std::map<uint32_t, Bitmap> bitmaps;
    const Bitmap& get(uint32_t id);
};

}  // namespace bench
