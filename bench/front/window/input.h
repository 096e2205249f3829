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
    repaint,  // only the gauges moved in view (a pan)
    show,     // repaint and write the state
    update,   // first the updates made per input, then show
    close,    // close the window
    pass,     // not the window's: the system's default handling
};

// Key S: where the values go, and what it did last ("" before the first save).
struct Saving {
    std::string path;
    std::string said;
};

After key_down(View& view, WPARAM key);
After character(View& view, char c);
After mouse_move(View& view, int x, int y);
After left_button(View& view, int x, int y);
// The wheel at client point (x, y): with Ctrl it zooms, else it changes the
// variable under the point (or the one picked) by 1 a notch, 10 with Shift.
After wheel(View& view, int notches, bool control, bool shift, int x, int y);
// The right button drags the gauges in view.
void start_drag(View& view, int x, int y);
void end_drag(View& view);

// The stock cursor nearest a mouse area's cursor number.
HCURSOR area_cursor(int32_t cursor);

}  // namespace bench
