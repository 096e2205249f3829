// gaugebench view: the gauges of a module in a window, updated as the simulator
// updates them, with every variable the module reads at hand to change, its
// mouse areas live and the module reloaded whenever its file is rebuilt.
//
// Everything drawn inside a gauge comes from the bench's own updating and
// drawing (bench/run.h, bench/panel.h), so the window shows what `gaugebench render` and
// `gaugebench panel` write; this file only adds the window around it.
#include "bench/front/window.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "bench/core/catalogue.h"
#include "bench/sim/area_labels.h"
#include "bench/sim/module_values.h"
#include "bench/sim/panel.h"
#include "bench/sim/replay.h"
#include "bench/core/values.h"
#include "bench/designer/panel_window.h"
#include "model/dial.h"

namespace bench {

namespace {

constexpr DWORD tick_ms = 10;            // timer period; updates are counted against the clock
constexpr DWORD settle_ms = 300;         // a changed file must keep still this long before a reload
constexpr int catch_up = 4;              // most updates made in one tick after a stall
constexpr int side_width = 440;          // the text pane right of the gauges
constexpr int line_height = 16;
constexpr int text_margin = 10;
constexpr size_t shown_events = 10;
constexpr COLORREF backdrop = RGB(0x3c, 0x42, 0x3c);  // as behind the gauges of the panel picture
constexpr COLORREF pane_colour = RGB(0xf2, 0xf2, 0xee);
constexpr COLORREF selected_colour = RGB(0xc8, 0xd8, 0xf0);
constexpr COLORREF error_colour = RGB(0xb4, 0x10, 0x10);
constexpr uint32_t area_colour = 0xffd040;  // outlines and labels of the mouse areas (key A)

// A variable of the module: a needle's or icon's source token, or a
// standalone ModuleVar the bench has seen the module read.
struct Listed {
    uint32_t token = 0;
    std::string readers;
};

struct FileStamp {
    bool exists = false;
    uint64_t written = 0;
    uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data)) return {};
    return {.exists = true,
            .written = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime,
            .size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow};
}

// One loaded build of the module and what is shown of it: the panel sheet, or
// a window of a panel.cfg. Runs and pictures point into the module, so they go
// first.
struct Loaded {
    Module module;
    std::string copy;  // the file actually loaded, a copy of the module file
    // The copy, held open to be deleted when closed: it goes even while the
    // system still maps it, as when the window ends with a module's start-up
    // code stuck, or is killed.
    HANDLE copy_hold = INVALID_HANDLE_VALUE;
    std::unique_ptr<Pictures> pictures;
    Panel panel;
    std::unique_ptr<PanelCfg> cfg;
    std::unique_ptr<WindowLayout> layout;  // with a panel.cfg
    std::vector<std::string> watched;      // the module file, the panel.cfg, its background
    std::vector<std::vector<AreaLabel>> areas;  // each run's active mouse areas, by label
    std::map<const ElementHeader*, uint32_t> dial_tokens;  // each needle's reading: its source, or what its value function reads first
    // Each run's first failed call (a fault, an entry it may not use, the time
    // limit); from then on its routines are not called until the next load,
    // so that one stuck gauge does not hold up every update of the others.
    std::vector<std::string> stopped;
    std::string cfg_errors;  // the panel.cfg's errors: what they leave out, the window is drawn without
    std::vector<GaugeRun>& runs() { return layout ? layout->runs : panel.runs; }
    const std::vector<GaugeRun>& runs() const { return layout ? layout->runs : panel.runs; }
    int width() const { return layout ? layout->width : panel.width; }
    int height() const { return layout ? layout->height : panel.height; }
    ~Loaded() {
        layout.reset();
        panel = {};
        pictures.reset();
        unload_module(module);
        if (copy_hold != INVALID_HANDLE_VALUE)
            CloseHandle(copy_hold);
        else if (!copy.empty())
            DeleteFileW(wide_path(copy).c_str());
    }
};

struct View {
    // arguments
    std::string path;
    std::vector<std::string> names;  // the gauges asked for; none: all
    std::string cfg_path;            // a panel.cfg to show instead
    std::string window_name;         // which of its windows
    int zoom = 1;
    int updates_per_key = 0;  // 0: 18 updates a second
    std::string state_path;
    std::string save_path;  // key S writes the values here
    std::unique_ptr<Timeline> replay;  // a flight played from the first update on
    long long replay_updates = 0;      // updates made of it

    std::unique_ptr<Loaded> loaded;
    std::vector<FileStamp> loaded_stamp;  // of each watched file
    std::vector<FileStamp> pending_stamp;
    DWORD pending_since = 0;
    int loads = 0;
    int copies = 0;
    std::string error;  // shown in red until the next successful load

    std::vector<Listed> variables;
    uint32_t selected = 0;  // token of the variable picked
    std::string typing;     // a value being typed for it
    std::deque<std::string> events;  // newest first

    // The part of the zoomed gauges shown when they are larger than the screen
    // allows: its size and where it starts; the right button drags it.
    int viewport_width = 0;
    int viewport_height = 0;
    int pan_x = 0;
    int pan_y = 0;
    bool panning = false;
    POINT pan_from{};

    int hover_gauge = -1;
    const MouseRect* hover_area = nullptr;
    int hover_row = 0;
    bool outlines = false;  // key A: the mouse areas outlined with their labels
    std::string saved;      // what key S did last

    ULONGLONG started = 0;
    long long updates_done = 0;
    int inputs = 0;
    HWND window = nullptr;
    std::ostream* err = nullptr;  // load errors also go here, as on the command line
    bool stuck = false;           // a reload's start-up routine did not return: the window ends
};

View* the_view = nullptr;

std::string format_value(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(value));
    return text;
}

double value_of(uint32_t token) {
    const auto found = sim_vars().find(token);
    return found == sim_vars().end() ? 0.0 : found->second;
}

// ---- loading ---------------------------------------------------------------

void describe_build(Loaded& loaded);

// Loads a fresh copy of the module file, so that the file stays free to be
// rebuilt while the window shows it, and lays out the gauges asked for.
// Throws Error as the other commands do, naming the module file.
// Copies left by a window that was killed (its process is gone): removed.
void remove_stale_copies() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "gaugebench-view-*.gau").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD pid = DWORD(std::strtoul(found.cFileName + strlen("gaugebench-view-"), nullptr, 10));
        HANDLE owner = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
        const bool alive = owner && WaitForSingleObject(owner, 0) == WAIT_TIMEOUT;
        if (owner) CloseHandle(owner);
        if (!alive && pid != GetCurrentProcessId()) DeleteFileA((std::string(temp) + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::unique_ptr<Loaded> load(View& view) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    auto loaded = std::make_unique<Loaded>();
    const std::string copy = std::string(temp) + "gaugebench-view-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++view.copies) + ".gau";
    if (!CopyFileW(wide_path(view.path).c_str(), wide_path(copy).c_str(), FALSE)) {
        // Let the loader name what is wrong with the file, as on the command line.
        Module direct = load_module(view.path);
        unload_module(direct);
        throw Error(view.path + ": cannot copy it to " + copy + " (error " + std::to_string(GetLastError()) + ")");
    }
    loaded->copy = copy;
    loaded->copy_hold = CreateFileW(wide_path(copy).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    loaded->module = load_module(view.path, copy);
    loaded->pictures = std::make_unique<Pictures>(Pictures{.module = &loaded->module, .bitmaps = {}});
    loaded->watched = {view.path};
    if (!view.cfg_path.empty()) {
        loaded->watched.push_back(view.cfg_path);
        loaded->cfg = std::make_unique<PanelCfg>(read_panel_cfg(view.cfg_path));
        const WindowSection& window = pick_window(*loaded->cfg, view.window_name);
        loaded->layout = std::make_unique<WindowLayout>(lay_out(*loaded->cfg, window, &loaded->module, *loaded->pictures));
        const WindowLayout& layout = *loaded->layout;
        loaded->watched.insert(loaded->watched.end(), layout.files.begin(), layout.files.end());
        std::string errors;
        int count = 0;
        const std::vector<Finding>* lists[] = {&loaded->cfg->findings, &layout.findings};
        for (const std::vector<Finding>* list : lists)
            for (const Finding& finding : *list)
                if (finding.severity == Severity::error && count++ == 0) errors = format(finding, loaded->cfg->path);
        if (count > 1) errors += " (and " + std::to_string(count - 1) + " more errors: gaugebench check --cfg lists them)";
        loaded->cfg_errors = errors;
        describe_build(*loaded);
        return loaded;
    }
    std::vector<GaugeHeader*> chosen;
    for (const std::string& name : view.names) chosen.push_back(find_gauge(loaded->module, name));
    if (chosen.empty()) chosen = gauges(loaded->module);
    loaded->panel = start_panel(chosen, *loaded->pictures);
    describe_build(*loaded);
    return loaded;
}

// What a build shows besides its gauges: the mouse areas by label and the
// token whose unit each needle's dial reading is in.
void describe_build(Loaded& loaded) {
    loaded.stopped.assign(loaded.runs().size(), {});
    for (size_t g = 0; g < loaded.runs().size(); ++g) {
        const GaugeRun& run = loaded.runs()[g];
        try {
            loaded.areas.push_back(label_areas(run.gauge));
        } catch (const Error& error) {
            loaded.areas.emplace_back();
            loaded.stopped[g] = error.what();
        }
        for (const ElementState& state : run.elements) {
            if (state.element->kind != element_needle) continue;
            auto& needle = *reinterpret_cast<NeedleElement*>(state.element);
            uint32_t token = needle.source.token;
            if (!token && needle.value_function && loaded.stopped[g].empty()) {
                const size_t from = service_log().reads.size();
                try {
                    call_value_function(needle);
                } catch (const Error& error) {
                    loaded.stopped[g] = error.what();
                }
                if (service_log().reads.size() > from) token = service_log().reads[from].token;
                service_log().reads.resize(from);
            }
            loaded.dial_tokens[state.element] = token;
        }
    }
}

// The first error of a gauge stopped while its build was loaded.
void show_stopped(View& view) {
    for (const std::string& error : view.loaded->stopped)
        if (!error.empty()) {
            view.error = "gaugebench view: " + error;
            return;
        }
}

// A failed call into a run's routines: the run is called no more until the
// next load, and the window shows the error.
void stop_run(View& view, size_t g, const std::exception& error) {
    if (view.loaded->stopped[g].empty()) view.loaded->stopped[g] = error.what();
    view.error = std::string("gaugebench view: ") + error.what();
}

// The files the window watches: those of the build shown, else those given.
std::vector<FileStamp> stamps(const View& view) {
    std::vector<std::string> files = {view.path};
    if (view.loaded)
        files = view.loaded->watched;
    else if (!view.cfg_path.empty())
        files.push_back(view.cfg_path);
    std::vector<FileStamp> out;
    for (const std::string& file : files) out.push_back(stamp_of(file));
    return out;
}

// The source variables of the gauges shown, then the standalone ones seen so
// far that are still read.
void list_variables(View& view) {
    std::vector<Listed> list;
    auto add = [&](uint32_t token, const std::string& reader) {
        for (Listed& variable : list)
            if (variable.token == token) {
                if (variable.readers.find(reader) == std::string::npos) variable.readers += ", " + reader;
                return;
            }
        list.push_back({token, reader});
    };
    for (const GaugeRun& run : view.loaded->runs())
        for (const ElementState& state : run.elements) {
            const ElementHeader* element = state.element;
            uint32_t token = 0;
            if (element->kind == element_needle) token = reinterpret_cast<const NeedleElement*>(element)->source.token;
            if (element->kind == element_icon) token = reinterpret_cast<const IconElement*>(element)->source.token;
            if (token) add(token, run.gauge->name);
        }
    view.variables = list;
    if (!view.selected && !list.empty()) view.selected = list.front().token;
}

void list_event(View& view, const std::string& where, const EventCall& event) {
    view.events.push_front(where + "key event " + std::to_string(event.event_id) + " (" + hex(event.event_id) +
                           ") value " + std::to_string(event.value));
    while (view.events.size() > shown_events) view.events.pop_back();
}

// After a gauge's update: tokens its value functions read themselves join the
// list, and key events they sent (none should) are listed like those of clicks.
void note_calls(View& view, const GaugeRun& run) {
    for (const ReadCall& read : service_log().reads) {
        const std::string reader = run.gauge->name;
        auto found = std::find_if(view.variables.begin(), view.variables.end(),
                                  [&](const Listed& variable) { return variable.token == read.token; });
        if (found == view.variables.end())
            view.variables.push_back({read.token, reader});
        else if (found->readers.find(reader) == std::string::npos)
            found->readers += ", " + reader;
        if (!view.selected) view.selected = read.token;
    }
    for (const EventCall& event : service_log().events) list_event(view, std::string(run.gauge->name) + " update: ", event);
    service_log().clear();
}

void update_all(View& view, int count) {
    if (!view.loaded) return;
    for (int i = 0; i < count; ++i) {
        // A flight being replayed sets its variables before each update, up to its end.
        if (view.replay && view.replay_updates < update_count(*view.replay))
            apply(values_at(*view.replay, update_time(*view.replay, int(view.replay_updates++))));
        for (size_t g = 0; g < view.loaded->runs().size(); ++g) {
            GaugeRun& run = view.loaded->runs()[g];
            if (!view.loaded->stopped[g].empty()) continue;
            try {
                update(run);
            } catch (const std::exception& error) {
                stop_run(view, g, error);
            }
            note_calls(view, run);
        }
    }
}

// ---- the window's size and state -------------------------------------------

int gauges_width(const View& view) { return view.loaded ? view.loaded->width() * view.zoom : 200; }
int gauges_height(const View& view) { return view.loaded ? view.loaded->height() * view.zoom : 200; }

void clamp_pan(View& view) {
    view.pan_x = std::clamp(view.pan_x, 0, std::max(0, gauges_width(view) - view.viewport_width));
    view.pan_y = std::clamp(view.pan_y, 0, std::max(0, gauges_height(view) - view.viewport_height));
}

int text_lines(const View& view) { return 6 + int(view.variables.size()) + 3 + int(shown_events) + 8; }

void fit_window(View& view) {
    // As large as the gauges and the text want, within the screen's work area.
    RECT screen{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    const DWORD style = DWORD(GetWindowLongA(view.window, GWL_STYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, style, FALSE);
    const int room_w = (screen.right - screen.left) - (frame.right - frame.left) - side_width;
    const int room_h = (screen.bottom - screen.top) - (frame.bottom - frame.top);
    view.viewport_width = std::clamp(gauges_width(view), 1, std::max(room_w, 200));
    view.viewport_height = std::clamp(gauges_height(view), 1, std::max(room_h, 200));
    clamp_pan(view);
    RECT wanted{0, 0, view.viewport_width + side_width,
                std::max(view.viewport_height, text_lines(view) * line_height + 2 * text_margin)};
    AdjustWindowRect(&wanted, style, FALSE);
    SetWindowPos(view.window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void write_state(const View& view) {
    if (view.state_path.empty()) return;
    const std::string temporary = view.state_path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        POINT origin{0, 0};
        ClientToScreen(view.window, &origin);
        out << "inputs " << view.inputs << "\n"
            << "loads " << view.loads << "\n"
            << "zoom " << view.zoom << "\n"
            << "origin " << origin.x << " " << origin.y << "\n";
        // Each gauge: where it lies in the picture (a panel.cfg's gauge: its
        // background's rectangle), then its needles and icons.
        const std::vector<GaugeRun> none;
        const std::vector<GaugeRun>& runs = view.loaded ? view.loaded->runs() : none;
        for (size_t g = 0; g < runs.size(); ++g) {
            const GaugeRun& run = runs[g];
            out << "gauge " << run.gauge->name << " ";
            if (view.loaded->layout) {
                const WindowLayout& layout = *view.loaded->layout;
                const auto placed = std::find_if(layout.gauges.begin(), layout.gauges.end(),
                                                 [&](const PlacedGauge& p) { return p.run == int(g); });
                const Placement at = layout.placement(*placed);
                out << to_pixel(std::round(at.x)) << " " << to_pixel(std::round(at.y)) << " "
                    << to_pixel(std::round(placed->frame.width * at.kx)) << " "
                    << to_pixel(std::round(placed->frame.height * at.ky)) << "\n";
            } else {
                const Point place = view.loaded->panel.places[g];
                out << place.x << " " << place.y << " " << run.width << " " << run.height << "\n";
            }
            for (const ElementState& state : run.elements) {
                if (state.element->kind == element_needle)
                    out << "needle " << run.gauge->name << " " << describe(*state.element) << " "
                        << format_value(folded_direction(state.angle)) << "\n";
                if (state.element->kind == element_icon)
                    out << "frame " << run.gauge->name << " " << hex(state.element->resource_id + state.frame) << "\n";
                if (state.element->kind == element_needle) {
                    const auto found = view.loaded->dial_tokens.find(state.element);
                    out << "dial " << run.gauge->name << " "
                        << format_dial(found == view.loaded->dial_tokens.end() ? 0 : found->second, state.value) << "\n";
                }
            }
        }
        for (const Listed& variable : view.variables)
            out << "var " << variable.token << " " << format_value(value_of(variable.token)) << "\n";
        out << "selected " << view.selected << "\n";
        for (const std::string& event : view.events) out << "event " << event << "\n";
        if (view.hover_area)
            out << "hover " << view.loaded->runs()[size_t(view.hover_gauge)].gauge->name << " row "
                << view.hover_row << " cursor " << view.hover_area->cursor << "\n";
        out << "outlines " << (view.outlines ? "on" : "off") << "\n";
        if (!view.saved.empty()) out << "saved " << view.save_path << "\n";
        if (view.replay) out << "replay " << view.replay_updates << "\n";
        out << "error " << view.error << "\n";
        if (view.loaded)
            for (const std::string& error : view.loaded->stopped)
                if (!error.empty()) out << "stopped " << error << "\n";
    }
    MoveFileExA(temporary.c_str(), view.state_path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// After each key, click or reload: the test updates, a repaint, the state.
void input_done(View& view, bool updates = true) {
    ++view.inputs;
    if (updates) update_all(view, view.updates_per_key);
    InvalidateRect(view.window, nullptr, FALSE);
    UpdateWindow(view.window);
    GdiFlush();
    write_state(view);
}

void reload(View& view) {
    view.loaded_stamp = stamps(view);
    try {
        auto fresh = load(view);
        // Where the gauges still exist, their needles stay where they stood and
        // switches such as the fuel cock are clicked back to what they showed.
        if (view.loaded) {
            std::vector<GaugeRun>& now = fresh->runs();
            for (size_t g = 0; g < now.size(); ++g)
                for (size_t o = 0; o < view.loaded->runs().size(); ++o) {
                    const GaugeRun& old = view.loaded->runs()[o];
                    if (std::string_view(old.gauge->name) != now[g].gauge->name) continue;
                    if (old.elements.size() == now[g].elements.size())
                        for (size_t e = 0; e < old.elements.size(); ++e)
                            if (old.elements[e].element->kind == now[g].elements[e].element->kind) {
                                ElementState& state = now[g].elements[e];
                                state.angle = old.elements[e].angle;
                                state.target = old.elements[e].target;
                                state.value = old.elements[e].value;
                                state.frame = old.elements[e].frame;
                            }
                    // Neither build's routines are called where one is stopped.
                    if (view.loaded->stopped[o].empty() && fresh->stopped[g].empty()) {
                        try {
                            show_again(fresh->areas[g], icon_values(old.gauge));
                        } catch (const Error& error) {
                            fresh->stopped[g] = error.what();
                        }
                    }
                    break;
                }
        }
        view.loaded = std::move(fresh);  // the old build goes after the new one has loaded
        if (!stuck_loader().empty()) throw Error(stuck_loader());  // its closing code did not return
        view.loaded_stamp = stamps(view);
        ++view.loads;
        view.error = view.loaded->cfg_errors;
        show_stopped(view);
        list_variables(view);
        view.hover_area = nullptr;
        view.hover_gauge = -1;
        fit_window(view);
    } catch (const std::exception& error) {
        // The last good build stays on show under the message.
        view.error = std::string("gaugebench view: ") + error.what();
        if (view.err) *view.err << view.error << std::endl;
        // A start-up routine that never returned holds the system's loader
        // lock, which the window's own drawing may need at any moment: rather
        // than risk hanging, the window ends with the error (exit 1).
        if (!stuck_loader().empty()) {
            view.stuck = true;
            write_state(view);
            DestroyWindow(view.window);
        }
    }
}

// ---- input -----------------------------------------------------------------

Listed* selected_variable(View& view) {
    for (Listed& variable : view.variables)
        if (variable.token == view.selected) return &variable;
    return nullptr;
}

void change_selected(View& view, double by) {
    const Listed* variable = selected_variable(view);
    if (!variable) return;
    const double now = value_of(variable->token);
    set_var(variable->token, std::isfinite(now) ? now + by : by);
}

double step_for_keys() {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    return (shift ? 10.0 : 1.0) * (control ? 100.0 : 1.0);
}

void pick(View& view, int by) {
    if (view.variables.empty()) return;
    int at = 0;
    for (size_t i = 0; i < view.variables.size(); ++i)
        if (view.variables[i].token == view.selected) at = int(i);
    at = std::clamp(at + by, 0, int(view.variables.size()) - 1);
    view.selected = view.variables[size_t(at)].token;
    view.typing.clear();
}

void commit_typing(View& view) {
    const Listed* variable = selected_variable(view);
    if (!variable || view.typing.empty()) return;
    try {
        set_var(variable->token, parse_value(variable->token, view.typing));
        if (view.error.rfind("gaugebench", 0) != 0) view.error.clear();
    } catch (const std::exception& error) {
        view.error = std::string(variable_name(variable->token)) + ": " + error.what();
    }
    view.typing.clear();
}

// Where a client point falls on the gauges: the gauge's index and the point
// in its own pixels; false outside every gauge.
bool on_gauge(const View& view, int x, int y, int& index, Point& at) {
    if (!view.loaded || x < 0 || y < 0 || x >= view.viewport_width || y >= view.viewport_height) return false;
    const Panel& panel = view.loaded->panel;
    const int px = (x + view.pan_x) / view.zoom, py = (y + view.pan_y) / view.zoom;
    if (view.loaded->layout) {
        // Through the scaling of the gauge under the point to its own pixels.
        const WindowLayout& layout = *view.loaded->layout;
        const auto hit = gauge_at(layout, px, py);
        if (!hit) return false;
        index = layout.gauges[hit->gauge].run;
        at = hit->point;
        return true;
    }
    for (size_t g = 0; g < panel.runs.size(); ++g) {
        const Point place = panel.places[g];
        if (px >= place.x && px < place.x + panel.runs[g].width && py >= place.y && py < place.y + panel.runs[g].height) {
            index = int(g);
            at = {px - place.x, py - place.y};
            return true;
        }
    }
    return false;
}

// The variable row under a client point, or -1.
int variable_row_at(const View& view, int x, int y) {
    if (x < view.viewport_width) return -1;
    const int row = (y - text_margin) / line_height - 3;
    return row >= 0 && row < int(view.variables.size()) ? row : -1;
}

void hover(View& view, int x, int y) {
    int index = -1;
    Point at{};
    const MouseRect* area = nullptr;
    int row = 0;
    if (on_gauge(view, x, y, index, at)) area = area_at(view.loaded->runs()[size_t(index)].gauge, at, &row);
    const bool changed = area != view.hover_area || (area && index != view.hover_gauge);
    view.hover_gauge = area ? index : -1;
    view.hover_area = area;
    view.hover_row = row;
    if (changed) input_done(view, false);
}

void press(View& view, int x, int y) {
    int index = -1;
    Point at{};
    if (on_gauge(view, x, y, index, at)) {
        GaugeHeader* gauge = view.loaded->runs()[size_t(index)].gauge;
        if (!view.loaded->stopped[size_t(index)].empty()) {  // its routines are called no more
            view.events.push_front(std::string(gauge->name) + ": stopped, the click not passed on");
            while (view.events.size() > shown_events) view.events.pop_back();
            input_done(view);
            return;
        }
        ClickResult result;
        try {
            result = click(gauge, at);
        } catch (const std::exception& error) {
            stop_run(view, size_t(index), error);
        }
        service_log().clear();
        if (!result.area && view.error.empty()) return;  // outside every active area: nothing happened
        std::string where = std::string(gauge->name) + " row " + std::to_string(result.row) + ": ";
        for (const EventCall& event : result.events)
            if (const KeyEvent* known = find_event(event.event_id)) where = std::string(gauge->name) + " " + std::string(known->label) + ": ";
        if (result.area && result.events.empty()) view.events.push_front(where + "no key event sent");
        for (const EventCall& event : result.events) list_event(view, where, event);
        input_done(view);
        return;
    }
    const int row = variable_row_at(view, x, y);
    if (row >= 0) {
        view.selected = view.variables[size_t(row)].token;
        view.typing.clear();
        input_done(view, false);
    }
}

void set_zoom(View& view, int zoom) {
    zoom = std::clamp(zoom, 1, 4);
    if (zoom == view.zoom) return;
    view.zoom = zoom;
    fit_window(view);
    input_done(view, false);
}

HCURSOR area_cursor(int32_t cursor) {
    // The cursor number of a mouse area, shown with the nearest stock cursor.
    switch (cursor) {
        case 1: return LoadCursor(nullptr, IDC_UPARROW);
        case 2: return LoadCursor(nullptr, IDC_SIZENS);
        case 3:
        case 4: return LoadCursor(nullptr, IDC_SIZEWE);
        case 5: return LoadCursor(nullptr, IDC_HAND);
        case 6: return LoadCursor(nullptr, IDC_CROSS);
        case 7: return LoadCursor(nullptr, IDC_SIZEALL);
        default: return LoadCursor(nullptr, IDC_ARROW);
    }
}

// Key S: every variable listed, at its value now, as --values reads them.
void save(View& view) {
    ValueSet set;
    for (const Listed& variable : view.variables) set.set(variable.token, value_of(variable.token));
    try {
        save_values(view.save_path, set, "saved by gaugebench view from " + view.path);
        view.saved = "Saved " + std::to_string(set.values.size()) + " values to " + view.save_path + " (S).";
    } catch (const std::exception& error) {
        view.saved.clear();
        view.error = std::string("gaugebench view: ") + error.what();
    }
}

// ---- painting --------------------------------------------------------------

// Where run g lies on the picture: its origin, its scale and its size there.
struct Spot {
    double x = 0, y = 0, kx = 1, ky = 1, width = 0, height = 0;
};

std::optional<Spot> spot_of(const Loaded& loaded, size_t g) {
    if (!loaded.layout) {
        const GaugeRun& run = loaded.panel.runs[g];
        return Spot{.x = double(loaded.panel.places[g].x), .y = double(loaded.panel.places[g].y), .kx = 1, .ky = 1,
                    .width = double(run.width), .height = double(run.height)};
    }
    const WindowLayout& layout = *loaded.layout;
    const auto placed = std::find_if(layout.gauges.begin(), layout.gauges.end(),
                                     [&](const PlacedGauge& p) { return p.run == int(g); });
    if (placed == layout.gauges.end()) return std::nullopt;
    const Placement at = layout.placement(*placed);
    return Spot{.x = at.x, .y = at.y, .kx = at.kx, .ky = at.ky, .width = placed->frame.width * at.kx,
                .height = placed->frame.height * at.ky};
}

// A rectangle's outline on the picture, from (x0, y0) to (x1, y1) inclusive.
void outline(Image& sheet, int x0, int y0, int x1, int y1, uint32_t rgb) {
    const Pixel ink{float(red(rgb)) / 255.0f, float(green(rgb)) / 255.0f, float(blue(rgb)) / 255.0f, 1.0f};
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < sheet.width && y < sheet.height) sheet.at(x, y) = ink;
    };
    for (int x = x0; x <= x1; ++x) dot(x, y0), dot(x, y1);
    for (int y = y0; y <= y1; ++y) dot(x0, y), dot(x1, y);
}

// Key A: each active mouse area's box outlined on the picture, its label inside.
void draw_outlines(const View& view, Image& sheet) {
    const Loaded& loaded = *view.loaded;
    for (size_t g = 0; g < loaded.areas.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        if (!spot) continue;
        const auto [ox, oy, kx, ky, w, h] = *spot;
        for (const AreaLabel& area : loaded.areas[g]) {
            const MouseBox& box = area.area->box;
            const int x0 = int(std::lround(ox + box.x * kx)), y0 = int(std::lround(oy + box.y * ky));
            outline(sheet, x0, y0, int(std::lround(ox + (box.x + box.width) * kx)) - 1,
                    int(std::lround(oy + (box.y + box.height) * ky)) - 1, area_colour);
            draw_text(sheet, x0 + 2, y0 + 2, area.label.empty() ? "row " + std::to_string(area.row) : area.label,
                      area_colour);
        }
    }
}

// A stopped gauge: framed in red, as it stood when it was stopped.
void draw_stopped(const View& view, Image& sheet) {
    const Loaded& loaded = *view.loaded;
    const uint32_t rgb = uint32_t(GetRValue(error_colour)) << 16 | uint32_t(GetGValue(error_colour)) << 8 | GetBValue(error_colour);
    for (size_t g = 0; g < loaded.stopped.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        if (loaded.stopped[g].empty() || !spot) continue;
        const int x0 = int(std::lround(spot->x)), y0 = int(std::lround(spot->y));
        const int x1 = int(std::lround(spot->x + spot->width)) - 1, y1 = int(std::lround(spot->y + spot->height)) - 1;
        for (int i = 0; i < 2; ++i) outline(sheet, x0 + i, y0 + i, x1 - i, y1 - i, rgb);
        draw_text(sheet, x0 + 4, y0 + 4, "STOPPED", rgb);
    }
}

void text_line(HDC dc, int x, int& y, const std::string& text, COLORREF colour = RGB(0, 0, 0)) {
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
    y += line_height;
}

void paint(View& view, HDC target, const RECT& client) {
    const int width = client.right, height = client.bottom;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer = CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1));
    HGDIOBJ old_bitmap = SelectObject(dc, buffer);

    HBRUSH back = CreateSolidBrush(backdrop);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, back);
    DeleteObject(back);

    if (view.loaded) {
        Image sheet = view.loaded->layout ? draw_window(*view.loaded->layout, *view.loaded->pictures)
                                          : draw_panel(view.loaded->panel, *view.loaded->pictures);
        if (view.outlines) draw_outlines(view, sheet);
        draw_stopped(view, sheet);
        std::vector<uint32_t> bits(size_t(sheet.width) * sheet.height);
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) bits[size_t(y) * sheet.width + x] = sheet.rgb(x, y);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = sheet.width;
        info.bmiHeader.biHeight = -sheet.height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, COLORONCOLOR);  // each pixel a zoom x zoom block, as --scale makes it
        StretchDIBits(dc, -view.pan_x, -view.pan_y, sheet.width * view.zoom, sheet.height * view.zoom, 0, 0, sheet.width, sheet.height,
                      bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }

    const int left = view.viewport_width;
    RECT pane{left, 0, width, height};
    HBRUSH pane_brush = CreateSolidBrush(pane_colour);
    FillRect(dc, &pane, pane_brush);
    DeleteObject(pane_brush);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int x = left + text_margin;
    int y = text_margin;
    text_line(dc, x, y, "Variables the module reads: token, value (simulator's unit), name");
    text_line(dc, x, y, "Up/Down pick; Left/Right 1 (Shift 10, Ctrl 100); wheel on the list 1", RGB(90, 90, 90));
    text_line(dc, x, y, "(Shift 10); or type a value, in either unit (75 C, 150 mph), Enter.", RGB(90, 90, 90));
    for (const Listed& variable : view.variables) {
        const bool picked = variable.token == view.selected;
        if (picked) {
            RECT row{left + 4, y - 1, width - 4, y + line_height - 1};
            HBRUSH brush = CreateSolidBrush(selected_colour);
            FillRect(dc, &row, brush);
            DeleteObject(brush);
        }
        const std::string value = picked && !view.typing.empty() ? view.typing + "_" : format_value(value_of(variable.token));
        // Columns: token, value, its name and unit, the gauges that read it.
        const std::string token = std::to_string(variable.token);
        const Variable* named = find_variable(variable.token);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutA(dc, x, y, token.c_str(), int(token.size()));
        TextOutA(dc, x + 40, y, value.c_str(), int(value.size()));
        text_line(dc, x + 110, y,
                  (named ? std::string(named->name) + ", " + std::string(named->unit) : std::string("not in the catalogue")) +
                      " - " + variable.readers);
    }
    if (view.variables.empty()) text_line(dc, x, y, "(none: these gauges read no variables)", RGB(90, 90, 90));
    y += line_height;
    text_line(dc, x, y, "Dial readings, as the value functions return them:");
    if (view.loaded)
        for (const GaugeRun& run : view.loaded->runs())
            for (const ElementState& state : run.elements) {
                if (state.element->kind != element_needle) continue;
                const auto found = view.loaded->dial_tokens.find(state.element);
                const uint32_t token = found == view.loaded->dial_tokens.end() ? 0 : found->second;
                const std::string reading = format_dial(token, state.value);
                SetTextColor(dc, RGB(0, 0, 0));
                TextOutA(dc, x + 8, y, run.gauge->name, int(std::strlen(run.gauge->name)));
                TextOutA(dc, x + 110, y, reading.c_str(), int(reading.size()));
                text_line(dc, x + 190, y, token ? variable_name(token) : std::string(), RGB(90, 90, 90));
            }
    y += line_height;
    text_line(dc, x, y, "Key events sent, newest first:");
    for (const std::string& event : view.events) text_line(dc, x, y, "  " + event);
    if (view.events.empty()) text_line(dc, x, y, "  none yet", RGB(90, 90, 90));
    y += line_height;
    char status[256];
    std::snprintf(status, sizeof status, "Zoom %dx (Z, Ctrl+wheel). A outlines the mouse areas (%s).", view.zoom,
                  view.outlines ? "on" : "off");
    text_line(dc, x, y, status);
    std::snprintf(status, sizeof status, "S saves the values. Loaded %d time%s; Escape closes.", view.loads,
                  view.loads == 1 ? "" : "s");
    text_line(dc, x, y, status);
    if (!view.saved.empty()) text_line(dc, x, y, view.saved);
    if (view.replay) {
        const Timeline& flight = *view.replay;
        const bool playing = view.replay_updates < update_count(flight);
        std::snprintf(status, sizeof status, playing ? "Replaying %s: t = %.1f s of %.1f s" : "Replayed %s (%.1f s of %.1f s); its last values hold",
                      flight.source.c_str(),
                      playing ? update_time(flight, int(view.replay_updates)) - flight.start : flight.end - flight.start,
                      flight.end - flight.start);
        text_line(dc, x, y, status);
    }
    if (view.hover_area) {
        const MouseBox& box = view.hover_area->box;
        std::string label = "row " + std::to_string(view.hover_row);
        for (const AreaLabel& area : view.loaded->areas[size_t(view.hover_gauge)])
            if (area.area == view.hover_area && !area.label.empty()) label = area.label;
        std::snprintf(status, sizeof status, "Over %s %s: area (%d, %d) %dx%d, cursor %d",
                      view.loaded->runs()[size_t(view.hover_gauge)].gauge->name, label.c_str(), int(box.x),
                      int(box.y), int(box.width), int(box.height), int(view.hover_area->cursor));
        text_line(dc, x, y, status);
    }
    std::string stopped;
    if (view.loaded)
        for (size_t g = 0; g < view.loaded->stopped.size(); ++g)
            if (!view.loaded->stopped[g].empty())
                stopped += (stopped.empty() ? "Stopped until the module is reloaded: " : ", ") +
                           std::string(view.loaded->runs()[g].gauge->name);
    if (!stopped.empty()) text_line(dc, x, y, stopped + ".", error_colour);
    if (!view.error.empty()) {
        y += line_height / 2;
        RECT box{x, y, width - text_margin, height - text_margin};
        SetTextColor(dc, error_colour);
        DrawTextA(dc, view.error.c_str(), int(view.error.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
    }
    SelectObject(dc, old_font);

    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_bitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
}

// ---- the window ------------------------------------------------------------

void tick(View& view) {
    const DWORD now = GetTickCount();
    const std::vector<FileStamp> stamp = stamps(view);
    if (stamp != view.loaded_stamp) {
        if (stamp != view.pending_stamp) {
            view.pending_stamp = stamp;
            view.pending_since = now;
        } else if (now - view.pending_since >= settle_ms) {
            reload(view);
            if (view.stuck) return;
            view.pending_stamp = {};
            input_done(view);
        }
    }
    if (view.updates_per_key) return;
    const long long due = (long long)(double(GetTickCount64() - view.started) * updates_per_second / 1000.0);
    const int count = int(std::min<long long>(due - view.updates_done, catch_up));
    view.updates_done = due;
    if (count <= 0) return;
    update_all(view, count);
    InvalidateRect(view.window, nullptr, FALSE);
    if (!view.state_path.empty()) {
        UpdateWindow(view.window);
        write_state(view);
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    View* view = the_view;
    if (!view || !view->window) return DefWindowProcA(window, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            paint(*view, dc, client);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_TIMER: tick(*view); return 0;
        case WM_MOUSEMOVE:
            if (view->panning) {
                view->pan_x += view->pan_from.x - short(LOWORD(lparam));
                view->pan_y += view->pan_from.y - short(HIWORD(lparam));
                view->pan_from = {short(LOWORD(lparam)), short(HIWORD(lparam))};
                clamp_pan(*view);
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            }
            hover(*view, short(LOWORD(lparam)), short(HIWORD(lparam)));
            return 0;
        case WM_RBUTTONDOWN:
            view->panning = true;
            view->pan_from = {short(LOWORD(lparam)), short(HIWORD(lparam))};
            SetCapture(window);
            return 0;
        case WM_RBUTTONUP:
            view->panning = false;
            ReleaseCapture();
            return 0;
        case WM_LBUTTONDOWN: press(*view, short(LOWORD(lparam)), short(HIWORD(lparam))); return 0;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT && view->hover_area) {
                SetCursor(area_cursor(view->hover_area->cursor));
                return TRUE;
            }
            break;
        case WM_MOUSEWHEEL: {
            const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
            if (GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL) {
                set_zoom(*view, view->zoom + notches);
                return 0;
            }
            POINT at{short(LOWORD(lparam)), short(HIWORD(lparam))};
            ScreenToClient(window, &at);
            const int row = variable_row_at(*view, at.x, at.y);
            if (row >= 0) view->selected = view->variables[size_t(row)].token;
            change_selected(*view, notches * ((GET_KEYSTATE_WPARAM(wparam) & MK_SHIFT) ? 10.0 : 1.0));
            input_done(*view);
            return 0;
        }
        case WM_KEYDOWN:
            switch (wparam) {
                case VK_ESCAPE:
                    if (!view->typing.empty()) {
                        view->typing.clear();
                        input_done(*view, false);
                    } else {
                        DestroyWindow(window);
                    }
                    return 0;
                case VK_UP: pick(*view, -1); input_done(*view, false); return 0;
                case VK_DOWN: pick(*view, 1); input_done(*view, false); return 0;
                case VK_LEFT: change_selected(*view, -step_for_keys()); input_done(*view); return 0;
                case VK_RIGHT: change_selected(*view, step_for_keys()); input_done(*view); return 0;
                case VK_RETURN: commit_typing(*view); input_done(*view); return 0;
                case VK_BACK:
                    if (!view->typing.empty()) view->typing.pop_back();
                    input_done(*view, false);
                    return 0;
                default: break;
            }
            break;
        case WM_CHAR: {
            const char c = char(wparam);
            const bool typing = !view->typing.empty();
            if (!typing && (c == 'z' || c == 'Z')) {
                set_zoom(*view, view->zoom % 4 + 1);
            } else if (!typing && (c == 'a' || c == 'A')) {
                view->outlines = !view->outlines;
                input_done(*view, false);
            } else if (!typing && (c == 's' || c == 'S')) {
                save(*view);
                input_done(*view, false);
            } else if ((!typing && ((c >= '0' && c <= '9') || std::strchr(".-+nNiI", c))) ||
                       (typing && (unsigned char)c >= 0x20 && c != 0x7f)) {
                // A value, then maybe a unit: 75 C, 150 mph, 0x10, nan, -inf.
                if (selected_variable(*view) && view->typing.size() < 32) view->typing += c;
                input_done(*view, false);
            }
            return 0;
        }
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int run_window(const Options& options, std::ostream& out, std::ostream& err) {
    View view;
    view.path = options.module;
    view.names = options.gauges;
    view.cfg_path = options.cfg;
    view.window_name = options.window;
    view.zoom = options.zoom;
    view.updates_per_key = options.updates_per_key;
    view.state_path = options.state;
    view.save_path = options.save;
    remove_stale_copies();
    try {
        view.loaded = load(view);
        view.loaded_stamp = stamps(view);
        view.loads = 1;
        view.error = view.loaded->cfg_errors;
        if (!view.error.empty()) err << view.error << "\n";
        show_stopped(view);
        start_values(options, view.loaded->module, true, err);
        if (!options.flight.empty()) {
            view.replay = std::make_unique<Timeline>(load_timeline(options.flight));
            err << unread_warnings(tokens_of(*view.replay), tokens_read(view.loaded->module), options.flight,
                                   view.path);
        }
    } catch (const std::exception& error) {
        err << "gaugebench view: " << error.what() << "\n";
        return 1;
    }
    list_variables(view);
    view.err = &err;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA type{};
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.lpszClassName = "gaugebench view";
    RegisterClassA(&type);
    std::string title = "gaugebench view - " + view.path;
    if (view.loaded->layout) title += " - " + view.cfg_path + " [" + view.loaded->layout->window->section + "]";
    the_view = &view;
    view.window = CreateWindowA(type.lpszClassName, title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!view.window) {
        err << "gaugebench view: cannot open a window (error " << GetLastError() << ")\n";
        the_view = nullptr;
        return 1;
    }
    fit_window(view);
    view.started = GetTickCount64();
    update_all(view, view.updates_per_key);
    ShowWindow(view.window, SW_SHOW);
    SetForegroundWindow(view.window);
    SetTimer(view.window, 1, tick_ms, nullptr);
    input_done(view, false);
    out << "gaugebench view: showing " << view.loaded->runs().size() << " gauge"
        << (view.loaded->runs().size() == 1 ? "" : "s") << " of " << view.path;
    if (view.loaded->layout) out << " on [" << view.loaded->layout->window->section << "] of " << view.cfg_path;
    out << "; Escape closes" << std::endl;

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    the_view = nullptr;
    view.loaded.reset();
    if (view.stuck) return 1;
    out << "gaugebench view: closed" << std::endl;
    return 0;
}

}  // namespace bench
