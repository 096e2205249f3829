/*
 * Moves, resizes, saves and reloads the gauges of a panel.cfg shown in the live window. A press
 * starts a drag, drag_to works out new numbers from where that drag began, and release records the
 * whole drag as one Move. The numbers are written into the loaded gauge lines themselves, and the
 * layout's rectangles and the lint findings are worked out again from them. What is unsaved is not
 * tracked separately: it is the difference between those lines and the numbers remembered from the
 * file's last read or save. start_placing must therefore run after a load, before the rest is of
 * use.
 */
#include "bench/front/window/placing.h"

#include <algorithm>
#include <cmath>

#include "bench/core/files.h"
#include "bench/designer/panel_lint.h"
#include "bench/front/window/view.h"

namespace bench {

namespace {

// These helpers follow the pointers unchecked. Callers ask can_place first, or rely on a drag that
// could only have started on a layout.
Loaded& loaded_of(View& view) { return *view.build.loaded; }
const WindowLayout& layout_of(const View& view) { return *view.build.loaded->layout; }
const std::string& cfg_path(const View& view) { return view.build.source.cfg_path; }

// The gauge line a gauge of the layout was placed from, to change.
GaugeLine& line_of(Loaded& loaded, int gauge) {
    // Matched by address, not by key or line number, so the layout's pointers must keep pointing
    // into loaded.cfg. Copying or regrowing its gauge lists without a new layout would end in the
    // throw below.
    const GaugeLine* line = loaded.layout->gauges[size_t(gauge)].line;
    for (WindowSection& window : loaded.cfg->windows)
        for (GaugeLine& candidate : window.gauges)
            if (&candidate == line) return candidate;
    throw Error("gaugebench view: a gauge of the layout has no line in the panel.cfg read");
}

// Turns a line number of the file into an index in the layout, or -1 when no gauge was placed from
// that line. Moves and edits are kept by line number, which is why undo, redo and reloads come
// through here.
int gauge_of_line(const WindowLayout& layout, int line) {
    for (size_t i = 0; i < layout.gauges.size(); ++i)
        if (layout.gauges[i].line->line == line) return int(i);
    return -1;
}

// The gauge's line takes the numbers, and the gauge its place from them.
void set_gauge(View& view, int gauge, const GaugeNumbers& numbers) {
    // The line is changed first because the place is worked out from it. Findings and undo are
    // left to the caller, so a drag can pass through many positions and still count as one change.
    Loaded& loaded = loaded_of(view);
    set_numbers(line_of(loaded, gauge), numbers);
    place_from_line(loaded.layout->gauges[size_t(gauge)]);
}

// Records a change already made to the line. A click that moved nothing leaves the undo and redo
// lists alone; a real change drops the redo list and takes back a pending consent to write over
// the file.
void changed(View& view, const Move& move) {
    if (move.before == move.after) return;
    view.placing.undo.push_back(move);
    view.placing.redo.clear();
    view.placing.confirm = false;
    view.placing.message.clear();
    relint(view);
}

std::string lines_text(size_t count) { return std::to_string(count) + " changed gauge line" + (count == 1 ? "" : "s"); }

}  // namespace

bool can_place(const View& view) { return view.build.loaded && view.build.loaded->layout; }

void start_placing(View& view) {
    Placing& placing = view.placing;
    // Cleared before the check, so that a load without a layout leaves no numbers of an earlier
    // file to compare with.
    placing.saved.clear();
    if (!can_place(view)) return;
    try {
        placing.base = read_file(cfg_path(view), "panel.cfg");
    } catch (const std::exception& error) {
        placing.message = error.what();
    }
    for (const WindowSection& window : view.build.loaded->cfg->windows)
        for (const GaugeLine& line : window.gauges) placing.saved[line.line] = numbers_of(line);
    // The selection is an index, so a reload may leave it past the end: with 3 gauges now, a
    // selection of 3 or more is dropped.
    if (placing.selected >= int(layout_of(view).gauges.size())) placing.selected = -1;
    relint(view);
}

void relint(View& view) {
    Placing& placing = view.placing;
    placing.findings.clear();
    placing.other_findings.clear();
    if (!can_place(view)) return;
    const Loaded& loaded = *view.build.loaded;
    const WindowLayout& layout = *loaded.layout;
    std::vector<Finding> all = loaded.cfg->findings;
    all.insert(all.end(), layout.findings.begin(), layout.findings.end());
    const std::vector<Finding> lint = lint_window(layout, loaded.modules);
    all.insert(all.end(), lint.begin(), lint.end());
    // Sorted by line over all three sources; being stable, the sort keeps the order config,
    // layout, lint among findings on one line.
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    placing.findings.resize(layout.gauges.size());
    for (const Finding& finding : all) {
        const int gauge = finding.line ? gauge_of_line(layout, finding.line) : -1;
        if (gauge >= 0)
            placing.findings[size_t(gauge)].push_back(finding);
        else
            placing.other_findings.push_back(finding);
    }
}

// Compares values, not history: a gauge moved by 5 and then back by 5 is not unsaved, though both
// moves stay in the undo list.
std::vector<LineEdit> unsaved_edits(const View& view) {
    std::vector<LineEdit> edits;
    if (!can_place(view)) return edits;
    for (const PlacedGauge& placed : layout_of(view).gauges) {
        const auto saved = view.placing.saved.find(placed.line->line);
        const GaugeNumbers now = numbers_of(*placed.line);
        if (saved == view.placing.saved.end() || saved->second != now) edits.push_back({placed.line->line, now});
    }
    return edits;
}

void press(View& view, GaugeSpot spot, int x, int y) {
    Placing& placing = view.placing;
    // A press beside the gauges comes with gauge -1, which clears the selection and starts no
    // drag. Any press also forgets an earlier Escape, so the next one warns again.
    placing.selected = spot.gauge;
    placing.closing = false;
    if (spot.gauge < 0) return;
    const WindowLayout& layout = layout_of(view);
    const PlacedGauge& placed = layout.gauges[size_t(spot.gauge)];
    const PicturePoint at = to_picture(view.viewport, x, y);
    placing.drag = Drag{.gauge = spot.gauge,
                        .grip = spot.grip,
                        .from = {at.x / layout.kx(), at.y / layout.ky()},
                        .start = numbers_of(*placed.line),
                        .x0 = placed.x,
                        .y0 = placed.y,
                        .x1 = placed.x + placed.width,
                        .y1 = placed.y + placed.height};
}

void drag_to(View& view, int x, int y, bool shift) {
    if (!view.placing.drag) return;
    const Drag& drag = *view.placing.drag;
    const WindowLayout& layout = layout_of(view);
    const PicturePoint at = to_picture(view.viewport, x, y);
    // The distance is rounded, not the position, so a gauge at 10.5 dragged by 3.2 lands on 13.5.
    // It is always measured from the press, so rounding does not add up over many pointer moves.
    const double dx = std::round(at.x / layout.kx() - drag.from.x), dy = std::round(at.y / layout.ky() - drag.from.y);
    GaugeNumbers numbers = drag.start;
    if (drag.grip == Grip::body) {
        numbers.x += dx, numbers.y += dy;
    } else {
        const bool left = drag.grip == Grip::top_left || drag.grip == Grip::bottom_left;
        const bool top = drag.grip == Grip::top_left || drag.grip == Grip::top_right;
        const double w0 = drag.x1 - drag.x0, h0 = drag.y1 - drag.y0;
        // The corner dragged follows the pointer; the opposite one stays.
        const double fixed_x = left ? drag.x1 : drag.x0, fixed_y = top ? drag.y1 : drag.y0;
        // Example: a gauge from x 100 to 200 with its left corner moved by 20 gets moved_x 120,
        // width 80 and x 120. Moved by 150 it would turn inside out; the width stops at 1 instead
        // and x at 199, the right edge still at 200.
        const double moved_x = (left ? drag.x0 : drag.x1) + dx, moved_y = (top ? drag.y0 : drag.y1) + dy;
        double w = std::max(1.0, left ? fixed_x - moved_x : moved_x - fixed_x);
        double h = std::max(1.0, top ? fixed_y - moved_y : moved_y - fixed_y);
        if (shift) {
            // Its shape kept: the side that grew the more leads.
            const double scale = std::max(w / w0, h / h0);
            w = std::max(1.0, std::round(w0 * scale));
            h = w * h0 / w0;
        }
        // A line that gives no height keeps giving none while its shape is kept.
        const bool height_follows = shift && !drag.start.height;
        // When the height follows, h stays unrounded and is not stored; it only serves to find y
        // when a top corner is dragged.
        if (!height_follows) h = std::max(1.0, std::round(h));
        numbers.width = w;
        numbers.height = height_follows ? std::nullopt : std::optional(h);
        numbers.x = left ? fixed_x - w : fixed_x;
        numbers.y = top ? fixed_y - h : fixed_y;
    }
    set_gauge(view, drag.gauge, numbers);
    relint(view);
}

void release(View& view) {
    if (!view.placing.drag) return;
    // A copy, because the reset on the next line destroys the drag it would otherwise refer to.
    const Drag drag = *view.placing.drag;
    view.placing.drag.reset();
    const GaugeLine& line = *layout_of(view).gauges[size_t(drag.gauge)].line;
    changed(view, {.line = line.line, .before = drag.start, .after = numbers_of(line)});
}

// Puts back the numbers from the press and records no Move, so a cancelled drag leaves no trace in
// the undo list.
void cancel_drag(View& view) {
    if (!view.placing.drag) return;
    const Drag drag = *view.placing.drag;
    view.placing.drag.reset();
    set_gauge(view, drag.gauge, drag.start);
    relint(view);
}

void nudge(View& view, double dx, double dy) {
    Placing& placing = view.placing;
    if (!can_place(view) || placing.selected < 0) return;
    const GaugeLine& line = *layout_of(view).gauges[size_t(placing.selected)].line;
    // Copied before set_gauge, since `line` refers to the very line that it changes.
    const GaugeNumbers before = numbers_of(line);
    GaugeNumbers after = before;
    after.x += dx, after.y += dy;
    set_gauge(view, placing.selected, after);
    changed(view, {.line = line.line, .before = before, .after = after});
}

void undo(View& view) {
    Placing& placing = view.placing;
    // Refused during a drag, because the next drag_to would write over the undone numbers with
    // ones worked out from the drag's start.
    if (!can_place(view) || placing.drag) return;
    if (placing.undo.empty()) {
        placing.message = "Nothing to undo.";
        return;
    }
    const Move move = placing.undo.back();
    placing.undo.pop_back();
    const int gauge = gauge_of_line(layout_of(view), move.line);
    if (gauge >= 0) {
        set_gauge(view, gauge, move.before);
        placing.selected = gauge;
    }
    placing.redo.push_back(move);
    placing.confirm = false;
    placing.message = "Undone: line " + std::to_string(move.line) + " back at " + numbers_text(move.before) +
                      " (Ctrl+Y redoes).";
    relint(view);
}

// The mirror of undo, putting back the `after` numbers. With nothing to redo it leaves the message
// as it is.
void redo(View& view) {
    Placing& placing = view.placing;
    if (!can_place(view) || placing.drag || placing.redo.empty()) return;
    const Move move = placing.redo.back();
    placing.redo.pop_back();
    const int gauge = gauge_of_line(layout_of(view), move.line);
    if (gauge >= 0) {
        set_gauge(view, gauge, move.after);
        placing.selected = gauge;
    }
    placing.undo.push_back(move);
    placing.message.clear();
    relint(view);
}

void save_placing(View& view) {
    Placing& placing = view.placing;
    if (!can_place(view)) return;
    const std::string& path = cfg_path(view);
    const std::vector<LineEdit> edits = unsaved_edits(view);
    if (edits.empty()) {
        placing.message = "Nothing to save: " + path + " places the gauges as shown.";
        return;
    }
    try {
        const std::string disk = read_file(path, "panel.cfg");
        if (disk != placing.base && !placing.confirm) {
            placing.confirm = true;
            placing.message = path + " changed on disk since the window read it. Ctrl+S again writes the " +
                              lines_text(edits.size()) + " over it (what is on disk now is kept as " +
                              backup_path(path) + "); Ctrl+Z undoes them.";
            return;
        }
        // The edits go into the bytes the window read, not those on disk, since the line numbers
        // belong to the former. The disk's bytes are passed along for the backup.
        const std::string bytes = edit_gauge_lines(placing.base, path, edits);
        replace_keeping_backup(path, disk, bytes);
        // Only reached once the file is written. If a step above throws, `base` and `saved` stay
        // as they were and the changes still count as unsaved.
        placing.base = bytes;
        for (const LineEdit& edit : edits) placing.saved[edit.line] = edit.numbers;
        placing.confirm = placing.disk_changed = false;
        placing.message = "Saved " + lines_text(edits.size()) + " to " + path + "; the file as it was is " +
                          backup_path(path) + ".";
        restamp(view.build, path);  // what the window wrote is what it shows: no reload
    } catch (const std::exception& error) {
        placing.message = error.what();
    }
}

bool may_reload(View& view) {
    Placing& placing = view.placing;
    if (!can_place(view) || unsaved_edits(view).empty()) return true;
    std::string disk;
    try {
        disk = read_file(cfg_path(view), "panel.cfg");
    } catch (const std::exception&) {
        return true;  // the reload says what is wrong with it
    }
    // The panel.cfg is still the one read, so some other file caused the reload, and carry_placing
    // can lay the changes on the new build.
    if (disk == placing.base) return true;
    // Said only on the first refusal, so that later ones do not write over a newer message.
    if (!placing.disk_changed)
        placing.message = cfg_path(view) + " changed on disk; the window keeps your " + lines_text(unsaved_edits(view).size()) +
                          " and does not reload it: Ctrl+S asks before writing over it, Ctrl+Z undoes them (then "
                          "it reloads).";
    placing.disk_changed = true;
    return false;
}

// The caller must collect `unsaved` and `old_base` before the reload, because start_placing
// replaces the base and numbers they come from. The drag goes first, as its index and rectangle
// belong to the old layout.
void carry_placing(View& view, const std::vector<LineEdit>& unsaved, const std::string& old_base) {
    Placing& placing = view.placing;
    placing.drag.reset();
    start_placing(view);
    placing.disk_changed = placing.confirm = false;
    if (placing.base != old_base) {
        // Another file: its lines are not the ones the changes were made on.
        placing.undo.clear();
        placing.redo.clear();
        return;
    }
    if (!can_place(view)) return;
    for (const LineEdit& edit : unsaved) {
        const int gauge = gauge_of_line(layout_of(view), edit.line);
        if (gauge >= 0) set_gauge(view, gauge, edit.numbers);
    }
    // start_placing ran the lint on the numbers as read; this runs it on the changes laid over
    // them.
    relint(view);
}

bool may_close(View& view) {
    Placing& placing = view.placing;
    const size_t count = unsaved_edits(view).size();
    if (!count || placing.closing) return true;
    placing.closing = true;
    placing.message = "The " + lines_text(count) + " are not saved: Ctrl+S saves them; Escape again closes without saving.";
    return false;
}

}  // namespace bench
