/*
 * Turns the text of a panel.cfg into a PanelCfg: windows with their gauges and keys, window
 * titles, and a list of findings sorted by line. read_panel_cfg loads the file and hands its bytes
 * to panel_cfg_from_bytes, which throws when they are not usable text or declare no window;
 * parse_panel_cfg between them does the reading and records problems as findings instead. There a
 * Reader takes the lines one by one, remembering the section it is in, and its finish() must run
 * once after the last line, since titles, key values and numbering gaps can only be judged when
 * everything has been seen. pick_window then selects one window of the result by section, number
 * or title.
 */
#include "bench/core/panel_cfg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/number.h"
#include "bench/core/text.h"

namespace bench {

std::string format(const Finding& finding, const std::string& path) {
    const char* severity = finding.severity == Severity::error ? "error: " : "warning: ";
    return prefix({.file = path, .line = finding.line, .column = finding.column}) + severity + finding.text;
}

// Names compare through same_name, and the first match wins. The pointer leads into `keys`, so it
// lasts only until that vector changes; nullptr means the section does not give the key.
const KeyValue* WindowSection::find(std::string_view key) const {
    for (const KeyValue& entry : keys)
        if (same_name(entry.key, key)) return &entry;
    return nullptr;
}

// Warnings alone do not count, so a configuration with findings can still return false here.
bool PanelCfg::has_errors() const {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::error; });
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Highest number of a window or gauge key the bench reads.
constexpr int highest_number = 99999;

// "Window07" -> 7 for prefix "window"; -1 when the name is not the prefix
// followed by digits only, -2 when the digits are beyond highest_number.
int numbered(std::string_view name, std::string_view prefix) {
    // A name no longer than the prefix has no digits at all, so a bare "window" gives -1 too; this
    // also keeps digits.front() below from meeting an empty view.
    if (name.size() <= prefix.size() || !same_name(name.substr(0, prefix.size()), prefix)) return -1;
    std::string_view digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), is_digit)) return -1;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // With leading zeros gone, the length alone shows a number that is too big. It is tested
    // first, so read_integer sees five digits at most and its result can be dereferenced:
    // "gauge00012" gives 12, "gauge123456" gives -2.
    if (digits.size() > 5 || *read_integer(digits, false) > highest_number) return -2;
    return int(*read_integer(digits, false));
}

// The key the simulator looks up for number n: two digits at least.
std::string key_for(std::string_view prefix, int n) {
    char text[32];
    // The prefix is a view with no terminating zero to rely on, so its length is passed as the
    // precision. %02d pads but never cuts: 7 gives "window07", 100 gives "window100".
    std::snprintf(text, sizeof text, "%.*s%02d", int(prefix.size()), prefix.data(), n);
    return text;
}

// A field that starts the way a number does.
bool looks_numeric(std::string_view field) {
    // Looks only at an optional sign, an optional point and one digit, so "-.5" and "12abc" pass
    // while "+x" and "." do not. gauge_line uses it to tell a mistyped size, which is an error,
    // from the start of the parameter text.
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
    // The form without special values keeps NaN out, which would slip past the comparison with
    // `largest`, as any comparison with NaN is false.
    const std::optional<double> value = read_number(field, plain_decimal);
    if (!value || std::fabs(*value) > largest) return std::nullopt;
    return value;
}

// Reads one file into the PanelCfg it is given, which must outlive it. The current window is kept
// as an index and not as a pointer, because cfg_.windows may move its elements when a later
// section is added.
class Reader {
public:
    Reader(PanelCfg& cfg) : cfg_(cfg) {}

    void line(std::string_view text, int number) {
        line_ = number;
        // A comment runs from the first // or ; to the end of the line; nothing
        // in it is read, control characters included.
        const size_t slashes = text.find("//"), semicolon = text.find(';');
        // npos is the largest size_t, so min picks whichever mark comes first, and the whole line
        // when neither is present.
        text = text.substr(0, std::min(slashes, semicolon));
        // Tested before trimming, so that the offset still counts from the start of the line; the
        // column reported is that offset plus one.
        if (const size_t control = control_at(text); control != std::string_view::npos) {
            add(Severity::error, line_, control_fault(text[control]) + "; the line is left out", int(control) + 1);
            return;
        }
        text = trim(text);
        if (text.empty()) return;
        if (text.front() == '[') return section(text);
        // Keys of a section that is not read, or that was refused as a duplicate, are dropped here
        // without a finding, whatever they look like.
        if (section_ == Section::other) return;
        const size_t equals = text.find('=');
        // Only the first = separates, so a value may hold further ones. An empty value is
        // accepted, an empty key is not.
        if (equals == std::string_view::npos || trim(text.substr(0, equals)).empty()) {
            warn(in_quotes(text) + " is not KEY=VALUE; the line is ignored");
            return;
        }
        const std::string_view key = trim(text.substr(0, equals)), value = trim(text.substr(equals + 1));
        if (section_ == Section::none) return warn(std::string(key) + "= comes before any [section]; the simulator ignores it");
        if (section_ == Section::titles) return title(key, value);
        if (section_ == Section::window) return window_key(key, value);
    }

    // Works on the collected entries, not on the current line, so its findings must carry the line
    // of the entry they concern; warn() and fail() would name the last line of the file.
    void finish() {
        for (WindowSection& window : cfg_.windows) {
            interpret(window);
            check_numbering(window);
        }
        std::vector<std::pair<int, int>> titled;  // window number, line
        for (const KeyValue& entry : cfg_.titles) {
            // Never negative here: title() lets in only keys whose number could be read.
            const int n = numbered(entry.key, "window");
            titled.push_back({n, entry.line});
            // Looks up the plain window kind only, so a [VCockpitNN] section never receives a
            // title. The lookup has to wait until now because the titles may stand before the
            // windows they name.
            const auto window = window_at_.find({WindowKind::window, n});
            if (window == window_at_.end())
                add(Severity::warning, entry.line,
                    "[Window Titles] lists " + entry.key + " but there is no [" + entry.key + "] section");
            else
                cfg_.windows[window->second].title = entry.value;
        }
        report_gaps(titled, "[Window Titles]", "Window", "windows");
        // The findings added by finish() come after those of the line pass; sorting brings them
        // back into file order, and the stable sort keeps findings of one line in the order they
        // were made.
        std::stable_sort(cfg_.findings.begin(), cfg_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
    }

private:
    enum class Section { none, other, titles, window };

    // Column 0 is used where a finding concerns the line and no single place in it.
    void add(Severity severity, int line, std::string text, int column = 0) {
        cfg_.findings.push_back({.severity = severity, .line = line, .text = std::move(text), .column = column});
    }
    void warn(std::string text) { add(Severity::warning, line_, std::move(text)); }
    void fail(std::string text) { add(Severity::error, line_, std::move(text)); }

    void section(std::string_view text) {
        const size_t close = text.find(']');
        // Set before anything is checked, so that each early return below leaves the following
        // keys skipped instead of adding them to the previous section.
        section_ = Section::other;
        window_ = -1;
        if (close == std::string_view::npos) {
            fail(in_quotes(text) + " opens a section but has no closing ]; write [" + std::string(trim(text.substr(1))) +
                 "] (the simulator skips the line, and the keys after it belong to no section it reads)");
            return;
        }
        const std::string_view name = trim(text.substr(1, close - 1));
        if (same_name(name, "Window Titles")) {
            // Lines are counted from 1, so 0 in titles_line_ means no titles section has been met.
            if (titles_line_)
                warn("a second [Window Titles] section; the simulator reads the first, line " +
                     std::to_string(titles_line_));
            else
                section_ = Section::titles, titles_line_ = line_;
            return;
        }
        WindowKind kind = WindowKind::window;
        int n = numbered(name, "window");
        // Only -1, a different name, leads to the second prefix. A -2 is kept, so that
        // [Window123456] gets its own warning below instead of being passed over as an unknown
        // section.
        if (n == -1) kind = WindowKind::vcockpit, n = numbered(name, "vcockpit");
        if (n == -2) return warn("[" + std::string(name) + "] is numbered beyond " + std::to_string(highest_number) +
                                 "; the bench does not read it");
        if (n < 0) return;  // a section the bench does not read
        // Sections are the same when kind and number agree, not when the spelling does: [Window0]
        // after [Window00] is a duplicate, while [VCockpit01] and [Window01] stand side by side.
        if (const auto other = window_at_.find({kind, n}); other != window_at_.end()) {
            warn("a second [" + std::string(name) + "] section; the simulator reads the first, line " +
                 std::to_string(cfg_.windows[other->second].line) + ", and ignores this one");
            return;
        }
        WindowSection window;
        window.section = std::string(name), window.kind = kind, window.number = n, window.line = line_;
        // The size before the push is the index the new window will get, so this line must stay
        // ahead of push_back.
        window_at_[{kind, n}] = cfg_.windows.size();
        cfg_.windows.push_back(std::move(window));
        section_ = Section::window;
        window_ = int(cfg_.windows.size()) - 1;
    }

    void title(std::string_view key, std::string_view value) {
        const int n = numbered(key, "window");
        // The number alone is not enough, the spelling must be the one looked up: Window1 and
        // Window001 both give 1 but differ from window01, so both are ignored.
        if (n < 0 || !same_name(key, key_for("window", n))) {
            warn("[Window Titles] holds WindowNN=Title lines; " + in_quotes(key) + " is ignored");
            return;
        }
        if (const auto first = title_line_.find(n); first != title_line_.end()) {
            warn(std::string(key) + " is given twice in [Window Titles]; the first, line " + std::to_string(first->second) +
                 ", counts");
            return;
        }
        title_line_[n] = line_;
        cfg_.titles.push_back({std::string(key), std::string(value), line_});
    }

    void window_key(std::string_view key, std::string_view value) {
        // Stays valid through this method, since only section() adds to cfg_.windows. It is
        // reached only in the window state, where window_ is a real index.
        WindowSection& window = cfg_.windows[size_t(window_)];
        const int gauge = numbered(key, "gauge");
        // The second test catches names such as gaugeA, which numbered() calls -1 but which are
        // plainly meant as gauge lines. A key that is just "gauge" goes on as an ordinary key.
        if (gauge != -1 || (key.size() > 5 && same_name(key.substr(0, 5), "gauge"))) {
            // Only gauge00, gauge01, ... gauge99, gauge100, ... are read.
            if (gauge < 0 || !same_name(key, key_for("gauge", gauge))) {
                warn(std::string(key) + " is never read: the simulator looks for " +
                     (gauge >= 0 ? key_for("gauge", gauge) : std::string("gauge00, gauge01, ...")) + "; the line is left out");
                return;
            }
            if (const auto first = gauge_line_.find({window_, gauge}); first != gauge_line_.end()) {
                warn(std::string(key) + " is given twice in [" + window.section + "]; the simulator reads only the first, line " +
                     std::to_string(first->second));
                return;
            }
            // Noted before the line is parsed, so a first line that turns out faulty still holds
            // its number and a later one with the same number is reported as a repeat, not taken
            // in its place.
            gauge_line_[{window_, gauge}] = line_;
            if (auto parsed = gauge_line(key, value, gauge)) window.gauges.push_back(std::move(*parsed));
            return;
        }
        // The map compares exactly, so keys are stored in lower case to find a repeat in other
        // letters. Since repeats never reach window.keys, interpret() meets each name once per
        // window.
        if (const auto first = key_line_.find({window_, lower(key)}); first != key_line_.end()) {
            warn(std::string(key) + " is given twice in [" + window.section + "]; the first, line " +
                 std::to_string(first->second) + ", counts");
            return;
        }
        key_line_[{window_, lower(key)}] = line_;
        window.keys.push_back({std::string(key), std::string(value), line_});
    }

    // Splits the value at commas and reads the fields from left to right. The first fault is
    // recorded as an error with the usage text and gives nullopt, so no half-read gauge reaches
    // the window.
    std::optional<GaugeLine> gauge_line(std::string_view key, std::string_view value, int index) {
        const std::string usage = "; write " + std::string(key) + "=MODULE!GAUGE, X, Y[, W[, H]]";
        const std::vector<Field> fields = split_commas(value);
        const std::string_view name = fields[0].text;
        // The first ! separates module from gauge; blanks around either part are dropped, and a
        // part left empty by that counts as missing.
        const size_t bang = name.find('!');
        if (bang == std::string_view::npos || trim(name.substr(0, bang)).empty() || trim(name.substr(bang + 1)).empty()) {
            fail(std::string(key) + ": " + in_quotes(name) + " is not MODULE!GAUGE" + usage);
            return std::nullopt;
        }
        GaugeLine gauge;
        gauge.line = line_, gauge.key = std::string(key), gauge.index = index;
        gauge.module_path = std::string(trim(name.substr(0, bang)));
        gauge.gauge = std::string(trim(name.substr(bang + 1)));
        // Either slash ends a folder, so "sub\mod" gives the module "mod"; module_path keeps the
        // whole text.
        const size_t slash = gauge.module_path.find_last_of("/\\");
        gauge.module = slash == std::string::npos ? gauge.module_path : gauge.module_path.substr(slash + 1);
        if (fields.size() < 3) {
            fail(std::string(key) + ": " + gauge.gauge + " needs a position X, Y after its name" + usage);
            return std::nullopt;
        }
        // Indexed by field number, like `values` below; entry 0 stands for the gauge name and is
        // never used.
        const char* const names[] = {"", "X", "Y", "width W", "height H"};
        std::optional<double> values[5];
        size_t i = 1;
        // `i` outlives the loop because it then marks the first field that is not position or
        // size, which is where the parameter starts.
        for (; i < fields.size() && i <= 4; ++i) {
            const std::string_view field = fields[i].text;
            values[i] = number(field);
            if (values[i]) {
                // Only sizes must be positive; a position may be zero or negative.
                if (i >= 3 && *values[i] <= 0) {
                    fail(std::string(key) + ": the " + names[i] + " " + in_quotes(field) + " must be more than 0" + usage);
                    return std::nullopt;
                }
                continue;
            }
            // From the third number on, a field that does not resemble a number ends the list. In
            // "m!g, 10, 20, abc, 5" the loop stops at i = 3: width and height stay unset and the
            // parameter becomes "abc, 5". Without the looks_numeric test a size such as "12x"
            // would silently turn into a parameter.
            if (i >= 3 && !field.empty() && !looks_numeric(field)) break;  // PARAM starts here
            fail(std::string(key) + ": " + (field.empty() ? "the " + std::string(names[i]) + " is empty"
                                                           : "the " + std::string(names[i]) + " " + in_quotes(field) +
                                                                 " is not a number within +-1000000") +
                 usage);
            return std::nullopt;
        }
        // Both are set here: there are at least three fields, and the loop returns if field 1 or 2
        // is not a number.
        gauge.x = *values[1];
        gauge.y = *values[2];
        gauge.width = values[3];
        gauge.height = values[4];
        // Cut from the original value and not from the split fields, so commas inside the
        // parameter survive.
        if (i < fields.size()) gauge.param = std::string(trim(value.substr(fields[i].start)));
        return gauge;
    }

    // Numbers separated by commas, `need` of them at least and `most` at most.
    std::optional<std::vector<double>> numbers(const KeyValue& entry, size_t need, size_t most, const std::string& form) {
        std::vector<double> values;
        for (const Field& field : split_commas(entry.value)) {
            const auto value = number(field.text);
            // Zero and negative numbers are refused. When `most` values are already held, one more
            // field makes the whole entry unreadable: with most = 2, "10,20,30" fails at 30 and is
            // not shortened to two.
            if (!value || *value <= 0 || values.size() == most) {
                values.clear();
                break;
            }
            values.push_back(*value);
        }
        // Clearing the list is the failure signal, which works because `need` is at least 1 in
        // each call.
        if (values.size() >= need) return values;
        add(Severity::error, entry.line, entry.key + "=" + entry.value + " cannot be read; write " + entry.key + "=" + form);
        return std::nullopt;
    }

    // Gives meaning to the keys the bench knows. Others stay in window.keys with no finding, where
    // find() can still reach them.
    void interpret(WindowSection& window) {
        for (const KeyValue& entry : window.keys) {
            const std::string key = lower(entry.key);
            if (key == "file") {
                window.file = entry;
            } else if (key == "file_1024") {
                window.file_1024 = entry;
            } else if (key == "size_mm") {
                // A width alone leaves the height unset, unlike pixel_size below, which needs
                // both.
                if (auto v = numbers(entry, 1, 2, "W,H (or W alone)"))
                    window.size_mm = WindowSize{(*v)[0], v->size() > 1 ? std::optional((*v)[1]) : std::nullopt};
            } else if (key == "pixel_size") {
                if (auto v = numbers(entry, 2, 2, "W,H")) window.pixel_size = WindowSize{(*v)[0], (*v)[1]};
            } else if (key == "position") {
                // Checked only for the warning; the number is not stored in its own field, and the
                // same goes for `visible`.
                const std::optional<long long> place = read_integer(entry.value, false);
                if (!place || *place < 0 || *place > 8)
                    add(Severity::warning, entry.line,
                        entry.key + "=" + entry.value + " cannot be read; write " + entry.key +
                            "=0 to 8, where the window opens on the screen (0 top left, 4 the centre, 8 bottom right)");
            } else if (key == "visible") {
                const std::optional<long long> shown = read_integer(entry.value, false);
                if (!shown || (*shown != 0 && *shown != 1))
                    add(Severity::warning, entry.line,
                        entry.key + "=" + entry.value + " cannot be read; write " + entry.key +
                            "=1 (the window opens with the flight) or 0 (it opens when called)");
            } else if (key == "background_color") {
                unsigned rgb = 0;
                int parts = 0;
                for (const Field& field : split_commas(entry.value)) {
                    const auto value = number(field.text);
                    // The range is tested before the conversion to int. A fraction such as 12.5
                    // fails, and so does a fourth number, which arrives when parts is already 3;
                    // -1 then marks the failure, so that no partial colour is stored.
                    if (!value || *value < 0 || *value > 255 || *value != int(*value) || parts == 3) {
                        parts = -1;
                        break;
                    }
                    // Red ends up in the highest of the three bytes: 255,128,0 goes 255, then
                    // 65408, then 16744448, which is 0xFF8000.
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
        // The line travels with each index, so that a gap can be reported where the next gauge
        // stands.
        for (const GaugeLine& gauge : window.gauges) numbers.push_back({gauge.index, gauge.line});
        report_gaps(numbers, "[" + window.section + "]", "gauge", "gauges");
    }

    // The simulator reads NAME00, NAME01, ... and may stop at the first one
    // missing; reports each gap at the first line after it.
    void report_gaps(std::vector<std::pair<int, int>> numbers, const std::string& where, const std::string& prefix,
                     const std::string& plural) {
        // Lines may come in any order in the file; only the set of numbers matters for gaps.
        std::sort(numbers.begin(), numbers.end());
        int expected = 0;
        for (const auto& [n, line] : numbers) {
            // For 0, 1 and 4, expected is 2 on reaching 4, so "gauge02 to gauge03 are" missing is
            // reported at the line of 4 and counting goes on from 5. Counting starts at 0, so a
            // list that begins with 1 is reported as well.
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
    // Index into cfg_.windows, -1 outside a window section.
    int window_ = -1;
    int titles_line_ = 0;
    // Where each name was first given, to find the second one at once however
    // long the file: windows by kind and number (their index), titles by
    // number, gauge keys by window and number, other keys by window and name.
    std::map<std::pair<WindowKind, int>, size_t> window_at_;
    // This map and the two after it hold the line of the first use, which the warnings about a
    // repeat quote.
    std::map<int, int> title_line_;
    std::map<std::pair<int, int>, int> gauge_line_;
    std::map<std::pair<int, std::string>, int> key_line_;
};

}  // namespace

// Throws nothing of its own for bad content: problems go into the findings, and the result may
// hold no window at all. `path` is only recorded, not opened.
PanelCfg parse_panel_cfg(std::string_view text, const std::string& path) {
    PanelCfg cfg;
    cfg.path = path;
    const size_t slash = path.find_last_of("/\\");
    // Keeps the closing slash, so a file name can be appended directly; empty when the path has no
    // folder part.
    cfg.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (is_utf16(text)) {
        cfg.findings.push_back({.severity = Severity::error, .line = 0, .text = utf16_advice, .column = 0});
        return cfg;
    }
    text = file_text(text);
    Reader reader(cfg);
    int number = 0;
    while (!text.empty()) reader.line(next_line(text), ++number);
    reader.finish();
    return cfg;
}

PanelCfg read_panel_cfg(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The overload with an error code does not throw; when the status cannot be found out,
    // exists() is false and the path is reported as missing.
    const fs::file_status status = fs::status(file_path(path), error);
    if (!fs::exists(status)) throw Error(path + ": no such file; give the path of the aircraft's panel.cfg");
    if (fs::is_directory(status))
        throw Error(path + ": is a folder; give the panel.cfg inside it (" +
                    utf8((file_path(path) / "panel.cfg").generic_u8string()) + ")");
    std::string bytes;
    // The general message of read_file is replaced by one that gives the path and what to do about
    // it.
    try {
        bytes = read_file(path, "panel.cfg");
    } catch (const Error&) {
        throw Error(path + ": cannot be read; check its permissions");
    }
    return panel_cfg_from_bytes(bytes, path);
}

PanelCfg panel_cfg_from_bytes(std::string_view bytes, const std::string& path) {
    // parse_panel_cfg would only record this as a finding; here it ends the reading at once.
    if (is_utf16(bytes)) throw Error(path + ": " + utf16_advice);
    // Text holds few control characters (each line with one is a finding);
    // Latin-1 and UTF-8 bytes are fine.
    const size_t control = size_t(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // accented letters would count as control characters.
        return ((unsigned char)c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1a) || c == 0x7f;
    }));
    // More than one control character in fifty bytes: in 1000 bytes 20 still pass and 21 do not.
    // An empty file passes too and ends at the last throw below.
    if (control * 50 > bytes.size())
        throw Error(path + ": is not a text file; give the aircraft's panel.cfg, a text file of [Window..] sections");
    PanelCfg cfg = parse_panel_cfg(bytes, path);
    // One window is enough to return, even with errors among the findings, so callers have to look
    // at has_errors() themselves.
    if (!cfg.windows.empty()) return cfg;
    // What kept a window from being read, if anything did.
    for (const Finding& finding : cfg.findings)
        if (finding.severity == Severity::error)
            throw Error(prefix({.file = path, .line = finding.line, .column = finding.column}) + finding.text +
                        "; so the file declares no window");
    throw Error(path + ": declares no window; a panel.cfg needs a [Window00] section (or [VCockpit01]) with "
                "gaugeNN= lines");
}

// The result refers into `cfg`, which must outlive it. A name is tried as a section, then as a
// number, then as a title, so a title equal to some section name can never select its own window.
const WindowSection& pick_window(const PanelCfg& cfg, const std::string& name) {
    if (name.empty()) {
        for (const WindowSection& window : cfg.windows)
            if (window.kind == WindowKind::window) return window;
        // Reached when there are only VCockpit sections. at() throws if there is no window, which
        // panel_cfg_from_bytes rules out but parse_panel_cfg does not.
        return cfg.windows.at(0);
    }
    for (const WindowSection& window : cfg.windows)
        if (same_name(window.section, name)) return window;
    // "7" and "007" both find [Window07]. The name is not empty here and holds at most four
    // digits, so read_integer has a value to dereference. VCockpit sections are not found by
    // number.
    if (std::all_of(name.begin(), name.end(), is_digit) && name.size() <= 4)
        for (const WindowSection& window : cfg.windows)
            if (window.kind == WindowKind::window && window.number == *read_integer(name, false)) return window;
    for (const WindowSection& window : cfg.windows)
        if (!window.title.empty() && same_name(window.title, name)) return window;
    // Lists each section with its title in brackets where it has one, since either may be given as
    // the name.
    std::string known;
    for (const WindowSection& window : cfg.windows)
        known += (known.empty() ? "" : ", ") + window.section + (window.title.empty() ? "" : " (" + window.title + ")");
    throw Error(cfg.path + ": has no window " + in_quotes(name) + "; it has " + known);
}

}  // namespace bench
