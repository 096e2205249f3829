#include "bench/core/panel_cfg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/number.h"
#include "bench/core/text.h"

namespace bench {

std::string format(const Finding& finding, const std::string& path) {
    const char* severity = finding.severity == Severity::error ? "error: " : "warning: ";
    return prefix({.file = path, .line = finding.line, .column = 0}) + severity + finding.text;
}

const KeyValue* WindowSection::find(std::string_view key) const {
    for (const KeyValue& entry : keys)
        if (same_name(entry.key, key)) return &entry;
    return nullptr;
}

bool PanelCfg::has_errors() const {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::error; });
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "Window07" -> 7 for prefix "window"; -1 when the name is not the prefix
// followed by digits only.
int numbered(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !same_name(name.substr(0, prefix.size()), prefix)) return -1;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), is_digit)) return -1;
    return int(*read_integer(digits, false));
}

// The key the simulator looks up for number n: two digits at least.
std::string key_for(std::string_view prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*s%02d", int(prefix.size()), prefix.data(), n);
    return text;
}

// A field that starts the way a number does.
bool looks_numeric(std::string_view field) {
    if (field.empty()) return false;
    size_t i = field[0] == '+' || field[0] == '-' ? 1 : 0;
    if (i < field.size() && field[i] == '.') ++i;
    return i < field.size() && is_digit(field[i]);
}

// Largest position or size the bench takes, either way.
constexpr double largest = 1e6;

// A plain decimal number ("12", "-3", "10.5") within +-largest, nothing else
// (no hex, exponent, inf, nan).
std::optional<double> number(std::string_view field) {
    const std::optional<double> value = read_number(field, plain_decimal);
    if (!value || std::fabs(*value) > largest) return std::nullopt;
    return value;
}

class Reader {
public:
    Reader(PanelCfg& cfg) : cfg_(cfg) {}

    void line(std::string_view text, int number) {
        line_ = number;
        // A comment runs from the first // or ; to the end of the line.
        const size_t slashes = text.find("//"), semicolon = text.find(';');
        text = trim(text.substr(0, std::min(slashes, semicolon)));
        if (text.empty()) return;
        if (text.front() == '[') return section(text);
        if (section_ == Section::other || section_ == Section::none) return;
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos || trim(text.substr(0, equals)).empty()) {
            warn(in_quotes(text) + " is not KEY=VALUE; the line is ignored");
            return;
        }
        const std::string_view key = trim(text.substr(0, equals)), value = trim(text.substr(equals + 1));
        if (section_ == Section::titles) return title(key, value);
        if (section_ == Section::window) return window_key(key, value);
    }

    void finish() {
        for (WindowSection& window : cfg_.windows) {
            interpret(window);
            check_numbering(window);
        }
        std::vector<std::pair<int, int>> titled;  // window number, line
        for (const KeyValue& entry : cfg_.titles) {
            const int n = numbered(entry.key, "window");
            titled.push_back({n, entry.line});
            auto window = std::find_if(cfg_.windows.begin(), cfg_.windows.end(),
                                       [&](const WindowSection& w) { return w.kind == WindowKind::window && w.number == n; });
            if (window == cfg_.windows.end())
                add(Severity::warning, entry.line,
                    "[Window Titles] lists " + entry.key + " but there is no [" + entry.key + "] section");
            else
                window->title = entry.value;
        }
        report_gaps(titled, "[Window Titles]", "Window", "windows");
        std::stable_sort(cfg_.findings.begin(), cfg_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
    }

private:
    enum class Section { none, other, titles, window };

    void add(Severity severity, int line, std::string text) { cfg_.findings.push_back({severity, line, std::move(text)}); }
    void warn(std::string text) { add(Severity::warning, line_, std::move(text)); }
    void fail(std::string text) { add(Severity::error, line_, std::move(text)); }

    void section(std::string_view text) {
        const size_t close = text.find(']');
        section_ = Section::other;
        window_ = -1;
        if (close == std::string_view::npos) {
            fail(in_quotes(text) + " opens a section but has no closing ]; write [" + std::string(trim(text.substr(1))) +
                 "]");
            return;
        }
        const std::string_view name = trim(text.substr(1, close - 1));
        if (same_name(name, "Window Titles")) {
            if (titles_line_)
                warn("a second [Window Titles] section; the simulator reads the first, line " +
                     std::to_string(titles_line_));
            else
                section_ = Section::titles, titles_line_ = line_;
            return;
        }
        WindowKind kind = WindowKind::window;
        int n = numbered(name, "window");
        if (n < 0) kind = WindowKind::vcockpit, n = numbered(name, "vcockpit");
        if (n < 0) return;  // a section the bench does not read
        for (const WindowSection& other : cfg_.windows)
            if (other.kind == kind && other.number == n) {
                warn("a second [" + std::string(name) + "] section; the simulator reads the first, line " +
                     std::to_string(other.line) + ", and ignores this one");
                return;
            }
        WindowSection window;
        window.section = std::string(name), window.kind = kind, window.number = n, window.line = line_;
        cfg_.windows.push_back(std::move(window));
        section_ = Section::window;
        window_ = int(cfg_.windows.size()) - 1;
    }

    void title(std::string_view key, std::string_view value) {
        if (numbered(key, "window") < 0) {
            warn("[Window Titles] holds WindowNN=Title lines; " + in_quotes(key) + " is ignored");
            return;
        }
        for (const KeyValue& entry : cfg_.titles)
            if (same_name(entry.key, key)) {
                warn(std::string(key) + " is given twice in [Window Titles]; the first, line " +
                     std::to_string(entry.line) + ", counts");
                return;
            }
        cfg_.titles.push_back({std::string(key), std::string(value), line_});
    }

    void window_key(std::string_view key, std::string_view value) {
        WindowSection& window = cfg_.windows[size_t(window_)];
        const int gauge = numbered(key, "gauge");
        if (gauge >= 0) {
            for (const GaugeLine& other : window.gauges)
                if (same_name(other.key, key)) {
                    warn(std::string(key) + " is given twice in [" + window.section + "]; the simulator reads only the first, line " +
                         std::to_string(other.line));
                    return;
                }
            if (!same_name(key, key_for("gauge", gauge)))
                warn(std::string(key) + " is never read: the simulator looks for " + key_for("gauge", gauge));
            if (auto parsed = gauge_line(key, value, gauge)) window.gauges.push_back(std::move(*parsed));
            return;
        }
        if (const KeyValue* first = window.find(key)) {
            warn(std::string(key) + " is given twice in [" + window.section + "]; the first, line " +
                 std::to_string(first->line) + ", counts");
            return;
        }
        window.keys.push_back({std::string(key), std::string(value), line_});
    }

    std::optional<GaugeLine> gauge_line(std::string_view key, std::string_view value, int index) {
        const std::string usage = "; write " + std::string(key) + "=MODULE!GAUGE, X, Y[, W[, H]]";
        const std::vector<Field> fields = split_commas(value);
        const std::string_view name = fields[0].text;
        const size_t bang = name.find('!');
        if (bang == std::string_view::npos || trim(name.substr(0, bang)).empty() || trim(name.substr(bang + 1)).empty()) {
            fail(std::string(key) + ": " + in_quotes(name) + " is not MODULE!GAUGE" + usage);
            return std::nullopt;
        }
        GaugeLine gauge;
        gauge.line = line_, gauge.key = std::string(key), gauge.index = index;
        gauge.module_path = std::string(trim(name.substr(0, bang)));
        gauge.gauge = std::string(trim(name.substr(bang + 1)));
        const size_t slash = gauge.module_path.find_last_of("/\\");
        gauge.module = slash == std::string::npos ? gauge.module_path : gauge.module_path.substr(slash + 1);
        if (fields.size() < 3) {
            fail(std::string(key) + ": " + gauge.gauge + " needs a position X, Y after its name" + usage);
            return std::nullopt;
        }
        const char* const names[] = {"", "X", "Y", "width W", "height H"};
        std::optional<double> values[5];
        size_t i = 1;
        for (; i < fields.size() && i <= 4; ++i) {
            const std::string_view field = fields[i].text;
            values[i] = number(field);
            if (values[i]) {
                if (i >= 3 && *values[i] <= 0) {
                    fail(std::string(key) + ": the " + names[i] + " " + in_quotes(field) + " must be more than 0" + usage);
                    return std::nullopt;
                }
                continue;
            }
            if (i >= 3 && !field.empty() && !looks_numeric(field)) break;  // PARAM starts here
            fail(std::string(key) + ": " + (field.empty() ? "the " + std::string(names[i]) + " is empty"
                                                           : "the " + std::string(names[i]) + " " + in_quotes(field) +
                                                                 " is not a number within +-1000000") +
                 usage);
            return std::nullopt;
        }
        gauge.x = *values[1];
        gauge.y = *values[2];
        gauge.width = values[3];
        gauge.height = values[4];
        if (i < fields.size()) gauge.param = std::string(trim(value.substr(fields[i].start)));
        return gauge;
    }

    // Numbers separated by commas, `need` of them at least and `most` at most.
    std::optional<std::vector<double>> numbers(const KeyValue& entry, size_t need, size_t most, const std::string& form) {
        std::vector<double> values;
        for (const Field& field : split_commas(entry.value)) {
            const auto value = number(field.text);
            if (!value || *value <= 0 || values.size() == most) {
                values.clear();
                break;
            }
            values.push_back(*value);
        }
        if (values.size() >= need) return values;
        add(Severity::error, entry.line, entry.key + "=" + entry.value + " cannot be read; write " + entry.key + "=" + form);
        return std::nullopt;
    }

    void interpret(WindowSection& window) {
        for (const KeyValue& entry : window.keys) {
            const std::string key = lower(entry.key);
            if (key == "file") {
                window.file = entry;
            } else if (key == "file_1024") {
                window.file_1024 = entry;
            } else if (key == "size_mm") {
                if (auto v = numbers(entry, 1, 2, "W,H (or W alone)"))
                    window.size_mm = WindowSize{(*v)[0], v->size() > 1 ? std::optional((*v)[1]) : std::nullopt};
            } else if (key == "pixel_size") {
                if (auto v = numbers(entry, 2, 2, "W,H")) window.pixel_size = WindowSize{(*v)[0], (*v)[1]};
            } else if (key == "background_color") {
                unsigned rgb = 0;
                int parts = 0;
                for (const Field& field : split_commas(entry.value)) {
                    const auto value = number(field.text);
                    if (!value || *value < 0 || *value > 255 || *value != int(*value) || parts == 3) {
                        parts = -1;
                        break;
                    }
                    rgb = rgb << 8 | unsigned(*value);
                    ++parts;
                }
                if (parts == 3)
                    window.background_colour = rgb;
                else
                    add(Severity::error, entry.line,
                        entry.key + "=" + entry.value + " cannot be read; write " + entry.key + "=R,G,B, each 0-255");
            }
        }
    }

    void check_numbering(const WindowSection& window) {
        std::vector<std::pair<int, int>> numbers;
        for (const GaugeLine& gauge : window.gauges) numbers.push_back({gauge.index, gauge.line});
        report_gaps(numbers, "[" + window.section + "]", "gauge", "gauges");
    }

    // The simulator reads NAME00, NAME01, ... and may stop at the first one
    // missing; reports each gap at the first line after it.
    void report_gaps(std::vector<std::pair<int, int>> numbers, const std::string& where, const std::string& prefix,
                     const std::string& plural) {
        std::sort(numbers.begin(), numbers.end());
        int expected = 0;
        for (const auto& [n, line] : numbers) {
            if (n > expected) {
                const std::string missing = key_for(prefix, expected) +
                                            (n - 1 > expected ? " to " + key_for(prefix, n - 1) + " are" : " is");
                add(Severity::warning, line,
                    where + ": " + missing + " missing; the simulator may stop reading at the gap, so " +
                        key_for(prefix, n) + " and the " + plural + " after it may never be shown");
            }
            expected = std::max(expected, n + 1);
        }
    }

    PanelCfg& cfg_;
    int line_ = 0;
    Section section_ = Section::none;
    int window_ = -1;
    int titles_line_ = 0;
};

}  // namespace

PanelCfg parse_panel_cfg(std::string_view text, const std::string& path) {
    PanelCfg cfg;
    cfg.path = path;
    const size_t slash = path.find_last_of("/\\");
    cfg.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader reader(cfg);
    int number = 0;
    while (!text.empty() || number == 0) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        reader.line(line, ++number);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    reader.finish();
    return cfg;
}

PanelCfg read_panel_cfg(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(file_path(path), error);
    if (!fs::exists(status)) throw Error(path + ": no such file; give the path of the aircraft's panel.cfg");
    if (fs::is_directory(status))
        throw Error(path + ": is a folder; give the panel.cfg inside it (" +
                    utf8((file_path(path) / "panel.cfg").generic_u8string()) + ")");
    std::string text;
    try {
        text = read_file(path, "panel.cfg");
    } catch (const Error&) {
        throw Error(path + ": cannot be read; check its permissions");
    }
    // Text holds no NUL and few control characters; Latin-1 and UTF-8 bytes are fine.
    const size_t control = size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (unsigned char)c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1a;
    }));
    if (text.find('\0') != std::string::npos || control * 50 > text.size())
        throw Error(path + ": is not a text file; give the aircraft's panel.cfg, a text file of [Window..] sections");
    PanelCfg cfg = parse_panel_cfg(text, path);
    if (cfg.windows.empty())
        throw Error(path + ": declares no window; a panel.cfg needs a [Window00] section (or [VCockpit01]) with "
                    "gaugeNN= lines");
    return cfg;
}

const WindowSection& pick_window(const PanelCfg& cfg, const std::string& name) {
    if (name.empty()) {
        for (const WindowSection& window : cfg.windows)
            if (window.kind == WindowKind::window) return window;
        return cfg.windows.at(0);
    }
    for (const WindowSection& window : cfg.windows)
        if (same_name(window.section, name)) return window;
    if (std::all_of(name.begin(), name.end(), is_digit) && name.size() <= 4)
        for (const WindowSection& window : cfg.windows)
            if (window.kind == WindowKind::window && window.number == *read_integer(name, false)) return window;
    for (const WindowSection& window : cfg.windows)
        if (!window.title.empty() && same_name(window.title, name)) return window;
    std::string known;
    for (const WindowSection& window : cfg.windows)
        known += (known.empty() ? "" : ", ") + window.section + (window.title.empty() ? "" : " (" + window.title + ")");
    throw Error(cfg.path + ": has no window " + in_quotes(name) + "; it has " + known);
}

}  // namespace bench
