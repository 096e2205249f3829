#include "bench/core/panel_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/number.h"
#include "bench/core/text.h"

namespace bench {

namespace {

constexpr double largest = 1e6;  // the largest position or size the reader takes, either way
constexpr double decimals = 1000;  // numbers are written to three decimals

double rounded(double value) { return std::round(value * decimals) / decimals; }

// The gauge line the reader took from line `line`, or nullptr.
const GaugeLine* gauge_at_line(const PanelCfg& cfg, int line) {
    for (const WindowSection& window : cfg.windows)
        for (const GaugeLine& gauge : window.gauges)
            if (gauge.line == line) return &gauge;
    return nullptr;
}

// Where line `number` (1-based) lies in the bytes, its line end left out.
struct LineSpan {
    size_t start = 0, size = 0;
};

std::optional<LineSpan> find_line(std::string_view bytes, int number) {
    size_t start = 0;
    for (int n = 1; n < number; ++n) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > start && bytes[end - 1] == '\r') --end;
    return LineSpan{start, end - start};
}

// One change of the line's text: `size` bytes at `at` become `text`.
struct Change {
    size_t at = 0, size = 0;
    std::string text;
};

// The changes that give a gauge line its new numbers. `read` is what the
// reader took from it: which of its fields are numbers.
std::vector<Change> line_changes(std::string_view line, const GaugeLine& read, const GaugeNumbers& numbers) {
    // As the reader cuts it: the comment off, the value after the first '='.
    const std::string_view content = line.substr(0, std::min(line.find("//"), line.find(';')));
    const size_t value_at = content.find('=') + 1;
    const std::vector<Field> fields = split_commas(content.substr(value_at));
    const std::optional<double> was[] = {read.x, read.y, read.width, read.height};
    const std::optional<double> wanted[] = {numbers.x, numbers.y, numbers.width, numbers.height};
    std::vector<Change> changes;
    size_t last_end = 0;  // the end of the last number's text
    std::string added;    // sizes the line lacks
    for (size_t i = 0; i < 4; ++i) {
        if (was[i]) {
            const Field& field = fields[i + 1];
            const size_t at = value_at + field.text_at;
            last_end = at + field.text.size();
            if (wanted[i] && rounded(*wanted[i]) != *was[i])
                changes.push_back({at, field.text.size(), number_text(*wanted[i])});
        } else if (wanted[i]) {
            // A blank after the comma where the line has one before its Y.
            const Field& y = fields[2];
            added += (y.text_at > y.start ? ", " : ",") + number_text(*wanted[i]);
        }
    }
    if (!added.empty()) changes.push_back({last_end, 0, added});
    return changes;
}

void check_numbers(const GaugeNumbers& numbers, const GaugeLine& read, const std::string& where) {
    const double values[] = {numbers.x, numbers.y, numbers.width.value_or(1), numbers.height.value_or(1)};
    for (const double value : values)
        if (!std::isfinite(value) || std::fabs(value) > largest)
            throw Error(where + "the number " + number_text(value) + " is out of range: positions and sizes are within +-1000000");
    if (numbers.width.value_or(1) <= 0 || numbers.height.value_or(1) <= 0)
        throw Error(where + "a width or height must be more than 0, not " + numbers_text(numbers));
    if (numbers.height && !numbers.width && !read.width)
        throw Error(where + read.key + " gives no width; give W before H (X,Y,W,H)");
}

}  // namespace

GaugeNumbers numbers_of(const GaugeLine& line) {
    return {.x = line.x, .y = line.y, .width = line.width, .height = line.height};
}

void set_numbers(GaugeLine& line, const GaugeNumbers& numbers) {
    line.x = numbers.x, line.y = numbers.y, line.width = numbers.width, line.height = numbers.height;
}

std::string number_text(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", rounded(value) == 0 ? 0.0 : rounded(value));
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
}

std::string numbers_text(const GaugeNumbers& numbers) {
    std::string text = number_text(numbers.x) + ", " + number_text(numbers.y);
    if (numbers.width) text += ", " + number_text(*numbers.width);
    if (numbers.height) text += ", " + number_text(*numbers.height);
    return text;
}

GaugeNumbers read_numbers(std::string_view text) {
    const std::string usage = in_quotes(text) + ": write X,Y or X,Y,W or X,Y,W,H, in the window's size_mm units";
    const std::vector<Field> fields = split_commas(text);
    if (fields.size() < 2 || fields.size() > 4) throw Error(usage);
    std::optional<double> values[4];
    for (size_t i = 0; i < fields.size(); ++i) {
        values[i] = read_number(fields[i].text, plain_decimal);
        if (!values[i]) throw Error(usage + " (" + in_quotes(fields[i].text) + " is not a number)");
    }
    return {.x = *values[0], .y = *values[1], .width = values[2], .height = values[3]};
}

std::string edit_gauge_lines(std::string_view bytes, const std::string& path, const std::vector<LineEdit>& edits) {
    const PanelCfg cfg = parse_panel_cfg(bytes, path);
    struct Placed {
        size_t at = 0;
        Change change;
    };
    std::vector<Placed> all;
    for (const LineEdit& edit : edits) {
        const std::string where = prefix({.file = path, .line = edit.line, .column = 0});
        const GaugeLine* read = gauge_at_line(cfg, edit.line);
        const std::optional<LineSpan> span = find_line(bytes, edit.line);
        if (!read || !span) throw Error(where + "is not a gauge line the simulator reads (gaugeNN=MODULE!GAUGE, X, Y...)");
        check_numbers(edit.numbers, *read, where);
        for (const LineEdit& other : edits)
            if (&other != &edit && other.line == edit.line) throw Error(where + "is edited twice at once");
        for (Change& change : line_changes(bytes.substr(span->start, span->size), *read, edit.numbers))
            all.push_back({span->start + change.at, std::move(change)});
    }
    // From the end backwards, so that each change leaves the places of those before it.
    std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.at > b.at; });
    std::string out(bytes);
    for (const Placed& placed : all) out.replace(placed.at, placed.change.size, placed.change.text);

    // What the reader takes from the result: each edited line with its new numbers.
    const PanelCfg again = parse_panel_cfg(out, path);
    for (const LineEdit& edit : edits) {
        const GaugeLine* read = gauge_at_line(again, edit.line);
        const GaugeLine* before = gauge_at_line(cfg, edit.line);
        GaugeNumbers expected = numbers_of(*before);
        expected.x = rounded(edit.numbers.x), expected.y = rounded(edit.numbers.y);
        if (edit.numbers.width) expected.width = rounded(*edit.numbers.width);
        if (edit.numbers.height) expected.height = rounded(*edit.numbers.height);
        if (!read || numbers_of(*read) != expected || read->gauge != before->gauge || read->param != before->param)
            throw Error(prefix({.file = path, .line = edit.line, .column = 0}) +
                        "the edited line would not read back as " + numbers_text(expected) + "; the file is left as it is");
    }
    return out;
}

std::string backup_path(const std::string& path) { return path + ".bak"; }

void replace_keeping_backup(const std::string& path, std::string_view old_bytes, std::string_view bytes) {
    write_file(backup_path(path), old_bytes, "backup of the panel.cfg");
    write_file(path, bytes, "panel.cfg");
}

}  // namespace bench
