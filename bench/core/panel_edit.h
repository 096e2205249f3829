// Placing gauges by editing a panel.cfg: only the numbers of the gauge lines
// that move change, every other byte (comments, order, spacing, case, unknown
// keys, CRLF, a byte-order mark) stays as it was; the file as it was is kept
// beside it as PANEL.CFG.bak.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/panel_cfg.h"

namespace bench {

// The numbers of a gauge line: its position and the size it gives, if any.
struct GaugeNumbers {
    double x = 0, y = 0;
    std::optional<double> width = {}, height = {};
    bool operator==(const GaugeNumbers&) const = default;
};

GaugeNumbers numbers_of(const GaugeLine& line);
void set_numbers(GaugeLine& line, const GaugeNumbers& numbers);

// A number as an edit writes it: "12", "-3", "10.5" (three decimals at most).
std::string number_text(double value);
// "20, 10, 90".
std::string numbers_text(const GaugeNumbers& numbers);

// "X,Y[,W[,H]]", as the place command takes it. Throws Error saying what to write.
GaugeNumbers read_numbers(std::string_view text);

// New numbers for the gauge line at `line` (1-based, as GaugeLine::line).
struct LineEdit {
    int line = 0;
    GaugeNumbers numbers;
};

// The panel.cfg's bytes with each edited gauge line's X and Y set, and W and
// H where the edit gives them (a size the line lacks is added after its last
// number; one the edit leaves out stays as written). A number whose value does
// not change keeps its text. Throws Error naming `path` and the line when it
// is not a gauge line the reader takes, or a number is out of range.
std::string edit_gauge_lines(std::string_view bytes, const std::string& path, const std::vector<LineEdit>& edits);

// Replaces the file at `path`, whose bytes were `old_bytes`, with `bytes`:
// `old_bytes` go to PATH.bak, then `bytes` replace the file at once
// (AtomicFile). Throws Error naming the file that could not be written.
void replace_keeping_backup(const std::string& path, std::string_view old_bytes, std::string_view bytes);

// "PATH.bak".
std::string backup_path(const std::string& path);

}  // namespace bench
