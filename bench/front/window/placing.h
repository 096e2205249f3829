// The designer's workbench in the live window on a panel.cfg: its gauges
// selected, moved and resized with the mouse and nudged with the keys, each
// change undone with Ctrl+Z, the lint's findings kept up to date, and the
// changed lines saved with Ctrl+S (bench/core/panel_edit.h). A panel.cfg
// changed on disk since the window read it is not written over without a
// second Ctrl+S, nor reloaded over unsaved changes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/panel_edit.h"
#include "bench/front/window/viewport.h"

namespace bench {

struct View;

// One change of a gauge line's numbers, for Ctrl+Z and Ctrl+Y.
struct Move {
    int line = 0;
    GaugeNumbers before, after;
};

// A gauge being dragged by its body or a corner.
struct Drag {
    int gauge = -1;  // in the layout's gauges
    Grip grip = Grip::none;
    PicturePoint from;   // where the button went down, in window units
    GaugeNumbers start;  // the line's numbers then
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its rectangle then, in window units
};

struct Placing {
    bool on = false;    // key P: the left button places everywhere, no click reaches the module
    int selected = -1;  // in the layout's gauges
    std::optional<Drag> drag;
    std::vector<Move> undo, redo;
    std::string base;                   // the panel.cfg's bytes as last read or saved
    std::map<int, GaugeNumbers> saved;  // each gauge line's numbers in `base`, by line
    std::vector<std::vector<Finding>> findings;  // the lint's, on each gauge's line
    std::vector<Finding> other_findings;          // those on no gauge's line
    bool confirm = false;       // Ctrl+S found the file changed on disk: a second one writes over it
    bool closing = false;       // Escape found unsaved changes: a second one closes
    bool disk_changed = false;  // the file changed on disk while changes were unsaved: not reloaded
    std::string message;        // what the last save, refusal or undo said
};

// Whether the window shows a panel.cfg, whose gauges can be placed.
bool can_place(const View& view);

// After each load: the file's bytes and numbers as read, the findings.
void start_placing(View& view);
// The lint run again on the gauges as they stand.
void relint(View& view);

// The gauge lines whose numbers differ from the file's.
std::vector<LineEdit> unsaved_edits(const View& view);

// The left button down on a gauge (its body or a corner): it is selected and
// a drag starts. Moving the pointer drags it, in whole window units; with
// `shift` a corner keeps the gauge's shape. Releasing ends the drag, one
// change for Ctrl+Z; cancelling (Escape) puts it back.
void press(View& view, GaugeSpot spot, int x, int y);
void drag_to(View& view, int x, int y, bool shift);
void release(View& view);
void cancel_drag(View& view);

// The arrow keys: the selected gauge moved by (dx, dy) window units.
void nudge(View& view, double dx, double dy);

// Ctrl+Z and Ctrl+Y.
void undo(View& view);
void redo(View& view);

// Ctrl+S.
void save_placing(View& view);

// Before a reload of changed files: false (and says why) when the panel.cfg
// changed on disk while changes are unsaved.
bool may_reload(View& view);
// After a reload: the unsaved changes of the build before laid on the fresh
// one, when it read the same file.
void carry_placing(View& view, const std::vector<LineEdit>& unsaved, const std::string& old_base);

// Escape or the close box with unsaved changes: the first says so, the
// second closes.
bool may_close(View& view);

}  // namespace bench
