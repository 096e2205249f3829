// The build a live window shows: a copy of the module file loaded, the gauges
// asked for laid out (the panel sheet, or a window of a panel.cfg) and the
// files it came from watched, so that a rebuild is reloaded with the needles
// and switches where they stood.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/catalogue.h"
#include "bench/designer/panel_window.h"
#include "bench/sim/area_labels.h"
#include "bench/sim/panel.h"

namespace bench {

// The window's errors read as the command line's.
inline std::string view_error(std::string_view what) { return "gaugebench view: " + std::string(what); }

// What the window was asked to show.
struct Source {
    std::string path;                // the module file
    std::vector<std::string> names;  // the gauges asked for; none: all
    std::string cfg_path;            // a panel.cfg to show instead
    std::string window_name;         // which of its windows
    std::string gauges_folder;       // --gauges DIR: where the panel.cfg's other modules are looked for first
    std::string program_folder;      // and last
};

// A copy of a module file, the file actually loaded.
struct ModuleCopy {
    std::string path;
    // Held open to be deleted when closed: it goes even while the system
    // still maps it, as when the window ends with a module's start-up code
    // stuck, or is killed.
    HANDLE hold = INVALID_HANDLE_VALUE;
};

// One loaded build of the modules and what is shown of them: the panel sheet
// of the module given, or a window of a panel.cfg with every module its lines
// name. Runs and pictures point into the modules, so they go first.
struct Loaded {
    PanelModules modules;  // the module given first
    std::vector<ModuleCopy> copies;
    Panel panel;
    std::unique_ptr<PanelCfg> cfg;
    std::unique_ptr<WindowLayout> layout;  // with a panel.cfg
    std::vector<std::string> watched;      // the module files, the panel.cfg, its background
    std::vector<std::vector<AreaLabel>> areas;  // each run's active mouse areas, by label
    std::map<const ElementHeader*, uint32_t> dial_tokens;  // each needle's reading: its source, or what its value function reads first
    // Each run's first failed call (a fault, an entry it may not use, the time
    // limit); from then on its routines are not called until the next load,
    // so that one stuck gauge does not hold up every update of the others.
    std::vector<std::string> stopped;
    std::string cfg_errors;  // the panel.cfg's errors: what they leave out, the window is drawn without
    Module& module() const { return modules.given()->module; }  // the module given
    std::vector<GaugeRun>& runs() { return layout ? layout->runs : panel.runs; }
    const std::vector<GaugeRun>& runs() const { return layout ? layout->runs : panel.runs; }
    int width() const { return layout ? layout->width : panel.width; }
    int height() const { return layout ? layout->height : panel.height; }
    ~Loaded();
};

struct FileStamp {
    bool exists = false;
    uint64_t written = 0;
    uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The build on show and the watch on the files it came from.
struct Build {
    Source source;
    std::unique_ptr<Loaded> loaded;  // none only until the first load
    std::vector<FileStamp> stamps;   // of each watched file, as last loaded
    std::vector<FileStamp> pending;  // as last seen changed, and since when
    DWORD pending_since = 0;
    int loads = 0;   // successful loads
    int copies = 0;  // copies made of the module file, each named by its number
};

// Removes the copies of module files that windows since killed left behind.
void remove_stale_copies();

// Loads a fresh copy of each module file, so that the files stay free to be
// rebuilt while the window shows them, and lays out the gauges asked for.
// Throws Error as the other commands do, naming the module file given; the
// other modules' faults are the lint's findings.
std::unique_ptr<Loaded> load(Build& build);

// Loads the build again and puts it on show (the old build goes after the new
// one has loaded), its gauges as the old build's stood (carry_over). Throws
// Error, the old build still on show unless its closing code did not return.
void reload(Build& build);

// Where the old build's gauges still exist in the fresh one, their needles
// stay where they stood and switches such as the fuel cock are clicked back
// to what they showed.
void carry_over(const Loaded& old, Loaded& fresh);

// The stamps of the files the window watches: those of the build shown, else
// those given.
std::vector<FileStamp> stamps(const Build& build);

// The watch takes `file` as it is now for loaded: the window wrote it itself
// and shows what it wrote.
void restamp(Build& build, const std::string& file);

// Whether the watched files changed since the last load and have kept still
// long enough since (a file being written is not loaded half-way).
bool changed_and_settled(Build& build, DWORD now);

// The first error of a gauge stopped while its build was loaded, else the
// panel.cfg's errors, or "".
std::string first_stopped(const Loaded& loaded);

// A failed call into run g's routines: the run is called no more until the
// next load. Returns the window's error line for it.
std::string stop_run(Loaded& loaded, size_t g, const std::exception& error);

}  // namespace bench
