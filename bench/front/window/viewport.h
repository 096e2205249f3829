// Where things lie in the live window's client area: the gauges on the left,
// zoomed to fit the space (or at a zoom chosen) and seen through a viewport
// that the right button pans when they are larger; the text pane on the
// right, which key H hides; the status bar along the bottom; and what lies
// under a point: a gauge, a mouse area, a gauge of the panel.cfg and its grips.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>

#include "bench/front/window/build.h"

namespace bench {

constexpr int side_width = 440;  // the text pane right of the gauges
constexpr int line_height = 16;
constexpr int text_margin = 10;
constexpr int list_top_lines = 3;  // the variables page's lines above the variables
constexpr int status_lines = 2;    // the status bar's
constexpr int status_height = status_lines * line_height + 6;
constexpr double largest_zoom = 4;

// The text pane's pages: with a panel.cfg the gauges and their findings
// first, then the simulation (variables, dials, key events); key Tab turns.
enum class Page { gauges, simulation };

// How the gauges are shown: the zoom, whether it follows the space, the mouse
// areas outlined or not, the pane shown or not, and the part of the gauges in
// view: its size and where it starts.
struct Viewport {
    double zoom = 1;
    bool fit = true;        // the zoom that shows the whole picture in the space (key F)
    bool outlines = false;  // key A: the mouse areas outlined with their labels
    bool pane = true;       // key H: the text pane shown
    Page page = Page::simulation;
    int client_width = 0, client_height = 0;
    int width = 0;  // the gauges' part of the client area
    int height = 0;
    int pan_x = 0;
    int pan_y = 0;
    bool dragging = false;  // the right button is down
    POINT drag_from{};
};

// What of a gauge a client point is on: a corner (to resize it) or its body.
enum class Grip { none, body, top_left, top_right, bottom_left, bottom_right };

// The mouse area under the pointer, if any, and the panel.cfg's gauge.
struct Hover {
    int gauge = -1;
    const MouseRect* area = nullptr;
    int row = 0;      // its 1-based row in the mouse list
    int placed = -1;  // the gauge of the panel.cfg under it, in the layout's gauges
    Grip grip = Grip::none;
};

// The picture's size in screen pixels at the zoom.
int shown_width(const Viewport& viewport, const Loaded* loaded);
int shown_height(const Viewport& viewport, const Loaded* loaded);

// Keeps the viewport within the gauges.
void clamp_pan(Viewport& viewport, const Loaded* loaded);

// The client area shared out: the gauges' part, the pane and the status bar;
// with `fit` the zoom that shows the whole picture there.
void share_client(Viewport& viewport, const Loaded* loaded, int client_width, int client_height);
// Again, for the client area as it is.
void share_client(HWND window, Viewport& viewport, const Loaded* loaded);

// Sizes and places the window as the gauges at the zoom (with `fit`: at 1x)
// and the text want, within the screen's work area; the text wants
// `variables` lines of the list.
void size_window(HWND window, Viewport& viewport, const Loaded* loaded, size_t variables);

// A client point on the picture, in its pixels (fractions kept).
struct PicturePoint {
    double x = 0, y = 0;
};
PicturePoint to_picture(const Viewport& viewport, int x, int y);
// Whether a client point lies on the shown picture.
bool on_picture(const Viewport& viewport, const Loaded* loaded, int x, int y);

// Where a client point falls on the gauges: the gauge's index and the point
// in its own pixels; false outside every gauge.
bool on_gauge(const Viewport& viewport, const Loaded* loaded, int x, int y, int& index, Point& at);

// A gauge of the panel.cfg window in client pixels: its rectangle (a marker's
// point, for a gauge drawn without a size).
struct ClientBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool sized = true;
};
ClientBox client_box(const Viewport& viewport, const WindowLayout& layout, const PlacedGauge& placed);

constexpr int grip_reach = 6;  // client pixels around a corner that take it

// The topmost gauge of the layout under a client point (its index in
// layout.gauges), a corner of `selected` first.
struct GaugeSpot {
    int gauge = -1;
    Grip grip = Grip::none;
};
GaugeSpot placed_at(const Viewport& viewport, const WindowLayout& layout, int selected, int x, int y);

// The row of the variable list under a client point, or -1.
int variable_row_at(const Viewport& viewport, size_t variables, int x, int y);

}  // namespace bench
