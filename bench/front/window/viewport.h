// Where things lie in the live window's client area: the zoomed gauges on the
// left, seen through a viewport that the right button pans when they are
// larger than the screen allows, and the mouse area the pointer is over; the
// text pane on the right.
#pragma once

#include <windows.h>

#include <cstddef>

#include "bench/front/window/build.h"

namespace bench {

constexpr int side_width = 440;  // the text pane right of the gauges
constexpr int line_height = 16;
constexpr int text_margin = 10;
constexpr int list_top_lines = 3;  // the text pane's lines above the variables

// How the gauges are shown: the zoom, the mouse areas outlined or not, and the
// part of them in view: its size and where it starts.
struct Viewport {
    int zoom = 1;
    bool outlines = false;  // key A: the mouse areas outlined with their labels
    int width = 0;
    int height = 0;
    int pan_x = 0;
    int pan_y = 0;
    bool dragging = false;  // the right button is down
    POINT drag_from{};
};

// The mouse area under the pointer, if any.
struct Hover {
    int gauge = -1;
    const MouseRect* area = nullptr;
    int row = 0;  // its 1-based row in the mouse list
};

// Keeps the viewport within the gauges.
void clamp_pan(Viewport& viewport, const Loaded* loaded);

// Sizes the window as large as the gauges and the text want, within the
// screen's work area; the text wants `variables` lines of the list.
void fit_window(HWND window, Viewport& viewport, const Loaded* loaded, size_t variables);

// Where a client point falls on the gauges: the gauge's index and the point
// in its own pixels; false outside every gauge.
bool on_gauge(const Viewport& viewport, const Loaded* loaded, int x, int y, int& index, Point& at);

// The row of the variable list under a client point, or -1.
int variable_row_at(const Viewport& viewport, size_t variables, int x, int y);

}  // namespace bench
