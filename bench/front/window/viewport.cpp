#include "bench/front/window/viewport.h"

#include <algorithm>

#include "bench/front/window/updates.h"

namespace bench {

namespace {

int gauges_width(const Viewport& viewport, const Loaded* loaded) { return loaded ? loaded->width() * viewport.zoom : 200; }
int gauges_height(const Viewport& viewport, const Loaded* loaded) {
    return loaded ? loaded->height() * viewport.zoom : 200;
}

// The text pane's lines: the heading, the variables, the dial readings, the
// key events and the status lines.
int text_lines(size_t variables) { return 6 + int(variables) + 3 + int(Events::shown) + 8; }

}  // namespace

void clamp_pan(Viewport& viewport, const Loaded* loaded) {
    viewport.pan_x = std::clamp(viewport.pan_x, 0, std::max(0, gauges_width(viewport, loaded) - viewport.width));
    viewport.pan_y = std::clamp(viewport.pan_y, 0, std::max(0, gauges_height(viewport, loaded) - viewport.height));
}

void fit_window(HWND window, Viewport& viewport, const Loaded* loaded, size_t variables) {
    RECT screen{0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    const DWORD style = DWORD(GetWindowLongA(window, GWL_STYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, style, FALSE);
    const int room_w = (screen.right - screen.left) - (frame.right - frame.left) - side_width;
    const int room_h = (screen.bottom - screen.top) - (frame.bottom - frame.top);
    viewport.width = std::clamp(gauges_width(viewport, loaded), 1, std::max(room_w, 200));
    viewport.height = std::clamp(gauges_height(viewport, loaded), 1, std::max(room_h, 200));
    clamp_pan(viewport, loaded);
    RECT wanted{0, 0, viewport.width + side_width,
                std::max(viewport.height, text_lines(variables) * line_height + 2 * text_margin)};
    AdjustWindowRect(&wanted, style, FALSE);
    SetWindowPos(window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool on_gauge(const Viewport& viewport, const Loaded* loaded, int x, int y, int& index, Point& at) {
    if (!loaded || x < 0 || y < 0 || x >= viewport.width || y >= viewport.height) return false;
    const int px = (x + viewport.pan_x) / viewport.zoom, py = (y + viewport.pan_y) / viewport.zoom;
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

int variable_row_at(const Viewport& viewport, size_t variables, int x, int y) {
    if (x < viewport.width) return -1;
    const int row = (y - text_margin) / line_height - list_top_lines;
    return row >= 0 && row < int(variables) ? row : -1;
}

}  // namespace bench
