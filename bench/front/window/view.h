// The live window's state, one part for each job, and what follows every
// input, tick of the clock and reload: the updates, a repaint, the state file.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <string>

#include "bench/front/options.h"
#include "bench/front/window/build.h"
#include "bench/front/window/input.h"
#include "bench/front/window/placing.h"
#include "bench/front/window/state_file.h"
#include "bench/front/window/updates.h"
#include "bench/front/window/viewport.h"

namespace bench {

struct View {
    Build build;          // the module and panel.cfg shown, reloaded when they change
    Clock clock;          // when the gauges update; a replayed flight
    Variables variables;  // the variables listed, the one picked, a value typed
    Events events;        // the key events sent
    Viewport viewport;    // zoom, pan, outlines, the pane
    Hover hover;          // the mouse area and the panel.cfg's gauge under the pointer
    Placing placing;      // the gauges of a panel.cfg placed, undone, saved
    Saving saving;        // key S
    StateFile state;      // --state
    std::string error;    // shown in red until the next successful load
    bool help = false;    // F1: the keys shown over the gauges
    POINT pointer{-1, -1};  // the pointer in the client area; x -1: outside it
    bool tracking = false;  // told when the pointer leaves
    bool focused = false;   // has the keyboard: keys typed now reach it
    HWND window = nullptr;
    std::ostream* err = nullptr;  // load errors also go here, as on the command line
    bool stuck = false;           // a reload's start-up routine did not return: the window ends
};

// Takes the options, loads the first build and sets the values it starts
// from; false, the error written to err as on the command line, if it cannot.
bool open_view(View& view, const Options& options, std::ostream& err);

// The window's title, and the line saying what it shows.
// A path as Windows shows it, with backslashes: in the title and messages.
std::string shown_path(std::string path);
std::string window_title(const View& view);
std::string showing_line(const View& view);

// Makes `count` updates of the gauges shown.
void update_all(View& view, int count);
// After each key, click or reload: the updates made per input (with
// `updates`), a repaint, the state.
void input_done(View& view, bool updates = true);
// Each tick of the window's timer: a reload once the watched files changed
// and settled, and the updates due by the clock.
void tick(View& view);

}  // namespace bench
