/*
 * Paints the client area back to front into an off-screen bitmap and copies it to the window in
 * one blit, so no half-drawn state shows. The gauges are first composed as an Image in picture
 * pixels, with area outlines and stopped frames drawn into it, and are then zoomed and panned onto
 * the device context. Labels, finding frames, pan bars and the tip follow in client pixels,
 * clipped to the gauges' part; the pane, the status bar and the help come last. The drawing takes
 * the View as const and reads its state afresh at each paint.
 */
#include "bench/front/window/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/front/window/view.h"
#include "bench/front/window_keys.h"

namespace bench {

namespace {

// Colours come in two byte orders here. The Image functions take 0xRRGGBB, while a COLORREF keeps
// red in its low byte: 0xffd040 becomes 0x0040d0ff. A picture colour handed to GDI without this
// conversion would show with red and blue swapped.
constexpr COLORREF colour_of(uint32_t rgb) { return RGB(red(rgb), green(rgb), blue(rgb)); }

constexpr COLORREF backdrop = colour_of(panel_colour);  // as behind the gauges of the panel picture
constexpr COLORREF pane_colour = RGB(0xf2, 0xf2, 0xee);
constexpr COLORREF selected_colour = RGB(0xc8, 0xd8, 0xf0);
constexpr COLORREF text_colour = RGB(0, 0, 0);
constexpr COLORREF note_colour = RGB(90, 90, 90);
constexpr uint32_t error_rgb = stopped_colour;  // error text, and the frame of a stopped gauge
// The same red in GDI's order, for text on the device context; error_rgb goes to outline and
// draw_text, which draw into the Image.
constexpr COLORREF error_colour = colour_of(error_rgb);
constexpr uint32_t area_colour = 0xffd040;  // outlines and labels of the mouse areas (key A)
// The frames of the gauges of a panel.cfg, and the legend's words for them.
constexpr uint32_t error_frame = 0xe83030;     // an error on its line
constexpr uint32_t warning_frame = 0xff9a1a;   // warnings on its line
constexpr uint32_t selected_frame = 0x30a8ff;  // the gauge selected, with its corner grips
constexpr COLORREF status_colour = RGB(0xdc, 0xdc, 0xd6);
constexpr COLORREF tip_colour = RGB(0xff, 0xfb, 0xe0);
constexpr int tip_width = 380;
constexpr int wrap_slack = 8;  // wrapped text is measured this much narrower than it may be drawn, for the last glyph's overhang

// FillRect leaves out the right and bottom edges, so a box {0, 0, 10, 10} covers pixels 0 to 9
// each way. The brush is made and deleted within the call, which keeps repeated paints from using
// up GDI handles.
void fill(HDC dc, const RECT& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// ---- the gauges --------------------------------------------------------------

// Where run g lies on the picture: its origin, its scale and its size there.
struct Spot {
    // A point of the gauge goes to the picture as origin + point * scale: with x = 100 and kx =
    // 1.5, the gauge's column 20 lies at 130. Width and height are already scaled. draw_outlines
    // unpacks the fields by position, so their order matters.
    double x = 0, y = 0, kx = 1, ky = 1, width = 0, height = 0;
};

// Without a window layout the run lies at its place in the panel at scale 1. With one, the gauge
// placed for this run is searched for, and its frame is scaled by the layout's placement.
std::optional<Spot> spot_of(const Loaded& loaded, size_t g) {
    if (!loaded.layout) {
        const GaugeRun& run = loaded.panel.runs[g];
        return Spot{.x = double(loaded.panel.places[g].x), .y = double(loaded.panel.places[g].y), .kx = 1, .ky = 1,
                    .width = double(run.width), .height = double(run.height)};
    }
    const WindowLayout& layout = *loaded.layout;
    const auto placed = std::find_if(layout.gauges.begin(), layout.gauges.end(),
                                     [&](const PlacedGauge& p) { return p.run == int(g); });
    // The window may place no gauge for this run. It then has no spot, and the callers skip it.
    if (placed == layout.gauges.end()) return std::nullopt;
    const Placement at = layout.placement(*placed);
    return Spot{.x = at.x, .y = at.y, .kx = at.kx, .ky = at.ky, .width = placed->frame.width * at.kx,
                .height = placed->frame.height * at.ky};
}

// A rectangle's outline on the picture, from (x0, y0) to (x1, y1) inclusive.
void outline(Image& sheet, int x0, int y0, int x1, int y1, uint32_t rgb) {
    const Pixel ink = opaque(rgb);
    // Each dot is tested against the sheet, so a box that lies partly off the picture is drawn as
    // far as it is on it and nothing is written outside the pixels.
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < sheet.width && y < sheet.height) sheet.at(x, y) = ink;
    };
    for (int x = x0; x <= x1; ++x) dot(x, y0), dot(x, y1);
    for (int y = y0; y <= y1; ++y) dot(x0, y), dot(x1, y);
}

// Key A: each active mouse area's box outlined on the picture (the labels
// are drawn over the screen, draw_area_labels).
void draw_outlines(const Loaded& loaded, Image& sheet) {
    for (size_t g = 0; g < loaded.areas.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        if (!spot) continue;
        // Unpacked in the order Spot declares its fields: origin, scale, size.
        const auto [ox, oy, kx, ky, w, h] = *spot;
        for (const AreaLabel& area : loaded.areas[g]) {
            const MouseBox& box = area.area->box;
            // Both edges are rounded from their exact positions, rather than rounding a width, so
            // neighbouring boxes neither overlap nor leave a gap. With ox = 10 and kx = 1.5, a box
            // at 3 of width 5 runs from 14.5, rounded to 15, to 22 - 1 = 21, and a box starting at
            // 8 begins at 22. The - 1 is there because outline includes its end.
            outline(sheet, int(std::lround(ox + box.x * kx)), int(std::lround(oy + box.y * ky)),
                    int(std::lround(ox + (box.x + box.width) * kx)) - 1,
                    int(std::lround(oy + (box.y + box.height) * ky)) - 1, area_colour);
        }
    }
}

// A stopped gauge: framed in red, as it stood when it was stopped.
void draw_stopped(const Loaded& loaded, Image& sheet) {
    for (size_t g = 0; g < loaded.stopped.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        // A nonempty entry is what marks run g as stopped; the index is the same as in panel.runs
        // and areas.
        if (loaded.stopped[g].empty() || !spot) continue;
        const int x0 = int(std::lround(spot->x)), y0 = int(std::lround(spot->y));
        const int x1 = int(std::lround(spot->x + spot->width)) - 1, y1 = int(std::lround(spot->y + spot->height)) - 1;
        // Two one-pixel outlines, the second a pixel further in, make a frame two pixels thick
        // that stays within the gauge's own box.
        for (int i = 0; i < 2; ++i) outline(sheet, x0 + i, y0 + i, x1 - i, y1 - i, error_rgb);
        draw_text(sheet, x0 + 4, y0 + 4, "STOPPED", error_rgb);
    }
}

// Composes everything that is to scale with the gauges, before any zoom: at 3x an outline one
// pixel wide here shows three pixels wide. The stopped frames come after the area outlines and so
// cover them where they meet. With no layout the given module must be present, since its pictures
// are read.
Image gauges_picture(const Loaded& loaded, bool outlines) {
    Image sheet = loaded.layout ? draw_window(*loaded.layout) : draw_panel(loaded.panel, loaded.modules.given()->pictures);
    if (outlines) draw_outlines(loaded, sheet);
    draw_stopped(loaded, sheet);
    return sheet;
}

// The picture zoomed and panned: at a whole zoom each pixel a zoom x zoom
// block, as --scale makes it; at any other each screen pixel the average of
// the picture it covers, as panel.cfg sizes stretch gauges.
void show_picture(HDC dc, const Image& sheet, const Viewport& viewport) {
    // A zoom of 2 or 3 is whole; 1.5 is not, nor is anything between 0 and 1, whose floor is 0.
    // The choice decides who scales: GDI for whole zooms, draw_stretched for the others.
    const bool whole = viewport.zoom == std::floor(viewport.zoom);
    Image shown;
    if (!whole) {
        // This image has the size of the gauges' part of the window, not of the zoomed picture,
        // and the pan is already applied in it. What the picture doesn't cover keeps the panel
        // colour.
        shown = Image(viewport.width, viewport.height, opaque(panel_colour));
        draw_stretched(shown, sheet, -viewport.pan_x, -viewport.pan_y, viewport.zoom, viewport.zoom);
    }
    const Image& bitmap = whole ? sheet : shown;
    // The cast comes before the product, so the count is worked out in size_t and not in int. At
    // 32 bits a pixel the rows of a DIB need no padding, which lets them lie end to end here.
    std::vector<uint32_t> bits(size_t(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) bits[size_t(y) * bitmap.width + x] = bitmap.rgb(x, y);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap.width;
    info.bmiHeader.biHeight = -bitmap.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // COLORONCOLOR repeats pixels without blending them, which keeps the enlarged blocks sharp.
    SetStretchBltMode(dc, COLORONCOLOR);
    if (whole) {
        const int zoom = int(viewport.zoom);
        // The pan is in zoomed pixels: at zoom 2 a pan of 30 puts picture column 15 at the
        // window's left edge. GDI clips what falls outside the bitmap, and the pane and status bar
        // are painted later over what runs beneath them.
        StretchDIBits(dc, -viewport.pan_x, -viewport.pan_y, sheet.width * zoom, sheet.height * zoom, 0, 0, sheet.width,
                      sheet.height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        // Zoom and pan are already in the bitmap, so it is copied pixel for pixel to the corner.
        SetDIBitsToDevice(dc, 0, 0, bitmap.width, bitmap.height, 0, 0, 0, bitmap.height, bits.data(), &info,
                          DIB_RGB_COLORS);
    }
}

// ---- the workbench over the gauges ------------------------------------------

// A rectangle's outline, `width` pixels wide inside it.
void frame_box(HDC dc, double x0, double y0, double x1, double y1, COLORREF colour, int width = 2) {
    // FrameRect draws a border one pixel wide, so a thicker one is made of nested rings. The right
    // and bottom edges are exclusive, unlike outline's: from 10 to 50 with width 2 the rings span
    // 10 to 49 and 11 to 48. Corners may be fractional; they are rounded here.
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < width; ++i) {
        const RECT box{int(std::lround(x0)) + i, int(std::lround(y0)) + i, int(std::lround(x1)) - i, int(std::lround(y1)) - i};
        FrameRect(dc, &box, brush);
    }
    DeleteObject(brush);
}

// The worst finding's severity, if any.
std::optional<Severity> worst(const std::vector<Finding>& findings) {
    // The first finding sets the severity and only an error replaces it, so a warning after an
    // error changes nothing. No findings give nullopt, which compares unequal to Severity::error,
    // so callers may compare without testing first.
    std::optional<Severity> out;
    for (const Finding& finding : findings)
        if (!out || finding.severity == Severity::error) out = finding.severity;
    return out;
}

// A gauge whose box is not sized gets a square around its top left corner, grip_reach to each
// side, so that there is something to frame. The near edges must be moved first, because the far
// ones are computed from them: a corner at 100 gives 100 - grip_reach to 100 + grip_reach.
ClientBox shown_box(const Viewport& viewport, const WindowLayout& layout, const PlacedGauge& placed) {
    ClientBox box = client_box(viewport, layout, placed);
    if (!box.sized) box.x0 -= grip_reach, box.y0 -= grip_reach, box.x1 = box.x0 + 2 * grip_reach, box.y1 = box.y0 + 2 * grip_reach;
    return box;
}

// Each gauge with findings framed in its worst one's colour; the gauge
// selected framed with its corner grips.
void draw_frames(HDC dc, const View& view) {
    const WindowLayout& layout = *view.build.loaded->layout;
    const Placing& placing = view.placing;
    // Findings are matched to gauges by index, and the loop stops at the shorter of the two lists.
    // The selected gauge is passed over here and framed after the loop, so its frame lies over its
    // neighbours' and its findings don't change its colour.
    for (size_t g = 0; g < layout.gauges.size() && g < placing.findings.size(); ++g) {
        const std::optional<Severity> severity = worst(placing.findings[g]);
        if (!severity || int(g) == placing.selected) continue;
        const ClientBox box = shown_box(view.viewport, layout, layout.gauges[g]);
        frame_box(dc, box.x0, box.y0, box.x1, box.y1, colour_of(*severity == Severity::error ? error_frame : warning_frame));
    }
    if (placing.selected < 0 || placing.selected >= int(layout.gauges.size())) return;
    const ClientBox box = shown_box(view.viewport, layout, layout.gauges[size_t(placing.selected)]);
    frame_box(dc, box.x0, box.y0, box.x1, box.y1, colour_of(selected_frame));
    if (!client_box(view.viewport, layout, layout.gauges[size_t(placing.selected)]).sized) return;
    for (const double x : {box.x0, box.x1})
        for (const double y : {box.y0, box.y1}) {
            const int cx = int(std::lround(x)), cy = int(std::lround(y));
            // FillRect drops the last row and column, so the grip covers c - grip_reach + 2 to c +
            // grip_reach - 2, evenly around the corner. It stays a little inside the square of
            // grip_reach around that corner.
            fill(dc, {cx - grip_reach + 2, cy - grip_reach + 2, cx + grip_reach - 1, cy + grip_reach - 1}, colour_of(selected_frame));
        }
}

// "gauge07 Brenik!fuel2, line 22: 455, 265, 150, 120".
std::string gauge_title(const PlacedGauge& placed) {
    // The question mark is added when the gauge is marked ours but no gauge was found for it; the
    // legend on the gauges page explains the mark. The placed gauge must have its line.
    const GaugeLine& line = *placed.line;
    return line.key + " " + line.module_path + "!" + line.gauge + (placed.ours && !placed.gauge ? " ?" : "") + ", line " +
           std::to_string(line.line) + ": " + numbers_text(numbers_of(line));
}

std::string findings_text(const std::vector<Finding>& findings) {
    // Every finding ends with a newline, the last one too, and no findings give an empty string.
    // draw_tip removes the final newline itself.
    std::string text;
    for (const Finding& finding : findings)
        text += std::string(finding.severity == Severity::error ? "error: " : "warning: ") + finding.text + "\n";
    return text;
}

// Text in a box at (x, y), wrapped to `width`, kept within `limit`.
void text_box(HDC dc, int x, int y, int width, const RECT& limit, const std::string& text) {
    // DT_CALCRECT draws nothing; it only sets the box to the size the wrapped text needs. The
    // frame is then built around that size, so short text gets a small box.
    RECT box{0, 0, width - wrap_slack, 0};
    DrawTextA(dc, text.c_str(), int(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Room for 4 pixels at each side and 3 above and below, plus the slack: text measured at 200 x
    // 26 gives a box of 216 x 32.
    const int w = box.right + 8 + wrap_slack, h = box.bottom + 6;
    // Pushed left and up until it fits, then held at the limit's left and top, so a box larger
    // than the limit loses its end and not its beginning. With a right limit of 640 and w = 216,
    // an x of 500 becomes 424.
    x = std::max(int(limit.left), std::min(x, int(limit.right) - w));
    y = std::max(int(limit.top), std::min(y, int(limit.bottom) - h));
    const RECT outer{x, y, x + w, y + h};
    fill(dc, outer, tip_colour);
    frame_box(dc, x, y, x + w, y + h, RGB(80, 80, 80), 1);
    // Exactly the measured width, so the text breaks into the same lines as when it was measured.
    // DT_NOCLIP lets a last glyph run over into the slack.
    RECT inner{x + 4, y + 3, x + 4 + box.right, y + h - 3};
    SetTextColor(dc, text_colour);
    DrawTextA(dc, text.c_str(), int(text.size()), &inner, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
}

// The tip of the gauge under the pointer: its line and what the lint finds on it.
void draw_tip(HDC dc, const View& view) {
    const int g = view.hover.placed;
    // No tip while a gauge is dragged or the help is open, nor for an index past the findings,
    // which are read below without another test.
    if (g < 0 || view.placing.drag || view.help || g >= int(view.placing.findings.size())) return;
    const PlacedGauge& placed = view.build.loaded->layout->gauges[size_t(g)];
    std::string text = gauge_title(placed) + "\n" + findings_text(view.placing.findings[size_t(g)]);
    if (view.placing.findings[size_t(g)].empty()) text += "no finding\n";
    // Both cases above leave a newline at the end, which would count as an empty last line when
    // the box is measured.
    text.pop_back();
    text_box(dc, view.pointer.x + 16, view.pointer.y + 20, tip_width, {0, 0, view.viewport.width, view.viewport.height}, text);
}

// Where the part in view lies when the picture is larger than the window:
// bars along the right and bottom edges.
void draw_pan_hint(HDC dc, const View& view) {
    const Viewport& viewport = view.viewport;
    // The picture's size on the screen, with the zoom in it, so it compares directly with the
    // viewport and the pan.
    const int w = shown_width(viewport, view.build.loaded.get()), h = shown_height(viewport, view.build.loaded.get());
    const COLORREF bar = RGB(0xe8, 0xe8, 0xe0), track = RGB(0x20, 0x24, 0x20);
    if (w > viewport.width) {
        fill(dc, {0, viewport.height - 6, viewport.width, viewport.height}, track);
        // The track stands for the whole picture and the bar for the part in view. With w = 1280,
        // a viewport 640 wide and pan_x = 320, the bar runs from 160 to 480. The test above also
        // keeps w from being zero here.
        fill(dc, {viewport.pan_x * viewport.width / w, viewport.height - 5, (viewport.pan_x + viewport.width) * viewport.width / w,
                  viewport.height - 1},
             bar);
    }
    if (h > viewport.height) {
        fill(dc, {viewport.width - 6, 0, viewport.width, viewport.height}, track);
        fill(dc, {viewport.width - 5, viewport.pan_y * viewport.height / h, viewport.width - 1,
                  (viewport.pan_y + viewport.height) * viewport.height / h},
             bar);
    }
}

// F1: the keys, over the gauges.
void draw_help(HDC dc, const View& view, const RECT& client) {
    const int width = std::min(int(client.right) - 20, 760), keys_width = 130;
    // The panel's height must be known before its background is filled, so the keys are gone
    // through twice: here to measure, below to draw. The sum starts with the two heading lines and
    // 12 pixels: 6 above the heading, 4 under it and 2 at the bottom.
    int height = 2 * line_height + 12;
    std::vector<int> heights;
    for (const KeyHelp& key : window_keys()) {
        // The same width as the box drawn below, which runs from keys_width + 10 to 10 short of
        // the right edge. If the two differed, text could wrap into more lines than were measured.
        RECT box{0, 0, width - keys_width - 20, 0};
        DrawTextA(dc, key.what, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        heights.push_back(box.bottom + 4);
        height += box.bottom + 4;
    }
    // Centred, but never higher than 4 pixels from the top: in a window too low for the list, the
    // last keys are cut off and not the heading.
    const int x = (client.right - width) / 2, y = std::max(4, int(client.bottom - height) / 2);
    fill(dc, {x, y, x + width, y + height}, tip_colour);
    frame_box(dc, x, y, x + width, y + height, RGB(60, 60, 60), 1);
    SetTextColor(dc, text_colour);
    int at = y + 6;
    const std::string title = "Keys (F1 or ? again hides them). " + left_button_rule(view);
    RECT heading{x + 10, at, x + width - 10, at + 2 * line_height};
    DrawTextA(dc, title.c_str(), -1, &heading, DT_WORDBREAK | DT_NOPREFIX);
    at += 2 * line_height + 4;
    // Walks along with window_keys(), whose order is the one heights was filled in.
    size_t i = 0;
    for (const KeyHelp& key : window_keys()) {
        TextOutA(dc, x + 10, at, key.keys, int(std::strlen(key.keys)));
        RECT box{x + 10 + keys_width, at, x + width - 10, at + heights[i]};
        DrawTextA(dc, key.what, -1, &box, DT_WORDBREAK | DT_NOPREFIX);
        at += heights[i++];
    }
}

// ---- the text pane -------------------------------------------------------------

// Lines written down the pane, one under the other.
struct Pane {
    HDC dc = nullptr;
    RECT area{};  // the pane's part of the client area
    int x = 0;    // where the lines start
    int y = 0;    // where the next line goes
};

// Text at `dx` right of where the lines start, on the line being written.
void text_at(Pane& pane, int dx, const std::string& text, COLORREF colour = text_colour) {
    // Leaves y alone, so several columns can be put on one row; the row is ended by line(), which
    // therefore has to write the last of them.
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
        // Picked by token and not by position in the list. The highlight is filled before the
        // row's text, which it would otherwise cover.
        const bool picked = variable.token == variables.selected;
        if (picked) fill(pane.dc, {pane.area.left + 4, pane.y - 1, pane.area.right - 4, pane.y + line_height - 1}, selected_colour);
        // While something is typed, the picked row shows it with an underscore as the caret in
        // place of the value, which is read at each paint.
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
    // With nothing loaded only the heading is written. Elements other than needles are passed
    // over.
    if (loaded)
        for (const GaugeRun& run : loaded->runs())
            for (const ElementState& state : run.elements) {
                if (state.element->kind != element_needle) continue;
                const auto found = loaded->dial_tokens.find(state.element);
                // A needle with no entry in dial_tokens gets token 0: its value is still
                // formatted, and the name column stays blank.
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

// "Replay 12.3 of 60.0 s, paused (Space plays)".
std::string replay_line(const Clock& clock) {
    // The clock must have a replay, which the callers test first. A state that is neither playing
    // nor paused gets "R again".
    const std::string state = replay_state(clock);
    char text[256];
    std::snprintf(text, sizeof text, "Replay %.1f of %.1f s, %s (%s)", replay_time(clock),
                  clock.replay->end - clock.replay->start, state.c_str(),
                  state == "playing" ? "Space pauses" : state == "paused" ? "Space plays" : "R again");
    return text;
}

void draw_replay(Pane& pane, const Clock& clock) {
    line(pane, clock.replay->source + ": " + replay_line(clock) +
                   (replay_state(clock) == "ended" ? "; its last values hold" : ""));
}

// The mouse area under the pointer: its gauge, label or row, box and cursor.
void draw_hover(Pane& pane, const Loaded& loaded, const Hover& hover) {
    // Needs an area under the pointer, tested by draw_status. The label is found by comparing
    // addresses, so hover.area has to point at the same object as the loaded areas do; an area
    // without a label goes by its row number.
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

// The outlines, the loads, the last save, the replay, the hover and the
// gauges stopped.
void draw_status(Pane& pane, const View& view) {
    char text[256];
    std::snprintf(text, sizeof text, "A outlines the mouse areas (%s). S saves the values.", view.viewport.outlines ? "on" : "off");
    line(pane, text);
    std::snprintf(text, sizeof text, "Loaded %d time%s. F1 lists the keys; Escape closes.", view.build.loads,
                  view.build.loads == 1 ? "" : "s");
    line(pane, text);
    if (!view.saving.said.empty()) line(pane, view.saving.said);
    if (view.clock.replay) draw_replay(pane, view.clock);
    // An area under the pointer has to mean that a module is loaded, since draw_hover is given
    // what loaded points to.
    if (view.hover.area) draw_hover(pane, *view.build.loaded, view.hover);
    if (view.build.loaded) draw_stopped_list(pane, *view.build.loaded);
}

// The error, in red, wrapped to the pane.
void draw_error(Pane& pane, const std::string& error) {
    if (error.empty()) return;
    pane.y += line_height / 2;
    // The box ends at the pane's bottom margin and DT_NOCLIP is not given, so a long error is cut
    // off there and doesn't run into the status bar.
    RECT box{pane.x, pane.y, pane.area.right - text_margin, pane.area.bottom - text_margin};
    SetTextColor(pane.dc, error_colour);
    DrawTextA(pane.dc, error.c_str(), int(error.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
    RECT measure = box;
    DrawTextA(pane.dc, error.c_str(), int(error.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    pane.y += measure.bottom - measure.top;
}

// Text wrapped to the pane, from where the lines have got to.
void wrapped(Pane& pane, const std::string& text, COLORREF colour = text_colour) {
    if (text.empty()) return;
    RECT box{pane.x, pane.y, pane.area.right - text_margin - wrap_slack, pane.area.bottom};
    // This call shrinks the box to the text's measured size, and the next one draws in that same
    // box; its height is then how far the pane moves down. Unlike draw_error, it doesn't hold the
    // text to the pane's bottom.
    DrawTextA(pane.dc, text.c_str(), int(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SetTextColor(pane.dc, colour);
    DrawTextA(pane.dc, text.c_str(), int(text.size()), &box, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    pane.y += box.bottom - box.top;
}

// A swatch of a frame's colour and what it means.
void legend_line(Pane& pane, COLORREF colour, bool box, const std::string& text) {
    const RECT swatch{pane.x + 2, pane.y + 2, pane.x + 22, pane.y + line_height - 3};
    // With `box` the swatch is filled, as for the legend's yellow and red boxes; without it only
    // the frame is drawn.
    if (box) fill(pane.dc, swatch, colour);
    frame_box(pane.dc, swatch.left, swatch.top, swatch.right, swatch.bottom, colour);
    line(pane, text, text_colour, 30);
}

// The gauges page: the window's gauge lines with their findings, the one
// selected (or pointed at) in full, and the legend of the frames.
void draw_gauges_page(Pane& pane, const View& view) {
    // Relies on can_place(view), tested by draw_pane, to mean that a module and a window layout
    // are loaded.
    const WindowLayout& layout = *view.build.loaded->layout;
    const Placing& placing = view.placing;
    char text[256];
    wrapped(pane, "[" + layout.window->section + "] of " + view.build.source.cfg_path);
    std::snprintf(text, sizeof text, "%s x %s units (size_mm) over %d x %d background px", number_text(layout.units_width).c_str(),
                  number_text(layout.units_height).c_str(), layout.width, layout.height);
    line(pane, text);
    line(pane, "Gauge lines: key, gauge, X, Y[, W, H]; * changed, not saved", note_colour);
    // The line numbers of the unsaved edits, gathered once and looked up for each gauge below to
    // set the star.
    std::vector<int> changed;
    for (const LineEdit& edit : unsaved_edits(view)) changed.push_back(edit.line);
    for (size_t g = 0; g < layout.gauges.size(); ++g) {
        const PlacedGauge& placed = layout.gauges[g];
        const GaugeLine& gauge_line = *placed.line;
        if (int(g) == placing.selected)
            fill(pane.dc, {pane.area.left + 4, pane.y - 1, pane.area.right - 4, pane.y + line_height - 1}, selected_colour);
        // Read by index without a test, so placing.findings needs an entry for each gauge of the
        // layout.
        const std::vector<Finding>& findings = placing.findings[g];
        const std::optional<Severity> severity = worst(findings);
        if (severity)
            fill(pane.dc, {pane.x - 6, pane.y + 2, pane.x - 2, pane.y + line_height - 3},
                 colour_of(*severity == Severity::error ? error_frame : warning_frame));
        const bool edited = std::find(changed.begin(), changed.end(), gauge_line.line) != changed.end();
        text_at(pane, 0, (edited ? "*" : " ") + gauge_line.key);
        // The gauges of the module given are listed by name alone; the others carry their module's
        // name in front.
        const bool given = placed.module && placed.module == view.build.loaded->modules.given();
        text_at(pane, 60, (given ? gauge_line.gauge : gauge_line.module + "!" + gauge_line.gauge) +
                              (placed.ours && !placed.gauge ? " ?" : ""));
        std::snprintf(text, sizeof text, "%zu %s", findings.size(), findings.size() == 1 ? "finding" : "findings");
        // Written before the numbers although it stands to their right, because line() ends the
        // row.
        if (!findings.empty()) text_at(pane, 360, text, note_colour);
        line(pane, numbers_text(numbers_of(gauge_line)), text_colour, 190);
    }
    skip_line(pane);
    // A selection wins over the pointer, so the details stay put while the pointer crosses other
    // gauges.
    const int shown = placing.selected >= 0 ? placing.selected : view.hover.placed;
    if (shown >= 0 && shown < int(layout.gauges.size())) {
        wrapped(pane, gauge_title(layout.gauges[size_t(shown)]));
        const std::vector<Finding>& findings = placing.findings[size_t(shown)];
        wrapped(pane, findings.empty() ? "no finding" : findings_text(findings),
                worst(findings) == Severity::error ? error_colour : text_colour);
    } else {
        line(pane, "Click a gauge to select it; the pointer over one tells its findings.", note_colour);
    }
    if (!placing.other_findings.empty()) wrapped(pane, findings_text(placing.other_findings), note_colour);
    skip_line(pane);
    line(pane, "Frames:");
    legend_line(pane, colour_of(error_frame), false, "red: an error on the line (?: a gauge its module lacks)");
    legend_line(pane, colour_of(warning_frame), false, "orange: warnings (off the window, overlapping, out of shape...)");
    legend_line(pane, colour_of(selected_frame), false, "blue, with grips: the gauge selected");
    legend_line(pane, colour_of(placeholder_colour), true, "yellow box: a gauge of a module not found or not loaded");
    legend_line(pane, colour_of(unknown_colour), true, "red box: a gauge its module does not have");
    legend_line(pane, colour_of(area_colour), false, "gold: the mouse areas (A)");
    legend_line(pane, error_colour, false, "dark red, STOPPED: a gauge whose routines failed");
    skip_line(pane);
    line(pane, "Tab: the variables and key events. F1: the keys.", note_colour);
}

void draw_pane(HDC dc, const RECT& area, const View& view) {
    fill(dc, area, pane_colour);
    // Stock fonts are not to be deleted, but the former font is put back at the end, so the device
    // context leaves as it came.
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Lines start at the margin from the client's top, not from area.top; that fits because paint
    // gives the pane an area starting at 0.
    Pane pane{.dc = dc, .area = area, .x = area.left + text_margin, .y = text_margin};
    // The gauges page is shown only where gauges can be placed; otherwise the variables page
    // stands in, whatever page is chosen. An error is written under either.
    if (view.viewport.page == Page::gauges && can_place(view)) {
        draw_gauges_page(pane, view);
    } else {
        draw_variables(pane, view.variables);
        draw_dials(pane, view.build.loaded.get());
        draw_events(pane, view.events);
        draw_status(pane, view);
    }
    draw_error(pane, view.error);
    SelectObject(dc, old_font);
}

// The status bar: where the pointer is, in window units and background
// pixels, the zoom, what is unsaved; then the last message, the gauge
// selected, or what the left button does.
void draw_status_bar(HDC dc, const View& view, const RECT& area) {
    fill(dc, area, status_colour);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const Viewport& viewport = view.viewport;
    const Loaded* loaded = view.build.loaded.get();
    std::string first;
    char text[256];
    // A negative pointer.x counts as off the panel. on_picture has to be false when nothing is
    // loaded, since loaded is followed without a test inside.
    if (view.pointer.x >= 0 && on_picture(viewport, loaded, view.pointer.x, view.pointer.y)) {
        const PicturePoint at = to_picture(viewport, view.pointer.x, view.pointer.y);
        if (loaded->layout)
            std::snprintf(text, sizeof text, "Pointer: %.1f, %.1f units (size_mm); %d, %d background px", at.x / loaded->layout->kx(),
                          at.y / loaded->layout->ky(), int(std::floor(at.x)), int(std::floor(at.y)));
        else
            std::snprintf(text, sizeof text, "Pointer: %d, %d px", int(std::floor(at.x)), int(std::floor(at.y)));
        first = text;
    } else {
        first = "Pointer: off the panel";
    }
    const bool whole = shown_width(viewport, loaded) <= viewport.width && shown_height(viewport, loaded) <= viewport.height;
    std::snprintf(text, sizeof text, "   |   Zoom %.0f %%%s%s", viewport.zoom * 100,
                  viewport.fit ? " (fitted; F: 1:1)" : " (F: fit)", whole ? "" : "; right-drag pans");
    first += text;
    if (can_place(view)) {
        const size_t unsaved = unsaved_edits(view).size();
        std::snprintf(text, sizeof text, "   |   %zu unsaved%s   |   Placing mode %s (P)", unsaved, unsaved ? " (Ctrl+S)" : "",
                      view.placing.on ? "ON" : "off");
        first += text;
    }
    if (view.clock.replay) first += "   |   " + replay_line(view.clock);
    SetTextColor(dc, text_colour);
    TextOutA(dc, area.left + text_margin, area.top + 3, first.c_str(), int(first.size()));
    // The second line starts as the button rule, which gives way to the selected gauge's title,
    // and both give way to a message. A message turns red while confirm, disk_changed or closing
    // is set.
    std::string second = left_button_rule(view);
    COLORREF colour = note_colour;
    const Placing& placing = view.placing;
    if (!placing.message.empty()) {
        second = placing.message;
        colour = placing.confirm || placing.disk_changed || placing.closing ? error_colour : text_colour;
    } else if (can_place(view) && placing.selected >= 0) {
        second = gauge_title(loaded->layout->gauges[size_t(placing.selected)]) +
                 "   (arrows: 1 unit, Shift 10; corners resize; Ctrl+Z undoes)";
        colour = text_colour;
    }
    SetTextColor(dc, colour);
    TextOutA(dc, area.left + text_margin, area.top + 3 + line_height, second.c_str(), int(second.size()));
    SelectObject(dc, old_font);
}

// Key A: each area's label in its box, in the screen's own small text, where
// the zoom makes the box large enough to hold it beside the face's own
// lettering: from 2x, and only when it fits. At 1:1 the pane names the area
// under the pointer instead.
void draw_area_labels(HDC dc, const View& view) {
    const Viewport& viewport = view.viewport;
    const Loaded& loaded = *view.build.loaded;
    if (!viewport.outlines || viewport.zoom < 2) return;
    SetTextColor(dc, RGB(area_colour >> 16, (area_colour >> 8) & 0xff, area_colour & 0xff));
    for (size_t g = 0; g < loaded.areas.size(); ++g) {
        const std::optional<Spot> spot = spot_of(loaded, g);
        if (!spot) continue;
        for (const AreaLabel& area : loaded.areas[g]) {
            const MouseBox& box = area.area->box;
            const std::string label = area.label.empty() ? "row " + std::to_string(area.row) : area.label;
            // From the gauge to the picture, then to the window: a spot at 40 with kx = 1.5 and a
            // box at 10 lies at 55 on the picture, and at zoom 2 with a pan of 30 at 80 in the
            // window.
            const double x0 = (spot->x + box.x * spot->kx) * viewport.zoom - viewport.pan_x;
            const double y0 = (spot->y + box.y * spot->ky) * viewport.zoom - viewport.pan_y;
            SIZE extent{};
            GetTextExtentPoint32A(dc, label.c_str(), int(label.size()), &extent);
            // The label needs 3 pixels at each side and 2 above and below. Text 30 wide needs 36:
            // at kx = 1.5 and zoom 2 a box of width 12 just holds it, and one of 10 goes without a
            // label.
            if (extent.cx + 6 > box.width * spot->kx * viewport.zoom || extent.cy + 4 > box.height * spot->ky * viewport.zoom)
                continue;
            TextOutA(dc, int(std::lround(x0)) + 3, int(std::lround(y0)) + 2, label.c_str(), int(label.size()));
        }
    }
}

}  // namespace

void paint(const View& view, HDC target, const RECT& client) {
    const int width = client.right, height = client.bottom;
    HDC dc = CreateCompatibleDC(target);
    // Made to match the target, because a new memory context holds a monochrome bitmap and a
    // buffer matching that would have no colours. The least size of 1 covers an empty client area,
    // such as a minimized window's.
    HBITMAP buffer = CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1));
    HGDIOBJ old_bitmap = SelectObject(dc, buffer);
    const Viewport& viewport = view.viewport;
    fill(dc, {0, 0, width, height}, backdrop);
    if (view.build.loaded) {
        show_picture(dc, gauges_picture(*view.build.loaded, viewport.outlines), viewport);
        HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        // Keeps labels, frames, bars and the tip off the pane and the status bar. SelectClipRgn
        // works with a copy of the region, so this one is still ours to delete.
        HRGN gauges = CreateRectRgn(0, 0, viewport.width, viewport.height);
        SelectClipRgn(dc, gauges);
        draw_area_labels(dc, view);
        // Frames go over the area labels, and the tip goes last so that neither frames nor pan
        // bars cross it.
        if (can_place(view)) draw_frames(dc, view);
        draw_pan_hint(dc, view);
        if (can_place(view)) draw_tip(dc, view);
        SelectClipRgn(dc, nullptr);
        DeleteObject(gauges);
        SelectObject(dc, old_font);
    }
    // The viewport's size divides the client area: the pane takes what is right of it, the status
    // bar the full width below it.
    if (viewport.pane) draw_pane(dc, {viewport.width, 0, width, viewport.height}, view);
    draw_status_bar(dc, view, {0, viewport.height, width, height});
    if (view.help) {
        HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        draw_help(dc, view, client);
        SelectObject(dc, old_font);
    }
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // The buffer must be out of the context before it can be deleted, so the former bitmap goes
    // back first.
    SelectObject(dc, old_bitmap);
    DeleteObject(buffer);
    DeleteDC(dc);
}

}  // namespace bench
