/*
 * Shares out the client area and translates between its pixels and the gauges. share_client sets
 * the sizes, the fitted zoom and the pan in the Viewport; the hit tests read them, so it must run
 * again after a change of window size, pane or picture. A client point becomes a picture point by
 * adding the pan and dividing by the zoom, and client_box goes the other way for gauges placed in
 * window units. Points in the pane or the status bar hit no gauge.
 */
#include "bench/front/window/viewport.h"

#include <algorithm>
#include <cmath>

#include "bench/front/window/updates.h"

namespace bench {

namespace {

constexpr int empty_side = 200;      // the gauges' part when there is nothing to show
constexpr double smallest_zoom = 0.05;

int picture_width(const Loaded* loaded) { return loaded ? loaded->width() : empty_side; }
int picture_height(const Loaded* loaded) { return loaded ? loaded->height() : empty_side; }

// The text pane's lines: the heading, the variables, the dial readings, the
// key events and the status lines; or the gauges of a panel.cfg, their
// findings and the legend.
int text_lines(size_t variables, const Loaded* loaded) {
    // Both pages are counted and the longer one wins, so turning the page needs no new window
    // size. With 5 variables the simulation takes 6 + 5 + 3 + 10 + 8 = 32 lines; a panel.cfg with
    // 15 gauges takes 35, so 35 is returned.
    const int simulation = 6 + int(variables) + 3 + int(Events::shown) + 8;
    const int gauges = loaded && loaded->layout ? 20 + int(loaded->layout->gauges.size()) : 0;
    return std::max(simulation, gauges);
}

}  // namespace

int shown_width(const Viewport& viewport, const Loaded* loaded) {
    return int(std::lround(picture_width(loaded) * viewport.zoom));
}
int shown_height(const Viewport& viewport, const Loaded* loaded) {
    return int(std::lround(picture_height(loaded) * viewport.zoom));
}

void clamp_pan(Viewport& viewport, const Loaded* loaded) {
    // A picture 1600 wide in a viewport of 1000 can be panned from 0 to 600. One that fits has a
    // largest pan of 0, which puts it back at the left edge.
    viewport.pan_x = std::clamp(viewport.pan_x, 0, std::max(0, shown_width(viewport, loaded) - viewport.width));
    viewport.pan_y = std::clamp(viewport.pan_y, 0, std::max(0, shown_height(viewport, loaded) - viewport.height));
}

void share_client(Viewport& viewport, const Loaded* loaded, int client_width, int client_height) {
    viewport.client_width = client_width, viewport.client_height = client_height;
    // At least 1 pixel, even when the pane takes more than the client area has, so the sizes never
    // reach zero or below.
    viewport.width = std::max(1, client_width - (viewport.pane ? side_width : 0));
    viewport.height = std::max(1, client_height - status_height);
    // The tighter direction decides: 800 x 600 pixels for a picture of 400 x 200 allow 2 and 3, so
    // the zoom is 2. The lower limit keeps it above zero, as to_picture divides by it.
    if (viewport.fit)
        viewport.zoom = std::clamp(std::min(double(viewport.width) / picture_width(loaded),
                                            double(viewport.height) / picture_height(loaded)),
                                   smallest_zoom, largest_zoom);
    // Last, because the pan's range depends on the size and zoom just set.
    clamp_pan(viewport, loaded);
}

void share_client(HWND window, Viewport& viewport, const Loaded* loaded) {
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    share_client(viewport, loaded, client.right, client.bottom);
}

void size_window(HWND window, Viewport& viewport, const Loaded* loaded, size_t variables) {
    RECT screen{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    const DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
    // An empty client area grown by its frame gives the frame's own thickness.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, style, FALSE);
    const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
    const int screen_w = screen.right - screen.left, screen_h = screen.bottom - screen.top;
    // A fitted zoom follows from the window's size, so it cannot also decide that size; 1 stands
    // in for it.
    const double zoom = viewport.fit ? 1 : viewport.zoom;
    const int gauges_w = std::max(int(std::lround(picture_width(loaded) * zoom)), empty_side);
    const int gauges_h = std::max(int(std::lround(picture_height(loaded) * zoom)), empty_side);
    const int pane_w = viewport.pane ? side_width : 0;
    const int text_h = viewport.pane ? text_lines(variables, loaded) * line_height + 2 * text_margin : 0;
    const int client_w = std::min(gauges_w + pane_w, screen_w - frame_w);
    // The picture and the text lie side by side, so the taller one counts, with the status bar
    // below. A picture 600 high beside 32 lines (32 * 16 + 20 = 532) asks for 638, unless the work
    // area is smaller.
    const int client_h = std::min(std::max(gauges_h, text_h) + status_height, screen_h - frame_h);
    RECT now{0, 0, 0, 0};
    GetWindowRect(window, &now);
    const int w = client_w + frame_w, h = client_h + frame_h;
    // The whole frame within the work area.
    const int x = std::clamp(int(now.left), int(screen.left), std::max(int(screen.left), int(screen.right) - w));
    // A window 600 high with its top at 500, in a work area from 0 to 1000, moves up to 400.
    const int y = std::clamp(int(now.top), int(screen.top), std::max(int(screen.top), int(screen.bottom) - h));
    SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // Uses the client area the window really got, which may differ from the one asked for.
    share_client(window, viewport, loaded);
}

PicturePoint to_picture(const Viewport& viewport, int x, int y) {
    // With a pan of 100 and a zoom of 2, client x 50 is picture x 75.
    return {(x + viewport.pan_x) / viewport.zoom, (y + viewport.pan_y) / viewport.zoom};
}

bool on_picture(const Viewport& viewport, const Loaded* loaded, int x, int y) {
    // The right and bottom edges are excluded, so the first pixel of the pane or the status bar is
    // not on the picture.
    if (!loaded || x < 0 || y < 0 || x >= viewport.width || y >= viewport.height) return false;
    const PicturePoint at = to_picture(viewport, x, y);
    return at.x < loaded->width() && at.y < loaded->height();
}

bool on_gauge(const Viewport& viewport, const Loaded* loaded, int x, int y, int& index, Point& at) {
    if (!on_picture(viewport, loaded, x, y)) return false;
    const PicturePoint point = to_picture(viewport, x, y);
    // The whole pixel the point lies in: at zoom 2 without a pan, client x 50 and 51 are both
    // pixel 25.
    const int px = int(std::floor(point.x)), py = int(std::floor(point.y));
    if (loaded->layout) {
        // Through the scaling of the gauge under the point to its own pixels.
        const WindowLayout& layout = *loaded->layout;
        const auto hit = gauge_at(layout, px, py);
        if (!hit) return false;
        index = layout.gauges[hit->gauge].run;
        at = hit->point;
        return true;
    }
    const Panel& panel = loaded->panel;
    // Without a panel.cfg the gauges are not scaled, so taking off a gauge's place gives its own
    // pixel. index and at are left as they were when nothing is hit.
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

ClientBox client_box(const Viewport& viewport, const WindowLayout& layout, const PlacedGauge& placed) {
    // Window units to background pixels to screen pixels. With kx() 1.5, zoom 2 and pan 40, a
    // gauge at x 100 starts at 100 * 3 - 40 = 260. Fractions are kept.
    const double kx = layout.kx() * viewport.zoom, ky = layout.ky() * viewport.zoom;
    const double x0 = placed.x * kx - viewport.pan_x, y0 = placed.y * ky - viewport.pan_y;
    if (!placed.sized) return {.x0 = x0, .y0 = y0, .x1 = x0, .y1 = y0, .sized = false};
    return {.x0 = x0, .y0 = y0, .x1 = x0 + placed.width * kx, .y1 = y0 + placed.height * ky, .sized = true};
}

GaugeSpot placed_at(const Viewport& viewport, const WindowLayout& layout, int selected, int x, int y) {
    if (x < 0 || y < 0 || x >= viewport.width || y >= viewport.height) return {};
    // The reach extends both ways, so a corner can also be taken from just outside its box.
    auto at_corner = [&](double cx, double cy) { return std::fabs(x - cx) <= grip_reach && std::fabs(y - cy) <= grip_reach; };
    if (selected >= 0 && selected < int(layout.gauges.size())) {
        const ClientBox box = client_box(viewport, layout, layout.gauges[size_t(selected)]);
        // Corners come before bodies, so the selected gauge can be resized even where another
        // covers it. On a box 10 pixels wide and high its middle is within reach of all four, and
        // the top left one, tested first, wins.
        if (box.sized) {
            if (at_corner(box.x0, box.y0)) return {selected, Grip::top_left};
            if (at_corner(box.x1, box.y0)) return {selected, Grip::top_right};
            if (at_corner(box.x0, box.y1)) return {selected, Grip::bottom_left};
            if (at_corner(box.x1, box.y1)) return {selected, Grip::bottom_right};
        }
    }
    // Backwards, since later gauges lie on top; the test comes before the decrement so the
    // unsigned index stops at 0.
    for (size_t i = layout.gauges.size(); i-- > 0;) {
        const ClientBox box = client_box(viewport, layout, layout.gauges[i]);
        // A gauge without a size has no area to hit, so the reach around its point serves as its
        // body.
        const bool inside = box.sized ? x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1 : at_corner(box.x0, box.y0);
        if (inside) return {int(i), Grip::body};
    }
    return {};
}

int variable_row_at(const Viewport& viewport, size_t variables, int x, int y) {
    if (!viewport.pane || viewport.page != Page::simulation || x < viewport.width || y >= viewport.height) return -1;
    // Steps back over the margin and the lines above the list: y 75 is line (75 - 10) / 16 = 4, so
    // row 1. Points above the list give a negative row, and those past its end one too large; both
    // return -1.
    const int row = (y - text_margin) / line_height - list_top_lines;
    return row >= 0 && row < int(variables) ? row : -1;
}

}  // namespace bench
