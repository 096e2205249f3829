/*
 * Loads the gauge modules a live window shows and loads them again when their files change. load
 * has every module opened through a temporary copy, lays out a panel sheet or a panel.cfg window,
 * and then collects area labels and dial tokens. reload wraps load: it carries the old build's
 * state over and only then lets the old build go. Beside that runs the watch: changed_and_settled
 * compares fresh stamps with Build::stamps position by position, so both must follow the order of
 * the watched list.
 */
#include "bench/front/window/build.h"

#include <algorithm>

#include "bench/core/files.h"
#include "bench/core/text.h"
#include "bench/designer/panel_lint.h"
#include "bench/sim/guarded.h"
#include "bench/sim/utf16.h"

namespace bench {

namespace {

constexpr DWORD settle_ms = 300;  // a changed file must keep still this long before a reload

// The copies: gaugebench-view-PID-N.gau in the temporary folder, N counting
// the loads of one window.
const StaleFiles copies = {.prefix = "gaugebench-view-", .suffix = ".gau", .numbered = true};

// GetTempPathW ends the folder with a backslash, so load_copy can append the file name directly.
std::string temporary_folder() {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    return utf8_text(folder);
}

// A file that is missing or cannot be queried gets the default stamp, with exists false, so a file
// that disappears or comes back counts as changed like one that was rewritten.
FileStamp stamp_of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data)) return {};
    // Each high half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return {.exists = true,
            .written = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime,
            .size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
}

// What a build shows besides its gauges: the mouse areas by label and the
// token whose unit each needle's dial reading is in.
void describe_build(Loaded& loaded) {
    // One entry per run from the start, because the loop below and later callers index stopped by
    // run number.
    loaded.stopped.assign(loaded.runs().size(), {});
    for (size_t g = 0; g < loaded.runs().size(); ++g) {
        const GaugeRun& run = loaded.runs()[g];
        try {
            loaded.areas.push_back(label_areas(run.gauge));
        } catch (const Error& error) {
            // The empty entry keeps areas[g] belonging to run g when its labels could not be made.
            loaded.areas.emplace_back();
            loaded.stopped[g] = error.what();
        }
        for (const ElementState& state : run.elements) {
            if (state.element->kind != element_needle) continue;
            auto& needle = *reinterpret_cast<NeedleElement*>(state.element);
            uint32_t token = needle.source.token;
            // A needle without a source token is asked through its value function: the function
            // runs once and the first variable it reads is taken as the token. A run already
            // stopped is not called, and its needle is stored with token 0.
            if (!token && needle.value_function && loaded.stopped[g].empty()) {
                const size_t from = service_log().reads.size();
                try {
                    call_value_function(needle);
                } catch (const Error& error) {
                    loaded.stopped[g] = error.what();
                }
                if (service_log().reads.size() > from) token = service_log().reads[from].token;
                // Cuts the log back to its length before the call, so this trial reading leaves no
                // reads behind, even when the function failed.
                service_log().reads.resize(from);
            }
            loaded.dial_tokens[state.element] = token;
        }
    }
}

// A panel.cfg's window laid out with every module its lines name, drawn
// without what its errors leave out (modules that cannot be loaded among
// them); the first of them (the others counted) is kept to be shown.
void lay_out_window(Loaded& loaded, const Source& source, const ModuleLoader& load) {
    loaded.watched.push_back(source.cfg_path);
    loaded.cfg = std::make_unique<PanelCfg>(read_panel_cfg(source.cfg_path));
    const WindowSection& window = pick_window(*loaded.cfg, source.window_name);
    loaded.modules = load_panel_modules(
        *loaded.cfg, {.given = source.path, .gauges_folder = source.gauges_folder, .program_folder = source.program_folder},
        load);
    for (const auto& module : loaded.modules.modules)
        if (module.get() != loaded.modules.given() && !module->file.empty()) loaded.watched.push_back(module->file);
    loaded.layout = std::make_unique<WindowLayout>(lay_out(*loaded.cfg, window, loaded.modules));
    const WindowLayout& layout = *loaded.layout;
    loaded.watched.insert(loaded.watched.end(), layout.files.begin(), layout.files.end());
    std::vector<Finding> modules;  // those found that cannot be loaded, at their first line here
    // Modules already reported, so one placed by several gauges gives a single finding.
    std::vector<const PanelModule*> told;
    for (const PlacedGauge& placed : layout.gauges)
        if (placed.module && !placed.module->loaded() && !placed.module->file.empty() &&
            std::find(told.begin(), told.end(), placed.module) == told.end()) {
            told.push_back(placed.module);
            modules.push_back(module_finding(*placed.line, *placed.module, loaded.modules));
        }
    // Only errors count, not milder findings, and the lists are taken in order: the panel.cfg's
    // own, the layout's, then the modules'. Three errors in all give the first one's text followed
    // by "(and 2 more errors: ...".
    std::string errors;
    int count = 0;
    const std::vector<Finding>* lists[] = {&loaded.cfg->findings, &layout.findings, &modules};
    for (const std::vector<Finding>* list : lists)
        for (const Finding& finding : *list)
            if (finding.severity == Severity::error && count++ == 0) errors = format(finding, loaded.cfg->path);
    if (count > 1) errors += " (and " + std::to_string(count - 1) + " more errors: gaugebench check --cfg lists them)";
    loaded.cfg_errors = errors;
}

// Loads a copy of a module file, named by the window's count of copies.
Module load_copy(Build& build, Loaded& loaded, const std::string& path) {
    // The number comes from Build and rises on every attempt, so a reload never takes the name of
    // a copy the old build still has loaded. The first copy of process 4711 is
    // gaugebench-view-4711-1.gau.
    const std::string copy = temporary_folder() + copies.prefix + std::to_string(current_process_id()) + "-" +
                             std::to_string(++build.copies) + copies.suffix;
    if (!CopyFileW(wide_path(path).c_str(), wide_path(copy).c_str(), FALSE)) {
        // Let the loader name what is wrong with the file, as on the command line.
        Module direct = load_module(path);
        // Reached only when the file itself loads, so the trouble lies in the copying; the direct
        // load is undone to leave the file free for rebuilding.
        unload_module(direct);
        throw Error(path + ": cannot copy it to " + copy + " (error " + std::to_string(GetLastError()) + ")");
    }
    // The copy is recorded before it is loaded, so ~Loaded removes it even if load_module throws.
    // The sharing flags let the loader open the file while this handle is held.
    loaded.copies.push_back({.path = copy,
                             .hold = CreateFileW(wide_path(copy).c_str(), DELETE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr)});
    return load_module(path, copy);
}

// The name a run is known by from one build to the next: its module's and its own.
std::string run_name(const Loaded& loaded, size_t g) {
    // Stays empty without a panel.cfg, giving "!Fuel" for a gauge named Fuel. With one, the
    // lower-cased module name keeps gauges of the same name in different modules apart.
    std::string module;
    if (loaded.layout)
        for (const PlacedGauge& placed : loaded.layout->gauges)
            if (placed.run == int(g)) module = lower(placed.module->name);
    return module + "!" + loaded.runs()[g].gauge->name;
}

}  // namespace

// The order matters: layout and panel hold pointers into the modules and go first, then the
// modules, and last the copies they were loaded from. Closing a held copy deletes it; one whose
// handle could not be opened is deleted by name.
Loaded::~Loaded() {
    layout.reset();
    panel = {};
    modules = {};
    for (const ModuleCopy& copy : copies)
        if (copy.hold != INVALID_HANDLE_VALUE)
            CloseHandle(copy.hold);
        else
            DeleteFileW(wide_path(copy.path).c_str());
}

void remove_stale_copies() { remove_stale_files(temporary_folder(), copies); }

std::unique_ptr<Loaded> load(Build& build) {
    const Source& source = build.source;
    auto loaded = std::make_unique<Loaded>();
    // The copies are listed in the build being made, not in the one on show, so a load that throws
    // cleans up its own.
    const ModuleLoader load = [&](const std::string& path) { return load_copy(build, *loaded, path); };
    loaded->watched = {source.path};
    if (!source.cfg_path.empty()) {
        lay_out_window(*loaded, source, load);
        // Another module's start-up code that never returned holds the
        // system's loader: nothing more can be loaded or unloaded.
        if (!stuck_loader().empty()) throw Error(stuck_loader());
    } else {
        loaded->modules = load_given_module(source.path, load);
        std::vector<GaugeHeader*> chosen;
        for (const std::string& name : source.names) chosen.push_back(find_gauge(loaded->module(), name));
        // No names asked for means all the module's gauges.
        if (chosen.empty()) chosen = gauges(loaded->module());
        loaded->panel = start_panel(chosen, loaded->modules.given()->pictures);
    }
    describe_build(*loaded);
    return loaded;
}

// Needs both builds loaded, since icon_values reads the old gauge. Runs are matched by run_name
// and the first old run of that name supplies the state; elements are matched by position, and
// only when both runs have equally many.
void carry_over(const Loaded& old, Loaded& fresh) {
    std::vector<GaugeRun>& now = fresh.runs();
    for (size_t g = 0; g < now.size(); ++g)
        for (size_t o = 0; o < old.runs().size(); ++o) {
            const GaugeRun& before = old.runs()[o];
            if (run_name(old, o) != run_name(fresh, g)) continue;
            if (before.elements.size() == now[g].elements.size())
                for (size_t e = 0; e < before.elements.size(); ++e)
                    if (before.elements[e].element->kind == now[g].elements[e].element->kind) {
                        ElementState& state = now[g].elements[e];
                        state.angle = before.elements[e].angle;
                        state.target = before.elements[e].target;
                        state.value = before.elements[e].value;
                        state.frame = before.elements[e].frame;
                    }
            // Neither build's routines are called where one is stopped.
            if (old.stopped[o].empty() && fresh.stopped[g].empty()) {
                try {
                    show_again(fresh.areas[g], icon_values(before.gauge));
                } catch (const Error& error) {
                    fresh.stopped[g] = error.what();
                }
            }
            break;
        }
}

void reload(Build& build) {
    // Stamped before loading, so a load that fails is not tried again until the files change once
    // more.
    build.stamps = stamps(build);
    std::unique_ptr<Loaded> fresh = load(build);
    if (build.loaded) carry_over(*build.loaded, *fresh);
    // Destroys the old build, which runs its modules' closing code; hence the check that follows.
    build.loaded = std::move(fresh);
    if (!stuck_loader().empty()) throw Error(stuck_loader());  // the old build's closing code did not return
    // Stamped again because the fresh build may watch other files than the old one.
    build.stamps = stamps(build);
    ++build.loads;
}

std::vector<FileStamp> stamps(const Build& build) {
    std::vector<std::string> files = {build.source.path};
    if (build.loaded)
        files = build.loaded->watched;
    else if (!build.source.cfg_path.empty())
        files.push_back(build.source.cfg_path);
    std::vector<FileStamp> out;
    for (const std::string& file : files) out.push_back(stamp_of(file));
    return out;
}

void restamp(Build& build, const std::string& file) {
    if (!build.loaded) return;
    const std::vector<std::string>& watched = build.loaded->watched;
    // stamps may be shorter than watched: if reload threw after the swap, they still follow the
    // old build's list.
    for (size_t i = 0; i < watched.size() && i < build.stamps.size(); ++i)
        if (watched[i] == file) build.stamps[i] = stamp_of(file);
}

bool changed_and_settled(Build& build, DWORD now) {
    const std::vector<FileStamp> stamp = stamps(build);
    if (stamp == build.stamps) return false;
    // Each further change restarts the wait. A change first seen at 1000 ms and another at 1200
    // give true from 1500 on.
    if (stamp != build.pending) {
        build.pending = stamp;
        build.pending_since = now;
        return false;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 4294967200 to 104 is 200
    // ms.
    if (now - build.pending_since < settle_ms) return false;
    build.pending = {};
    return true;
}

std::string first_stopped(const Loaded& loaded) {
    for (const std::string& error : loaded.stopped)
        if (!error.empty()) return view_error(error);
    return loaded.cfg_errors;
}

std::string stop_run(Loaded& loaded, size_t g, const std::exception& error) {
    // The first failure is kept as the run's reason, while the returned line tells of the present
    // one.
    if (loaded.stopped[g].empty()) loaded.stopped[g] = error.what();
    return view_error(error.what());
}

}  // namespace bench
