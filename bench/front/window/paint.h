// Painting the live window: the gauges as `gaugebench render` and `gaugebench
// panel` draw them (the bench's own updating and drawing, bench/sim/run.h,
// bench/sim/panel.h), zoomed and panned, and the text pane beside them.
#pragma once

#include <windows.h>

namespace bench {

struct View;

// Paints the whole client area, through a buffer so that nothing flickers.
void paint(const View& view, HDC target, const RECT& client);

}  // namespace bench
