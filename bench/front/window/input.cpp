/*
 * Turns keys, typed characters and mouse events into changes of the View: the replay clock, the
 * variables' values, the zoom and pan, and the placing of gauges. Each event handler that can call
 * for a follow-up returns an After, which tells the caller what to do next. Two pieces of shared
 * state decide what an input means: while variables.typing holds text, letters belong to the value
 * instead of being commands, and while placing.selected names a gauge, the arrows move it instead
 * of working the variables list.
 */
#include "bench/front/window/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/core/values.h"
#include "bench/front/window/view.h"
#include "bench/sim/variables.h"

namespace bench {

namespace {

constexpr size_t longest_typed = 32;
constexpr double seek_seconds = 5;  // PageUp, PageDown

// ---- the replay ------------------------------------------------------------

// The replay's keys: Space pauses and plays, R and Home start it again
// (paused, it waits there), [ and ] step one update (pausing it), PageUp and
// PageDown seek 5 s. Nothing without a flight.
After replay_key(View& view, int key) {
    Clock& clock = view.clock;
    if (!clock.replay) return After::nothing;
    // The seek is counted in updates: at 18 updates per second, 5 s would be 90.
    const long long seek = std::lround(seek_seconds * updates_per_second);
    // Virtual keys and characters share this switch although their codes overlap: '[' has the same
    // code as the left Windows key. It works because key_down passes on only Home, PageUp and
    // PageDown, and character only Space, the brackets and VK_HOME for R.
    switch (key) {
        case ' ': clock.paused = !clock.paused; break;
        case VK_HOME: seek_replay(clock, 0); break;
        // The target is not clamped here: at update 0 this asks for -1, and the bounds are left to
        // seek_replay.
        case '[': clock.paused = true, seek_replay(clock, clock.replay_updates - 1); break;
        case ']': clock.paused = true, seek_replay(clock, clock.replay_updates + 1); break;
        case VK_PRIOR: seek_replay(clock, clock.replay_updates - seek); break;
        case VK_NEXT: seek_replay(clock, clock.replay_updates + seek); break;
        default: return After::nothing;
    }
    return After::update;
}

// ---- the variables ---------------------------------------------------------

const Listed* selected_variable(const Variables& variables) { return find_listed(variables, variables.selected); }

void change_selected(Variables& variables, double by) {
    const Listed* variable = selected_variable(variables);
    if (!variable) return;
    const double now = value_of(variable->token);
    // Adding to nan or an infinity would never lead back to a number, so such a value restarts
    // from the step itself: nan raised by 10 becomes 10.
    set_var(variable->token, std::isfinite(now) ? now + by : by);
}

// Left and Right change by 1, 10 with Shift, 100 times that with Ctrl.
double step_for_keys() {
    // GetKeyState returns a negative number while the key is down. Shift and Ctrl together give 10
    // times 100, a step of 1000.
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    return (shift ? 10.0 : 1.0) * (control ? 100.0 : 1.0);
}

void pick(Variables& variables, int by) {
    if (variables.list.empty()) return;
    // A selection that is no longer in the list counts as row 0, so a step of 1 then lands on row
    // 1.
    int at = 0;
    for (size_t i = 0; i < variables.list.size(); ++i)
        if (variables.list[i].token == variables.selected) at = int(i);
    // Stops at both ends without wrapping: in a list of five, one step down from row 4 stays on
    // row 4.
    at = std::clamp(at + by, 0, int(variables.list.size()) - 1);
    variables.selected = variables.list[size_t(at)].token;
    // The text typed was meant for the variable just left, so it must not be committed to the new
    // one.
    variables.typing.clear();
}

// A value converted from the unit typed, to the shortest decimal of 15
// digits: 75 C is kept (and saved) as 662.67 R, not 662.6700000000001.
double as_typed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

// Enter: the value typed, in the variable's unit or another of its units. A
// value that cannot be read is shown as the error; the command line's errors
// stay.
void commit_typing(Variables& variables, std::string& error) {
    const Listed* variable = selected_variable(variables);
    if (!variable || variables.typing.empty()) return;
    try {
        set_var(variable->token, as_typed(parse_value(variable->token, variables.typing)));
        // Lines made by view_error begin with "gaugebench" and stay. A message from the catch
        // below begins with the variable's name, and the next value that reads well clears it.
        if (error.rfind("gaugebench", 0) != 0) error.clear();
    } catch (const std::exception& failure) {
        error = std::string(variable_name(variable->token)) + ": " + failure.what();
    }
    // Cleared after a failure too, so typing starts afresh and the letter keys are commands again.
    variables.typing.clear();
}

// Key S: every variable listed, at its value now, as --values reads them.
void save(View& view) {
    ValueSet set;
    for (const Listed& variable : view.variables.list) set.set(variable.token, value_of(variable.token));
    try {
        save_values(view.saving.path, set, "saved by gaugebench view from " + view.build.source.path);
        view.saving.said = "Saved " + std::to_string(set.values.size()) + " values to " + shown_path(view.saving.path) + " (S).";
    } catch (const std::exception& error) {
        // An earlier "Saved" line would otherwise stand beside the new error.
        view.saving.said.clear();
        view.error = view_error(error.what());
    }
}

// Z, Ctrl+wheel: a zoom of its own, no longer fitted; the gauges in view
// pan from the same top-left.
After set_zoom(View& view, int zoom) {
    // The zoom set here is a whole number from 1 to largest_zoom, whereas a fitted one may be a
    // fraction.
    Viewport& viewport = view.viewport;
    const double wanted = std::clamp(zoom, 1, int(largest_zoom));
    // A fitted view goes on even when the number is the same, since it must still leave fit.
    if (wanted == viewport.zoom && !viewport.fit) return After::nothing;
    // The pan is scaled by new over old zoom, so this has to come before viewport.zoom is
    // overwritten. A pan of 30 at zoom 2 becomes 45 at zoom 3.
    viewport.pan_x = int(std::lround(viewport.pan_x * wanted / viewport.zoom));
    viewport.pan_y = int(std::lround(viewport.pan_y * wanted / viewport.zoom));
    viewport.zoom = wanted;
    viewport.fit = false;
    share_client(view.window, viewport, view.build.loaded.get());
    return After::show;
}

// F: 1:1, and back to the whole picture fitted.
After toggle_fit(View& view) {
    Viewport& viewport = view.viewport;
    // set_zoom clears fit, which is what makes the next F take the other way.
    if (viewport.fit) return set_zoom(view, 1);
    viewport.fit = true;
    share_client(view.window, viewport, view.build.loaded.get());
    return After::show;
}

// ---- the gauges ------------------------------------------------------------

// A click on gauge `index` at `at`, in its own pixels: the key events its
// handler sent are listed; one whose routines are stopped gets no more calls.
After click_gauge(View& view, int index, Point at) {
    // Needs a loaded build and an index that on_gauge has filled in.
    Loaded& loaded = *view.build.loaded;
    GaugeHeader* gauge = loaded.runs()[size_t(index)].gauge;
    if (!loaded.stopped[size_t(index)].empty()) {
        list_event(view.events, std::string(gauge->name) + ": stopped, the click not passed on");
        return After::update;
    }
    // If the call throws, this stays empty: no area and no events. The error line alone then
    // carries the function past the early return, so the failure is shown.
    ClickResult result;
    try {
        result = click(gauge, at);
    } catch (const std::exception& error) {
        view.error = stop_run(loaded, size_t(index), error);
    }
    // Emptied after a failed click as well, so nothing this click logged is left for a later
    // reader.
    service_log().clear();
    if (!result.area && view.error.empty()) return After::nothing;  // outside every active area: nothing happened
    // The row number names the area only when none of its events is known; otherwise the label of
    // the last known event takes its place.
    std::string where = std::string(gauge->name) + " row " + std::to_string(result.row) + ": ";
    for (const EventCall& event : result.events)
        if (const KeyEvent* known = find_event(event.event_id))
            where = std::string(gauge->name) + " " + std::string(known->label) + ": ";
    if (result.area && result.events.empty()) view.events.lines.push_front(where + "no key event sent");
    for (const EventCall& event : result.events) list_event(view.events, event_line(where, event));
    return After::update;
}

}  // namespace

// These texts describe the branches of left_button and must change together with them.
std::string left_button_rule(const View& view) {
    if (!can_place(view)) return "Left button: the module's mouse areas. F1: the keys.";
    if (view.placing.on)
        return "Placing mode (P): the left button drags gauges, a corner resizes (Shift: shape kept); no click "
               "reaches the module. F1: the keys.";
    return "Left button: mouse areas click the module; elsewhere it drags a gauge, a corner resizes it; P: placing "
           "mode. F1: the keys.";
}

After key_down(View& view, WPARAM key) {
    Variables& variables = view.variables;
    Placing& placing = view.placing;
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    // Any other key withdraws a pending close, as a press of the left button does; Escape leaves
    // the flag as it stands.
    if (key != VK_ESCAPE) placing.closing = false;
    // With a gauge selected and no drag under way, the arrows nudge it; otherwise Up and Down pick
    // a variable and Left and Right change it.
    const bool moving = placing.selected >= 0 && !placing.drag;
    const double step = shift ? 10 : 1;
    // Taken before the switch. Windows sends Ctrl+S on as the control character 0x13, not as 's',
    // so it does not also set off the plain S command in character.
    if (control && (key == 'S' || key == 'Z' || key == 'Y')) {
        if (!can_place(view)) return After::nothing;
        if (key == 'S') save_placing(view);
        if (key == 'Z') undo(view);
        if (key == 'Y') redo(view);
        return After::show;
    }
    switch (key) {
        case VK_F1: view.help = !view.help; return After::show;
        case VK_TAB:
            if (!can_place(view)) return After::nothing;
            view.viewport.page = view.viewport.page == Page::gauges ? Page::simulation : Page::gauges;
            // Opens the pane too, so the page just chosen can be seen when the pane was hidden.
            view.viewport.pane = true;
            share_client(view.window, view.viewport, view.build.loaded.get());
            return After::show;
        case VK_ESCAPE:
            // Each press undoes one thing, the topmost first: the help, a drag, typed text, the
            // selection. Only when none of these is left does Escape ask to close.
            if (view.help) {
                view.help = false;
            } else if (placing.drag) {
                cancel_drag(view);
                ReleaseCapture();
            } else if (!variables.typing.empty()) {
                variables.typing.clear();
            } else if (placing.selected >= 0) {
                placing.selected = -1;
            } else {
                return may_close(view) ? After::close : After::show;
            }
            return After::show;
        case VK_UP:
            if (moving) return nudge(view, 0, -step), After::show;
            pick(variables, -1);
            return After::show;
        case VK_DOWN:
            if (moving) return nudge(view, 0, step), After::show;
            pick(variables, 1);
            return After::show;
        case VK_LEFT:
            if (moving) return nudge(view, -step, 0), After::show;
            // Changing a value asks for an update, where picking a variable only asks for a
            // redraw.
            change_selected(variables, -step_for_keys());
            return After::update;
        case VK_RIGHT:
            if (moving) return nudge(view, step, 0), After::show;
            change_selected(variables, step_for_keys());
            return After::update;
        case VK_RETURN: commit_typing(variables, view.error); return After::update;
        case VK_HOME:
        case VK_PRIOR:
        case VK_NEXT: return replay_key(view, int(key));
        case VK_BACK:
            if (!variables.typing.empty()) variables.typing.pop_back();
            return After::show;
        // Letters and digits end up here as unhandled; character deals with them.
        default: return After::pass;
    }
}

After character(View& view, char c) {
    Variables& variables = view.variables;
    const bool typing = !variables.typing.empty();
    // Commands work only while nothing is typed, so the F in "75 F" is a unit and the space before
    // it does not pause the replay. A new command must not use n or i, which begin nan and inf.
    if (!typing) {
        switch (c) {
            case 'z':
            // Steps through the whole zooms and back to 1: if the largest were 4, then 1, 2, 3, 4,
            // 1. A fitted 1.4 counts as 1 and goes to 2.
            case 'Z': return set_zoom(view, int(std::lround(view.viewport.zoom)) % int(largest_zoom) + 1);
            case 'f':
            case 'F': return toggle_fit(view);
            case 'a':
            case 'A': view.viewport.outlines = !view.viewport.outlines; return After::show;
            case 's':
            case 'S': save(view); return After::show;
            case 'h':
            case 'H':
                view.viewport.pane = !view.viewport.pane;
                share_client(view.window, view.viewport, view.build.loaded.get());
                return After::show;
            case 'p':
            case 'P':
                if (!can_place(view)) return After::nothing;
                view.placing.on = !view.placing.on;
                return After::show;
            case '?': view.help = !view.help; return After::show;
            case 'r':
            case 'R': return replay_key(view, VK_HOME);
            case ' ':
            case '[':
            case ']': return replay_key(view, c);
            default: break;
        }
    }
    // A value, then maybe a unit: 75 C, 150 mph, 0x10, nan, -inf.
    if ((!typing && ((c >= '0' && c <= '9') || std::strchr(".-+nNiI", c))) ||
        (typing && (unsigned char)c >= 0x20 && c != 0x7f)) {
        // Text is taken only with a variable selected and up to longest_typed characters; anything
        // beyond is dropped.
        if (selected_variable(variables) && variables.typing.size() < longest_typed) variables.typing += c;
        return After::show;
    }
    return After::nothing;
}

After mouse_move(View& view, int x, int y, bool shift) {
    Viewport& viewport = view.viewport;
    view.pointer = {x, y};
    if (viewport.dragging) {
        // The picture follows the pointer: moving from x 100 to 90 adds 10 to the pan. drag_from
        // then moves along, so each event adds only its own distance.
        viewport.pan_x += viewport.drag_from.x - x;
        viewport.pan_y += viewport.drag_from.y - y;
        viewport.drag_from = {x, y};
        clamp_pan(viewport, view.build.loaded.get());
        return After::point;
    }
    if (view.placing.drag) {
        drag_to(view, x, y, shift);
        return After::point;
    }
    int index = -1;
    Point at{};
    const MouseRect* area = nullptr;
    int row = 0;
    if (on_gauge(viewport, view.build.loaded.get(), x, y, index, at))
        area = area_at(view.build.loaded->runs()[size_t(index)].gauge, at, &row);
    // can_place is asked first because the layout is dereferenced here, and only a panel.cfg build
    // has one.
    const GaugeSpot spot =
        can_place(view) ? placed_at(viewport, *view.build.loaded->layout, view.placing.selected, x, y) : GaugeSpot{};
    // A gauge counts as hovered only where an active area lies under the pointer; placed and grip
    // are kept separately for dragging.
    view.hover = {.gauge = area ? index : -1, .area = area, .row = row, .placed = spot.gauge, .grip = spot.grip};
    return After::point;  // the pointer's place is shown
}

void mouse_left(View& view) {
    view.pointer = {-1, -1};
    view.hover = {};
}

After left_button(View& view, int x, int y) {
    Viewport& viewport = view.viewport;
    view.placing.closing = false;
    if (can_place(view) && x < viewport.width && y < viewport.height) {
        const GaugeSpot spot = placed_at(viewport, *view.build.loaded->layout, view.placing.selected, x, y);
        // Corners go before mouse areas, so a gauge whose areas reach its edges can still be
        // resized.
        const bool corner = spot.grip != Grip::none && spot.grip != Grip::body;
        int index = -1;
        Point at{};
        if (!corner && !view.placing.on && on_gauge(viewport, view.build.loaded.get(), x, y, index, at) &&
            area_at(view.build.loaded->runs()[size_t(index)].gauge, at))
            return click_gauge(view, index, at);
        // Reached for a corner, for anything in placing mode, and for a spot without an active
        // area.
        press(view, spot, x, y);
        return After::show;
    }
    // Here either gauges cannot be placed or the click fell outside the gauges' part of the
    // window, so a gauge is tried first and then the variables' rows.
    int index = -1;
    Point at{};
    if (on_gauge(viewport, view.build.loaded.get(), x, y, index, at)) return click_gauge(view, index, at);
    const int row = variable_row_at(viewport, view.variables.list.size(), x, y);
    if (row < 0) return After::nothing;
    view.variables.selected = view.variables.list[size_t(row)].token;
    view.variables.typing.clear();
    view.placing.selected = -1;  // the arrows are the variables' again
    return After::show;
}

After left_button_up(View& view) {
    if (!view.placing.drag) return After::nothing;
    release(view);
    return After::show;
}

After wheel(View& view, int notches, bool control, bool shift, int x, int y) {
    // Starts from the nearest whole zoom: one notch up from a fitted 1.6 gives 3.
    if (control) return set_zoom(view, int(std::lround(view.viewport.zoom)) + notches);
    const int row = variable_row_at(view.viewport, view.variables.list.size(), x, y);
    // Over a row of the list the wheel selects that variable before changing it; elsewhere it
    // changes the one already selected. Two notches down with Shift take off 20.
    if (row >= 0) view.variables.selected = view.variables.list[size_t(row)].token;
    change_selected(view.variables, notches * (shift ? 10.0 : 1.0));
    return After::update;
}

// Starts panning the view, which is separate from placing.drag; mouse_move looks at this one
// first.
void start_drag(View& view, int x, int y) {
    view.viewport.dragging = true;
    view.viewport.drag_from = {x, y};
}

void end_drag(View& view) { view.viewport.dragging = false; }

HCURSOR pointer_cursor(const View& view) {
    // During a drag the grip it began with decides, even if the pointer has run ahead of the
    // corner.
    const Grip grip = view.placing.drag ? view.placing.drag->grip : view.hover.grip;
    if (grip == Grip::top_left || grip == Grip::bottom_right) return LoadCursor(nullptr, IDC_SIZENWSE);
    if (grip == Grip::top_right || grip == Grip::bottom_left) return LoadCursor(nullptr, IDC_SIZENESW);
    // Stands between the corners and the body in the same order as left_button, so the cursor
    // shows what a press would do. In placing mode the areas take no clicks and give no cursor.
    if (view.hover.area && !view.placing.on) return area_cursor(view.hover.area->cursor);
    if (grip == Grip::body) return LoadCursor(nullptr, IDC_SIZEALL);
    return nullptr;
}

// System cursors loaded without an instance are shared, so the caller must not destroy them.
// Numbers not listed, 0 included, show the arrow.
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
