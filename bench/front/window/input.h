// The live window's input: keys, typing, the mouse on the gauges and on the
// variable list, and key S saving the values. Each handler changes the view
// and says what is left to do; the window's message loop does it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace bench {

struct View;

// What an input leaves to do.
enum class After {
    nothing,  // it changed nothing
    show,     // repaint and write the state
    update,   // first the updates made per input, then show
    point,    // the pointer moved: a repaint when the window has time, and the state
    close,    // close the window
    pass,     // not the window's: the system's default handling
};

// Key S: where the values go, and what it did last ("" before the first save).
struct Saving {
    std::string path;
    std::string said;
};

// The rule of the left button, as the status bar says it.
std::string left_button_rule(const View& view);

After key_down(View& view, WPARAM key);
After character(View& view, char c);
// The pointer moved to client point (x, y): it drags a gauge, pans, or
// points at what lies there.
After mouse_move(View& view, int x, int y, bool shift);
void mouse_left(View& view);  // the pointer left the client area
// The left button down: on a corner of the gauge selected it resizes it; on a
// mouse area of a gauge the module gets the click unless placing mode (P) is
// on; anywhere else on a gauge of a panel.cfg it selects it and moves it.
After left_button(View& view, int x, int y);
After left_button_up(View& view);
// The wheel at client point (x, y): with Ctrl it zooms, else it changes the
// variable under the point (or the one picked) by 1 a notch, 10 with Shift.
After wheel(View& view, int notches, bool control, bool shift, int x, int y);
// The right button drags the gauges in view.
void start_drag(View& view, int x, int y);
void end_drag(View& view);

// The stock cursor nearest a mouse area's cursor number.
HCURSOR area_cursor(int32_t cursor);
// The cursor for what lies under the pointer: a corner to resize, a gauge to
// move, a mouse area; nullptr: the window's own.
HCURSOR pointer_cursor(const View& view);

}  // namespace bench
