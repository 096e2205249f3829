/*
 * Supplies the key help as one constant table, handed out as a read-only span so callers share the
 * same rows and nothing is built per call.
 */
#include "bench/front/window_keys.h"

namespace bench {

std::span<const KeyHelp> window_keys() {
    // Static storage is what keeps the returned span valid after the function ends; an automatic
    // array would leave it dangling. Adjacent string literals join into one, so a piece that
    // continues on the next row must keep its own trailing space. A comma left out between a row's
    // two texts would join them into keys and leave what null.
    static constexpr KeyHelp keys[] = {
        {"F1, ?", "these keys (again: hidden)"},
        {"Escape", "closes this help, cancels a drag, clears a value typed, drops the gauge selected; then closes "
                   "the window (twice with changes unsaved)"},
        {"F", "1:1, and back to the whole panel fitted to the window"},
        {"Z, Ctrl+wheel", "zoom 1x-4x; right-drag pans when the panel is larger than the window"},
        {"H", "hides or shows the pane; Tab turns its page: the gauges or the simulation"},
        {"Left button", "on a gauge's mouse area the module gets the click, unless placing mode is on; elsewhere "
                        "on a gauge it selects and drags it; on a corner of the gauge selected it resizes it (Shift "
                        "keeps its shape)"},
        {"P", "placing mode: the left button places everywhere, no click reaches the module"},
        {"Arrows", "move the gauge selected 1 unit (Shift 10); with none, Up/Down pick a variable and Left/Right "
                   "change it by 1 (Shift 10, Ctrl 100)"},
        {"Ctrl+Z, Ctrl+Y", "undo, redo a move or resize"},
        {"Ctrl+S", "saves the gauge lines changed into the panel.cfg, its other bytes as they were (the old "
                   "file kept as .bak); once more to write over a file changed on disk"},
        {"0-9 . - + n i", "type a value for the variable picked, in either unit (75 C, 150 mph), and Enter sets "
                          "it; the wheel over the list changes it by 1 (Shift 10)"},
        {"A", "outlines the mouse areas; their labels where they fit, from 2x zoom"},
        {"S", "saves the variables' values, as --values reads them"},
        {"Space", "with --replay: pauses the flight, and plays it on"},
        {"R, Home", "with --replay: plays the flight again from its start"},
        {"[ ]", "with --replay: one update back, forward (pausing it)"},
        {"PageUp, PageDown", "with --replay: 5 s back, forward"},
    };
    // The span takes its length from the array, so a new row needs no count changed.
    return keys;
}

}  // namespace bench
