#include "bench/front/window/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/front/window/view.h"

namespace bench {

namespace {

constexpr COLORREF colour_of(uint32_t rgb) { return RGB(red(rgb), green(rgb), blue(rgb)); }

constexpr COLORREF backdrop = colour_of(panel_colour);  // as behind the gauges of the panel picture
constexpr COLORREF pane_colour = RGB(0xf2, 0xf2, 0xee);
constexpr COLORREF selected_colour = RGB(0xc8, 0xd8, 0xf0);
constexpr COLORREF text_colour = RGB(0, 0, 0);
constexpr COLORREF note_colour = RGB(90, 90, 90);
constexpr uint32_t error_rgb = 0xb41010;  // error text, and the frame of a stopped gauge
constexpr COLORREF error_colour = colour_of(error_rgb);
constexpr uint32_t area_colour = 0xffd040;  // outlines and labels of the mouse areas (key A)

// ---- the gauges --------------------------------------------------------------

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
    const Pixel ink = opaque(rgb);
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < sheet.width && y < sheet.height) sheet.at(x, y) = ink;
    };
    for (int x = x0; x <= x1; ++x) dot(x, y0), dot(x, y1);
    for (int y = y0; y <= y1; ++y) dot(x0, y), dot(x1, y);
}

// Key A: each active mouse area's box outlined on the picture, its label inside.
void draw_outlines(const Loaded& loaded, Image& sheet) {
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
void draw_stopped(const Loaded& loaded, Image& sheet) {
    for (size_t g = 0; g < loaded.stopped.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        if (loaded.stopped[g].empty() || !spot) continue;
        const int x0 = int(std::lround(spot->x)), y0 = int(std::lround(spot->y));
        const int x1 = int(std::lround(spot->x + spot->width)) - 1, y1 = int(std::lround(spot->y + spot->height)) - 1;
        for (int i = 0; i < 2; ++i) outline(sheet, x0 + i, y0 + i, x1 - i, y1 - i, error_rgb);
        draw_text(sheet, x0 + 4, y0 + 4, "STOPPED", error_rgb);
    }
}

Image gauges_picture(const Loaded& loaded, bool outlines) {
    Image sheet = loaded.layout ? draw_window(*loaded.layout, *loaded.pictures) : draw_panel(loaded.panel, *loaded.pictures);
    if (outlines) draw_outlines(loaded, sheet);
    draw_stopped(loaded, sheet);
    return sheet;
}

// The picture, each pixel a zoom x zoom block as --scale makes it, panned.
void show_picture(HDC dc, const Image& sheet, const Viewport& viewport) {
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
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, -viewport.pan_x, -viewport.pan_y, sheet.width * viewport.zoom, sheet.height * viewport.zoom, 0, 0,
                  sheet.width, sheet.height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// ---- the text pane -------------------------------------------------------------

// Lines written down the pane, one under the other.
struct Pane {
    HDC dc = nullptr;
    RECT area{};  // the pane's part of the client area
    int x = 0;    // where the lines start
    int y = 0;    // where the next line goes
};

void fill(HDC dc, const RECT& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// Text at `dx` right of where the lines start, on the line being written.
void text_at(Pane& pane, int dx, const std::string& text, COLORREF colour = text_colour) {
    SetTextColor(pane.dc, colour);
    TextOutA(pane.dc, pane.x + dx, pane.y, text.c_str(), int(text.size()));
}

// Text from `dx`, ending the line.
void line(Pane& pane, const std::string& text, COLORREF colour = text_colour, int dx = 0) {
    text_at(pane, dx, text, colour);
    pane.y += line_height;
}

void skip_line(Pane& pane) { pane.y += line_height; }

// The list of variables, the one picked highlighted, with what is typed for it.
void draw_variables(Pane& pane, const Variables& variables) {
    line(pane, "Variables the module reads: token, value (simulator's unit), name");
    line(pane, "Up/Down pick; Left/Right 1 (Shift 10, Ctrl 100); wheel on the list 1", note_colour);
    line(pane, "(Shift 10); or type a value, in either unit (75 C, 150 mph), Enter.", note_colour);
    for (const Listed& variable : variables.list) {
        const bool picked = variable.token == variables.selected;
        if (picked) fill(pane.dc, {pane.area.left + 4, pane.y - 1, pane.area.right - 4, pane.y + line_height - 1}, selected_colour);
        const std::string value = picked && !variables.typing.empty() ? variables.typing + "_" : format_value(value_of(variable.token));
        // Columns: token, value, its name and unit, the gauges that read it.
        const Variable* named = find_variable(variable.token);
        text_at(pane, 0, std::to_string(variable.token));
        text_at(pane, 40, value);
        line(pane,
             (named ? std::string(named->name) + ", " + std::string(named->unit) : std::string("not in the catalogue")) +
                 " - " + variable.readers,
             text_colour, 110);
    }
    if (variables.list.empty()) line(pane, "(none: these gauges read no variables)", note_colour);
    skip_line(pane);
}

// Each needle's reading in its dial's unit.
void draw_dials(Pane& pane, const Loaded* loaded) {
    line(pane, "Dial readings, as the value functions return them:");
    if (loaded)
        for (const GaugeRun& run : loaded->runs())
            for (const ElementState& state : run.elements) {
                if (state.element->kind != element_needle) continue;
                const auto found = loaded->dial_tokens.find(state.element);
                const uint32_t token = found == loaded->dial_tokens.end() ? 0 : found->second;
                text_at(pane, 8, run.gauge->name);
                text_at(pane, 110, format_dial(token, state.value));
                line(pane, token ? variable_name(token) : std::string(), note_colour, 190);
            }
    skip_line(pane);
}

void draw_events(Pane& pane, const Events& events) {
    line(pane, "Key events sent, newest first:");
    for (const std::string& event : events.lines) line(pane, "  " + event);
    if (events.lines.empty()) line(pane, "  none yet", note_colour);
    skip_line(pane);
}

void draw_replay(Pane& pane, const Timeline& flight, long long updates) {
    const bool playing = updates < update_count(flight);
    char text[256];
    std::snprintf(text, sizeof text,
                  playing ? "Replaying %s: t = %.1f s of %.1f s" : "Replayed %s (%.1f s of %.1f s); its last values hold",
                  flight.source.c_str(), playing ? update_time(flight, int(updates)) - flight.start : flight.end - flight.start,
                  flight.end - flight.start);
    line(pane, text);
}

// The mouse area under the pointer: its gauge, label or row, box and cursor.
void draw_hover(Pane& pane, const Loaded& loaded, const Hover& hover) {
    const MouseBox& box = hover.area->box;
    std::string label = "row " + std::to_string(hover.row);
    for (const AreaLabel& area : loaded.areas[size_t(hover.gauge)])
        if (area.area == hover.area && !area.label.empty()) label = area.label;
    char text[256];
    std::snprintf(text, sizeof text, "Over %s %s: area (%d, %d) %dx%d, cursor %d", loaded.runs()[size_t(hover.gauge)].gauge->name,
                  label.c_str(), int(box.x), int(box.y), int(box.width), int(box.height), int(hover.area->cursor));
    line(pane, text);
}

void draw_stopped_list(Pane& pane, const Loaded& loaded) {
    std::string stopped;
    for (size_t g = 0; g < loaded.stopped.size(); ++g)
        if (!loaded.stopped[g].empty())
            stopped += (stopped.empty() ? "Stopped until the module is reloaded: " : ", ") +
                       std::string(loaded.runs()[g].gauge->name);
    if (!stopped.empty()) line(pane, stopped + ".", error_colour);
}

// The zoom, the outlines, the loads, the last save, the replay, the hover and
// the gauges stopped.
void draw_status(Pane& pane, const View& view) {
    char text[256];
    std::snprintf(text, sizeof text, "Zoom %dx (Z, Ctrl+wheel). A outlines the mouse areas (%s).", view.viewport.zoom,
                  view.viewport.outlines ? "on" : "off");
    line(pane, text);
    std::snprintf(text, sizeof text, "S saves the values. Loaded %d time%s; Escape closes.", view.build.loads,
                  view.build.loads == 1 ? "" : "s");
    line(pane, text);
    if (!view.saving.said.empty()) line(pane, view.saving.said);
    if (view.clock.replay) draw_replay(pane, *view.clock.replay, view.clock.replay_updates);
    if (view.hover.area) draw_hover(pane, *view.build.loaded, view.hover);
    if (view.build.loaded) draw_stopped_list(pane, *view.build.loaded);
}

// The error, in red, wrapped to the pane.
void draw_error(Pane& pane, const std::string& error) {
    if (error.empty()) return;
    pane.y += line_height / 2;
    RECT box{pane.x, pane.y, pane.area.right - text_margin, pane.area.bottom - text_margin};
    SetTextColor(pane.dc, error_colour);
    DrawTextA(pane.dc, error.c_str(), int(error.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
}

void draw_pane(HDC dc, const RECT& area, const View& view) {
    fill(dc, area, pane_colour);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    Pane pane{.dc = dc, .area = area, .x = area.left + text_margin, .y = text_margin};
    draw_variables(pane, view.variables);
    draw_dials(pane, view.build.loaded.get());
    draw_events(pane, view.events);
    draw_status(pane, view);
    draw_error(pane, view.error);
    SelectObject(dc, old_font);
}

}  // namespace

void paint(const View& view, HDC target, const RECT& client) {
    const int width = client.right, height = client.bottom;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP buffer = CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1));
    HGDIOBJ old_bitmap = SelectObject(dc, buffer);
    fill(dc, {0, 0, width, height}, backdrop);
    if (view.build.loaded) show_picture(dc, gauges_picture(*view.build.loaded, view.viewport.outlines), view.viewport);
    draw_pane(dc, {view.viewport.width, 0, width, height}, view);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_bitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
}

}  // namespace bench
