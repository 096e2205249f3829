#include "bench/front/window/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bench/core/values.h"
#include "bench/front/window/view.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

constexpr size_t longest_typed = 32;

// ---- the variables ---------------------------------------------------------

const Listed* selected_variable(const Variables& variables) { return find_listed(variables, variables.selected); }

void change_selected(Variables& variables, double by) {
    const Listed* variable = selected_variable(variables);
    if (!variable) return;
    const double now = value_of(variable->token);
    set_var(variable->token, std::isfinite(now) ? now + by : by);
}

// Left and Right change by 1, 10 with Shift, 100 times that with Ctrl.
double step_for_keys() {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    return (shift ? 10.0 : 1.0) * (control ? 100.0 : 1.0);
}

void pick(Variables& variables, int by) {
    if (variables.list.empty()) return;
    int at = 0;
    for (size_t i = 0; i < variables.list.size(); ++i)
        if (variables.list[i].token == variables.selected) at = int(i);
    at = std::clamp(at + by, 0, int(variables.list.size()) - 1);
    variables.selected = variables.list[size_t(at)].token;
    variables.typing.clear();
}

// Enter: the value typed, in the variable's unit or another of its units. A
// value that cannot be read is shown as the error; the command line's errors
// stay.
void commit_typing(Variables& variables, std::string& error) {
    const Listed* variable = selected_variable(variables);
    if (!variable || variables.typing.empty()) return;
    try {
        set_var(variable->token, parse_value(variable->token, variables.typing));
        if (error.rfind("gaugebench", 0) != 0) error.clear();
    } catch (const std::exception& failure) {
        error = std::string(variable_name(variable->token)) + ": " + failure.what();
    }
    variables.typing.clear();
}

// Key S: every variable listed, at its value now, as --values reads them.
void save(View& view) {
    ValueSet set;
    for (const Listed& variable : view.variables.list) set.set(variable.token, value_of(variable.token));
    try {
        save_values(view.saving.path, set, "saved by gaugebench view from " + view.build.source.path);
        view.saving.said = "Saved " + std::to_string(set.values.size()) + " values to " + view.saving.path + " (S).";
    } catch (const std::exception& error) {
        view.saving.said.clear();
        view.error = view_error(error.what());
    }
}

After set_zoom(View& view, int zoom) {
    zoom = std::clamp(zoom, 1, 4);
    if (zoom == view.viewport.zoom) return After::nothing;
    view.viewport.zoom = zoom;
    fit_window(view.window, view.viewport, view.build.loaded.get(), view.variables.list.size());
    return After::show;
}

// ---- the gauges ------------------------------------------------------------

// A click on gauge `index` at `at`, in its own pixels: the key events its
// handler sent are listed; one whose routines are stopped gets no more calls.
After click_gauge(View& view, int index, Point at) {
    Loaded& loaded = *view.build.loaded;
    GaugeHeader* gauge = loaded.runs()[size_t(index)].gauge;
    if (!loaded.stopped[size_t(index)].empty()) {
        list_event(view.events, std::string(gauge->name) + ": stopped, the click not passed on");
        return After::update;
    }
    ClickResult result;
    try {
        result = click(gauge, at);
    } catch (const std::exception& error) {
        view.error = stop_run(loaded, size_t(index), error);
    }
    service_log().clear();
    if (!result.area && view.error.empty()) return After::nothing;  // outside every active area: nothing happened
    std::string where = std::string(gauge->name) + " row " + std::to_string(result.row) + ": ";
    for (const EventCall& event : result.events)
        if (const KeyEvent* known = find_event(event.event_id))
            where = std::string(gauge->name) + " " + std::string(known->label) + ": ";
    if (result.area && result.events.empty()) view.events.lines.push_front(where + "no key event sent");
    for (const EventCall& event : result.events) list_event(view.events, event_line(where, event));
    return After::update;
}

}  // namespace

After key_down(View& view, WPARAM key) {
    Variables& variables = view.variables;
    switch (key) {
        case VK_ESCAPE:
            if (variables.typing.empty()) return After::close;
            variables.typing.clear();
            return After::show;
        case VK_UP: pick(variables, -1); return After::show;
        case VK_DOWN: pick(variables, 1); return After::show;
        case VK_LEFT: change_selected(variables, -step_for_keys()); return After::update;
        case VK_RIGHT: change_selected(variables, step_for_keys()); return After::update;
        case VK_RETURN: commit_typing(variables, view.error); return After::update;
        case VK_BACK:
            if (!variables.typing.empty()) variables.typing.pop_back();
            return After::show;
        default: return After::pass;
    }
}

After character(View& view, char c) {
    Variables& variables = view.variables;
    const bool typing = !variables.typing.empty();
    if (!typing && (c == 'z' || c == 'Z')) return set_zoom(view, view.viewport.zoom % 4 + 1);
    if (!typing && (c == 'a' || c == 'A')) {
        view.viewport.outlines = !view.viewport.outlines;
        return After::show;
    }
    if (!typing && (c == 's' || c == 'S')) {
        save(view);
        return After::show;
    }
    // A value, then maybe a unit: 75 C, 150 mph, 0x10, nan, -inf.
    if ((!typing && ((c >= '0' && c <= '9') || std::strchr(".-+nNiI", c))) ||
        (typing && (unsigned char)c >= 0x20 && c != 0x7f)) {
        if (selected_variable(variables) && variables.typing.size() < longest_typed) variables.typing += c;
        return After::show;
    }
    return After::nothing;
}

After mouse_move(View& view, int x, int y) {
    Viewport& viewport = view.viewport;
    if (viewport.dragging) {
        viewport.pan_x += viewport.drag_from.x - x;
        viewport.pan_y += viewport.drag_from.y - y;
        viewport.drag_from = {x, y};
        clamp_pan(viewport, view.build.loaded.get());
        return After::repaint;
    }
    int index = -1;
    Point at{};
    const MouseRect* area = nullptr;
    int row = 0;
    if (on_gauge(viewport, view.build.loaded.get(), x, y, index, at))
        area = area_at(view.build.loaded->runs()[size_t(index)].gauge, at, &row);
    const bool changed = area != view.hover.area || (area && index != view.hover.gauge);
    view.hover = {.gauge = area ? index : -1, .area = area, .row = row};
    return changed ? After::show : After::nothing;
}

After left_button(View& view, int x, int y) {
    int index = -1;
    Point at{};
    if (on_gauge(view.viewport, view.build.loaded.get(), x, y, index, at)) return click_gauge(view, index, at);
    const int row = variable_row_at(view.viewport, view.variables.list.size(), x, y);
    if (row < 0) return After::nothing;
    view.variables.selected = view.variables.list[size_t(row)].token;
    view.variables.typing.clear();
    return After::show;
}

After wheel(View& view, int notches, bool control, bool shift, int x, int y) {
    if (control) return set_zoom(view, view.viewport.zoom + notches);
    const int row = variable_row_at(view.viewport, view.variables.list.size(), x, y);
    if (row >= 0) view.variables.selected = view.variables.list[size_t(row)].token;
    change_selected(view.variables, notches * (shift ? 10.0 : 1.0));
    return After::update;
}

void start_drag(View& view, int x, int y) {
    view.viewport.dragging = true;
    view.viewport.drag_from = {x, y};
}

void end_drag(View& view) { view.viewport.dragging = false; }

HCURSOR area_cursor(int32_t cursor) {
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

}  // namespace bench
