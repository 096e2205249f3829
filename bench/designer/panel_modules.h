// The gauge modules a panel.cfg's gauge lines name, looked for where the
// simulator looks and loaded, each with its pictures, so that every gauge of
// the panel can be drawn live and checked, not only those of the module given.
//
// A line's module (`Name!Gauge`, `../Other/Name!Gauge`) is the file
// Name.gau, else Name.dll (as written when it ends so), the path before it
// taken from each folder in turn, in any case. The folders, in order, each
// once:
// 1. the folder `--gauges DIR` gives (the simulator's Gauges folder);
// 2. the panel.cfg's folder (the aircraft's panel folder),
// 3. and its parent (the aircraft's folder);
// 4. every folder named Gauges (in any case) beside the panel.cfg's folder or
//    beside any folder above it, the nearest first: the simulator's own
//    Gauges folder, in an installed simulator's tree;
// 5. the folder of the module given on the command line;
// 6. the program's folder.
// The module given on the command line stands for every line that names its
// file name (any path before it and a .gau or .dll ending ignored), wherever
// another file of that name lies.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/panel_cfg.h"
#include "bench/sim/loader.h"

namespace bench {

struct ModuleSearch {
    std::string given;           // the module given on the command line; "" for none
    std::string gauges_folder;   // --gauges DIR; "" for none
    std::string program_folder;  // "" for none
};

// The folders, in the order above, as paths to print (ending in '/'). Throws
// Error when --gauges names no folder.
std::vector<std::string> module_folders(const PanelCfg& cfg, const ModuleSearch& search);

// The file names a line's module is looked for as: "../Other/Name.gau" and
// "../Other/Name.dll", or the one written when it has an ending.
std::vector<std::string> module_files(const std::string& module_path);

// The same as text: "../Other/Name.gau or .dll".
std::string module_files_text(const std::string& module_path);

// The first of those files in the first folder that has one; throws Error for
// a name find_file refuses (an absolute path, a device).
std::optional<std::string> find_module(const std::string& module_path, const std::vector<std::string>& folders);

// "Brenik" for "build/Brenik.gau": the name gauge lines give a module by.
std::string module_name(const std::string& path);

// One module the lines name: loaded, or found and not loadable, or not found.
struct PanelModule {
    std::string name;     // as the first line naming it writes it: "Brenik"
    std::string written;  // that line's module as written, path and all
    int line = 0;         // that line
    std::string file;     // the file found (the module given, for its name); "" when none was
    std::string fault;    // why the file found could not be loaded
    Module module;        // loaded when module.handle is set
    Pictures pictures{.module = &module, .bitmaps = {}};
    std::vector<std::string> spellings;  // the lines' modules that name it, in lower case, '/' between parts
    bool owned = true;                   // unloaded with it; false: lent by its caller
    bool loaded() const { return module.handle != nullptr; }

    PanelModule() = default;
    PanelModule(const PanelModule&) = delete;
    PanelModule& operator=(const PanelModule&) = delete;
    ~PanelModule();  // unloads it when owned
};

struct PanelModules {
    std::vector<std::string> folders;  // where they were looked for, in order
    std::vector<std::string> known;    // every module name there is to suggest: files in the folders, the given one
    std::vector<std::unique_ptr<PanelModule>> modules;  // the given one first, then in line order
    bool with_given = false;                            // the first is the module given

    // The module a line names; null for one this set was not made for.
    PanelModule* of(const GaugeLine& line) const;
    // The module given on the command line (the first); null when none was.
    PanelModule* given() const;
};

// Loads a module file; the live window loads a copy of it instead.
using ModuleLoader = std::function<Module(const std::string& path)>;

// Only the module given, loaded: for what shows no panel.cfg.
PanelModules load_given_module(const std::string& path,
                               const ModuleLoader& load = [](const std::string& file) { return load_module(file); });

// Only a module the caller loaded and keeps, lent: for what lays out its
// gauges alone, the others as boxes.
PanelModules lent_module(const Module& module);

// Finds and loads every module the panel.cfg's lines name, the given one
// first. The given module's faults throw Error, as every command's do; another
// module's become its fault, for the lint to report, unless the system's
// loader is stuck (stuck_loader), which throws.
PanelModules load_panel_modules(const PanelCfg& cfg, const ModuleSearch& search,
                                const ModuleLoader& load = [](const std::string& path) { return load_module(path); });

}  // namespace bench
