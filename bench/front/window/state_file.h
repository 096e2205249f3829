// The live window's state file (--state FILE), which the tests read to wait
// for each step instead of timing it: rewritten whole after every input,
// reload and (with the clock running) update. One line per fact:
//
//   inputs N                       inputs handled so far
//   loads N                        successful loads of the module
//   zoom K
//   origin X Y                     the client area's top-left on the screen
//   gauge NAME X Y W H             where a gauge lies in the picture, unzoomed
//   needle NAME needle 0xID DEG    each needle of the gauge above and its direction
//   frame NAME 0xID                each icon's bitmap shown
//   dial NAME READING              each needle's dial reading, "149.6 mph"
//   var TOKEN VALUE                each variable listed, in the simulator's unit
//   selected TOKEN
//   event LINE                     each key event listed, newest first
//   hover NAME row R cursor C      the mouse area under the pointer, if any
//   outlines on|off
//   saved PATH                     once key S has saved the values
//   replay N                       updates made of a replayed flight
//   error TEXT                     the error shown, or nothing
//   stopped TEXT                   each stopped gauge's error
//   client W H                     the client area's size
//   viewport W H                   the gauges' part of it
//   fit on|off                     the zoom fitted to it
//   pan X Y
//   pane gauges|simulation|hidden
//   help on|off
//   cursor UX UY PX PY             the pointer on the picture: window units, background pixels
//   with a panel.cfg:
//   units KX KY                    background pixels per window unit
//   placing on|off
//   chosen KEY                     the gauge selected, if any
//   line KEY LINE X Y [W [H]]      each gauge line's numbers as shown
//   finding KEY LINE warning|error TEXT   the lint's findings on each gauge line
//   unsaved N                      gauge lines changed and not saved
//   undo N                         changes Ctrl+Z can undo
//   message TEXT                   what the last save, undo or refusal said
#pragma once

#include <string>

namespace bench {

struct View;

struct StateFile {
    std::string path;  // "": none written
    int inputs = 0;    // inputs handled, written as "inputs N"
};

void write_state(const View& view);

}  // namespace bench
