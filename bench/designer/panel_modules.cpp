/*
 * Turns the module spellings in a panel's gauge lines into loaded modules. load_panel_modules
 * lists the folders, then takes the lines in window order: `of` answers for a module already in
 * the set, and otherwise find_module searches and the file is loaded, or joined to an entry that
 * has the same file. Later lookups go through `of`, which compares the strings made by spelling(),
 * so stored spellings must come from there too. Entries sit behind unique_ptr because callers hold
 * plain pointers to them and each one's pictures point at its own module.
 */
#include "bench/designer/panel_modules.h"

#include <algorithm>
#include <filesystem>

#include "bench/core/bmp_file.h"
#include "bench/core/files.h"
#include "bench/core/text.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

// Bounds the climb in module_folders, which otherwise ends at the root of the file system.
constexpr int most_levels = 64;  // folders climbed looking for a Gauges folder

// Both endings are four characters long, which strip_module_ending relies on when it cuts them
// off.
bool has_module_ending(const std::string& name) {
    const std::string low = lower(name);
    return low.ends_with(".gau") || low.ends_with(".dll");
}

std::string strip_module_ending(const std::string& name) {
    return has_module_ending(name) ? name.substr(0, name.size() - 4) : name;
}

// An empty folder means the current one. Adding only a slash to it would name the root instead.
std::string as_folder(std::string text) {
    if (text.empty()) return "./";
    if (!text.ends_with('/') && !text.ends_with('\\')) text += '/';
    return text;
}

// The folder above one, as text: "docs/" above "docs/designer/", "../" above "./".
std::string parent_text(const std::string& folder) {
    // Works on the text alone, so a relative path stays relative when printed. "docs/designer/"
    // loses its closing slash and is cut after the one left, giving "docs/". A lone "/" keeps its
    // slash and is its own parent.
    std::string text = folder;
    while (text.size() > 1 && (text.ends_with('/') || text.ends_with('\\'))) text.pop_back();
    const size_t slash = text.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (text == ".") return "../";
    // Above ".." the climb has to add a step, since cutting one off would go back down: "../"
    // becomes "../../".
    if (last == "..") return text + "/../";
    return slash == std::string::npos ? "./" : text.substr(0, slash + 1);
}

// A folder's absolute path without a closing separator, to climb and compare.
fs::path absolute_folder(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(file_path(folder), error).lexically_normal();
    // A path ending in a separator has an empty file name, and its parent_path is the same folder
    // without the separator. Left in, it would use up the first step of the climb in
    // module_folders, and the path would fall one level behind its text.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

// The name of `folder`'s child folder called `name` in any case, or "".
std::string child_folder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The error_code forms keep a folder that cannot be read from throwing: the loop ends and the
    // answer is "". The name returned is spelt as on the disk.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string found = utf8(entry->path().filename().u8string());
        if (same_name(found, name) && entry->is_directory(error)) return found;
    }
    return "";
}

// How two spellings of a file or folder are told to be the same one.
std::string path_key(const std::string& folder) {
    std::error_code error;
    // Links and dots are resolved as far as the path exists. If that fails, the plain absolute
    // path serves as the key. Files are compared by this as well as folders.
    const fs::path path = fs::weakly_canonical(absolute_folder(folder), error);
    return lower(utf8((error ? absolute_folder(folder) : path).u8string()));
}

// A line's module as the lines are grouped by it: its path as written, in
// any case, with either slash.
std::string spelling(const std::string& module_path) {
    // "..\Other\Name" becomes "../other/name". An ending is kept, so "Name" and "Name.gau" are two
    // spellings, which load_panel_modules joins once both lead to one file.
    std::string text = lower(module_path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

}  // namespace

std::string module_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return strip_module_ending(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> module_files(const std::string& module_path) {
    if (has_module_ending(module_path)) return {module_path};
    return {module_path + ".gau", module_path + ".dll"};
}

std::string module_files_text(const std::string& module_path) {
    const std::vector<std::string> files = module_files(module_path);
    return files.size() == 1 ? files.front() : files.front() + " or .dll";
}

std::vector<std::string> module_folders(const PanelCfg& cfg, const ModuleSearch& search) {
    // The order is the order of preference, since find_module stops at the first folder that has
    // the file.
    std::vector<std::string> folders;
    if (!search.gauges_folder.empty()) {
        std::error_code error;
        if (!fs::is_directory(file_path(search.gauges_folder), error))
            throw Error("--gauges " + search.gauges_folder + ": no such folder; give the simulator's Gauges folder");
        folders.push_back(as_folder(search.gauges_folder));
    }
    const std::string panel = as_folder(cfg.folder);
    folders.push_back(panel);
    folders.push_back(parent_text(panel));
    // `text` is the folder as printed and `path` the one looked in, and both must climb together.
    // From "docs/designer/" the first round looks inside that folder itself, the second inside
    // "docs/".
    std::string text = panel;
    fs::path path = absolute_folder(panel);
    for (int level = 0; level < most_levels; ++level) {
        if (const std::string gauges = child_folder(path, "Gauges"); !gauges.empty())
            folders.push_back((text == "./" ? "" : text) + gauges + "/");
        // Tested after the look, so the root is searched too before the climb ends.
        if (!path.has_relative_path()) break;
        path = path.parent_path(), text = parent_text(text);
    }
    if (!search.given.empty()) {
        const size_t slash = search.given.find_last_of("/\\");
        folders.push_back(slash == std::string::npos ? "./" : search.given.substr(0, slash + 1));
    }
    if (!search.program_folder.empty()) folders.push_back(as_folder(search.program_folder));
    // Each folder once, as it is first spelt.
    std::vector<std::string> keys, once;
    for (const std::string& folder : folders) {
        // An earlier place wins, so dropping a repeat does not change the order of preference.
        const std::string key = path_key(folder);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(key);
        once.push_back(folder);
    }
    return once;
}

std::optional<std::string> find_module(const std::string& module_path, const std::vector<std::string>& folders) {
    // Folders are the outer loop: Name.dll in an earlier folder is taken before Name.gau in a
    // later one.
    for (const std::string& folder : folders)
        for (const std::string& file : module_files(module_path))
            if (std::optional<std::string> found = find_file(folder, file)) return found;
    return std::nullopt;
}

PanelModule::~PanelModule() {
    if (owned) unload_module(module);
}

PanelModule* PanelModules::given() const { return with_given ? modules.front().get() : nullptr; }

PanelModule* PanelModules::of(const GaugeLine& line) const {
    // The given module is matched by file name before any path is looked at: with build/Brenik.gau
    // given, a line naming "../Other/Brenik" gets it as well.
    if (PanelModule* module = given(); module && same_name(strip_module_ending(line.module), module->name)) return module;
    const std::string written = spelling(line.module_path);
    for (const auto& module : modules)
        if (std::find(module->spellings.begin(), module->spellings.end(), written) != module->spellings.end())
            return module.get();
    return nullptr;
}

PanelModules load_given_module(const std::string& path, const ModuleLoader& load) {
    PanelModules set;
    auto given = std::make_unique<PanelModule>();
    given->name = module_name(path);
    given->written = given->file = path;
    // A throw from the loader leaves here before anything is in the set. The given module needs no
    // spelling, as `of` knows it by name, but it must be the first entry.
    given->module = load(path);
    set.known.push_back(given->name);
    set.modules.push_back(std::move(given));
    set.with_given = true;
    return set;
}

PanelModules lent_module(const Module& module) {
    PanelModules set;
    auto lent = std::make_unique<PanelModule>();
    lent->name = module_name(module.path);
    lent->written = lent->file = module.path;
    lent->module = module;
    // The Module is a copy of the caller's, so unloading it here would take it from under the
    // caller, who has to keep it loaded as long as this set is used.
    lent->owned = false;
    set.known.push_back(lent->name);
    set.modules.push_back(std::move(lent));
    set.with_given = true;
    return set;
}

PanelModules load_panel_modules(const PanelCfg& cfg, const ModuleSearch& search, const ModuleLoader& load) {
    const std::vector<std::string> folders = module_folders(cfg, search);
    PanelModules set = search.given.empty() ? PanelModules{} : load_given_module(search.given, load);
    set.folders = folders;
    // Keeps each name once in any case, so one module lying in several folders is suggested once.
    auto know = [&](const std::string& name) {
        for (const std::string& known : set.known)
            if (same_name(known, name)) return;
        set.known.push_back(name);
    };
    for (const std::string& folder : set.folders) {
        std::error_code error;
        for (fs::directory_iterator entry(file_path(folder), error), end; !error && entry != end; entry.increment(error)) {
            const std::string name = utf8(entry->path().filename().u8string());
            if (has_module_ending(name) && !entry->is_directory(error)) know(strip_module_ending(name));
        }
    }
    for (const WindowSection& window : cfg.windows)
        for (const GaugeLine& line : window.gauges) {
            if (PanelModule* known = set.of(line)) {
                // The given module was loaded before any line was read, so its line is still 0
                // until the first line that names it.
                if (!known->line) known->line = line.line;
                continue;
            }
            std::optional<std::string> found;
            std::string refused;
            try {
                found = find_module(line.module_path, set.folders);
            } catch (const Error& error) {
                // A refused name is kept as the entry's fault with no file, and the remaining
                // lines are still handled.
                refused = error.what();
            }
            // Two spellings of one file share it.
            PanelModule* same = nullptr;
            for (const auto& module : set.modules)
                if (found && path_key(module->file) == path_key(*found)) same = module.get();
            if (same) {
                // With the spelling added, `of` answers the next line written this way without
                // another search.
                same->spellings.push_back(spelling(line.module_path));
                continue;
            }
            // An entry is made even when nothing was found, so that the fault can be reported and
            // later lines of the same spelling are not searched again.
            auto module = std::make_unique<PanelModule>();
            module->name = strip_module_ending(line.module);
            module->written = line.module_path;
            module->line = line.line;
            module->spellings = {spelling(line.module_path)};
            module->fault = refused;
            if (found) {
                module->file = *found;
                try {
                    module->module = load(*found);
                } catch (const Error& error) {
                    // A fault of one file stays with its entry and the other modules still load. A
                    // stuck loader ends the whole run instead.
                    if (!stuck_loader().empty()) throw;
                    module->fault = error.what();
                }
            }
            set.modules.push_back(std::move(module));
        }
    return set;
}

}  // namespace bench
