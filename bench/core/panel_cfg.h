// Reading a designer's panel.cfg: the windows it declares, their keys and the
// gauge lines placed on them, each with the line it came from.
//
// The format as the files are written:
// - INI-like text in sections, `[Name]`; section names and keys compare
//   without regard to case; `//` and `;` start a comment anywhere on a line;
//   spaces and tabs around names, `=` and `,` are ignored; CRLF or LF line
//   ends; a UTF-8 byte-order mark is skipped; bytes above 0x7F are kept as
//   they are (Latin-1 titles and comments). A file saved as UTF-16 is named
//   so. A control character outside a comment leaves its line out.
// - `[Window Titles]` lists `WindowNN=Title`. `[WindowNN]` is a 2-D panel
//   window, `[VCockpitNN]` a virtual-cockpit texture.
// - Within a section the first occurrence of a key counts, as Windows' profile
//   reader takes it; a second one is reported. A section named twice is read
//   from its first occurrence only, the same way.
// - Gauge keys are read as the simulator looks them up, gauge00, gauge01, ...
//   gauge99, gauge100, ...; any other key starting with "gauge" is never read
//   and is reported. position= (0-8) and visible= (0 or 1) that cannot be
//   read are reported too; so is a key before any section.
// - `gaugeNN=MODULE!GAUGE, X, Y[, W[, H]][, PARAM]`: MODULE may carry a path,
//   GAUGE may hold spaces, PARAM is the rest of the line after the numbers.
//   A third or fourth field that is not a number starts PARAM, unless it
//   begins like a number (a digit, a sign or a point before a digit): that is
//   a mistyped number and an error.
//
// Line faults are collected as findings rather than thrown, and the line is
// left out, as the simulator leaves it out, so that the rest can be drawn and
// a lint can list all of them; only a file that cannot be read at all throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

enum class Severity { warning, error };

// One thing wrong with a panel.cfg, at a line of it (0: the file as a whole).
struct Finding {
    Severity severity = Severity::warning;
    int line = 0;
    std::string text;
    int column = 0;  // 1-based where one byte is at fault; 0: the line
};

// "PATH:LINE: error: TEXT" or "PATH:LINE:COLUMN: error: TEXT"
// (bench/core/location.h), as compilers write it, so editors can jump there.
std::string format(const Finding& finding, const std::string& path);

struct KeyValue {
    std::string key;  // as written
    std::string value;
    int line = 0;
};

struct GaugeLine {
    int line = 0;
    std::string key;          // "gauge03", as written
    int index = 0;            // 3
    std::string module_path;  // "../DLLs/Other", as written
    std::string module;       // "Other": the file name, without a path
    std::string gauge;        // the gauge's name, spaces kept
    double x = 0, y = 0;
    std::optional<double> width, height;
    std::string param;
};

enum class WindowKind { window, vcockpit };

struct WindowSize {
    double width = 0;
    std::optional<double> height;
};

struct WindowSection {
    std::string section;  // "Window00", as written in its header
    WindowKind kind = WindowKind::window;
    int number = 0;
    int line = 0;               // of its header
    std::string title;          // from [Window Titles], if listed there
    std::vector<KeyValue> keys;  // every key but the gauge lines, first occurrences
    std::vector<GaugeLine> gauges;  // in file order

    // The keys the bench reads, parsed.
    std::optional<KeyValue> file;       // file=
    std::optional<KeyValue> file_1024;  // file_1024=, preferred when present
    std::optional<WindowSize> size_mm;
    std::optional<WindowSize> pixel_size;          // both given
    std::optional<unsigned> background_colour;     // 0xRRGGBB

    // The key's entry (case-insensitive name), or nullptr.
    const KeyValue* find(std::string_view key) const;
    // The background file named, file_1024= before file=, or nullptr.
    const KeyValue* background() const { return file_1024 ? &*file_1024 : file ? &*file : nullptr; }
};

struct PanelCfg {
    std::string path;
    std::string folder;  // where relative names are looked up, "" or ending in '/'
    std::vector<WindowSection> windows;  // in file order
    std::vector<KeyValue> titles;  // the [Window Titles] entries
    std::vector<Finding> findings;  // of reading, in line order
    bool has_errors() const;
};

// Reads a panel.cfg from text (`path` names it in findings and gives the
// folder). Never throws: every fault is a finding.
PanelCfg parse_panel_cfg(std::string_view text, const std::string& path);

// Reads the file. Throws Error when it does not exist, is a folder, is not
// text, or declares no window.
PanelCfg read_panel_cfg(const std::string& path);
// The same from the file's bytes: throws Error "PATH: is saved as UTF-16; ...",
// "PATH: is not a text file; ...", or "PATH[:LINE]: ... declares no window"
// naming the fault that kept a window from being read.
PanelCfg panel_cfg_from_bytes(std::string_view bytes, const std::string& path);

// The window `name` picks: a section name (Window00, vcockpit01, any case), a
// number (WindowNN) or a title; the first [WindowNN] (else the first window)
// when `name` is empty. Throws Error listing the windows there are.
const WindowSection& pick_window(const PanelCfg& cfg, const std::string& name);

}  // namespace bench
