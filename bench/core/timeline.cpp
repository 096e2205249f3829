/*
 * Reads a flight's comma-separated text into one track of timed values per header token, then
 * answers what every variable is at a given time. parse_timeline stops at the first fault with an
 * Error. What it lets through carries the rules value_at leans on: each track has at least one
 * key, and key times never fall. A player takes update_count, turns each k from 0 to one below it
 * into a time with update_time, and passes that to values_at.
 */
#include "bench/core/timeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bench/core/catalogue.h"
#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/location.h"
#include "bench/core/number.h"
#include "bench/core/text.h"

namespace bench {

namespace {

// What the parser must remember of a header cell. columns[i], timeline.tracks[i] and cell i + 1 of
// each row belong together, since cell 0 is the time. The unit is needed only while parsing,
// because the keys are stored already converted.
struct Column {
    uint32_t token = 0;
    std::string unit;  // the column's unit, or empty for the simulator's
};

}  // namespace

Timeline parse_timeline(std::string_view bytes, const std::string& source) {
    // Must come before file_text, which turns UTF-16 into empty text: the reader would then be
    // told that the header is missing.
    if (is_utf16(bytes)) throw Error(source + ": " + utf16_advice);
    std::string_view text = file_text(bytes);
    Timeline timeline{.source = source, .tracks = {}, .start = 0, .end = 0};
    std::vector<Column> columns;
    int number = 0;
    bool header = false, rows = false;
    double last_time = 0;
    // `at`: where on the line the fault lies, 0-based; npos for the line as a whole.
    auto fail = [&](size_t at, const std::string& what) {
        return Error(prefix({.file = source, .line = number, .column = at == std::string_view::npos ? 0 : int(at) + 1}) +
                     what);
    };
    while (!text.empty()) {
        const std::string_view line = next_line(text);
        // Counted before any line is skipped, so that messages give the line an editor shows.
        ++number;
        size_t lead = 0;
        const std::string_view content = trim(line, &lead);
        if (content.empty() || content.front() == '#') continue;
        // Comes after the skip above, so comments may hold control characters. It looks at the
        // untrimmed line, so a form feed at its end is refused although trim would drop it.
        if (const size_t control = control_at(line); control != std::string_view::npos)
            throw fail(control, control_fault(line[control]));
        const std::vector<Field> cells = split_commas(line);
        if (!header) {
            header = true;
            if (cells[0].text != "t")
                throw fail(cells[0].text_at,
                           "the first line must be the header: t (seconds), then one token per column, e.g. t,61,305");
            for (size_t c = 1; c < cells.size(); ++c) {
                const std::string_view cell = cells[c].text;
                // The token ends at the first blank, the rest is the unit: "61 mph" gives 61 and
                // "mph". The cell is already trimmed, so a blank found here has text after it.
                const size_t space = cell.find_first_of(" \t");
                Column column;
                try {
                    column.token = parse_token(cell.substr(0, space));
                } catch (const Error& error) {
                    throw fail(cells[c].text_at, std::string(error.what()) + "; a header cell is TOKEN or TOKEN UNIT");
                }
                if (space != std::string_view::npos) {
                    column.unit = std::string(trim(cell.substr(space)));
                    if (!find_unit(column.token, column.unit)) {
                        const std::string units = unit_list(column.token);
                        throw fail(cells[c].text_at, "unit " + in_quotes(column.unit) + " is not one token " +
                                                         std::to_string(column.token) + " takes" +
                                                         (units.empty() ? " (it takes plain numbers)" : ": " + units));
                    }
                }
                // values_at collects the tracks in a ValueSet, which holds one value per token; a
                // second column would silently replace the first.
                for (const Column& earlier : columns)
                    if (earlier.token == column.token)
                        throw fail(cells[c].text_at, "token " + std::to_string(column.token) + " has two columns");
                columns.push_back(column);
                timeline.tracks.push_back({.token = column.token, .keys = {}});
            }
            if (columns.empty())
                throw fail(std::string_view::npos, "the header names no token: write t,TOKEN,TOKEN..., e.g. t,61,305");
            continue;
        }
        // Cells are matched to columns by position alone, so a missing or extra comma would shift
        // values to the wrong token. Empty cells still count.
        if (cells.size() != columns.size() + 1)
            // At the first cell too many, or just after the last when there are too few.
            throw fail(cells.size() > columns.size() + 1 ? cells[columns.size() + 1].text_at : lead + content.size(),
                       "this row has " + std::to_string(cells.size()) + " cells, the header " +
                           std::to_string(columns.size() + 1));
        const std::optional<Leading> time = leading_number(cells[0].text);
        // Anything left after the number refuses the cell, so "20s" is not taken as 20.
        if (!time || !trim(time->rest).empty())
            throw fail(cells[0].text_at, "time " + in_quotes(cells[0].text) + " is not a number of seconds");
        const double t = time->value;
        // Written as a negated range so that nan, for which every comparison is false, is refused
        // as well.
        if (!(t >= 0 && t <= longest_flight))
            throw fail(cells[0].text_at, "time " + std::string(cells[0].text) + " must be a number of seconds from 0 to " +
                                             format_number(longest_flight) + " (" +
                                             format_number(longest_flight / 60) + " minutes)");
        // Equal times pass, as they make a step; value_at searches the keys by time and needs them
        // in this order.
        if (rows && t < last_time)
            throw fail(cells[0].text_at, "time " + format_number(t) + " goes backwards (the row before is at " +
                                             format_number(last_time) + ")");
        // Start and end come from the rows, even rows whose other cells are all empty, and not
        // from the keys.
        if (!rows) timeline.start = t;
        rows = true;
        last_time = timeline.end = t;
        for (size_t c = 1; c < cells.size(); ++c) {
            // No key is added, so value_at draws its line between the given values on either side.
            if (cells[c].text.empty()) continue;
            const Column& column = columns[c - 1];
            try {
                timeline.tracks[c - 1].keys.emplace_back(t, parse_value(column.token, cells[c].text, column.unit));
            } catch (const Error& error) {
                throw fail(cells[c].text_at, "token " + std::to_string(column.token) + ": " + error.what());
            }
        }
    }
    if (!header) throw Error(source + ": no header line; the first line must be t,TOKEN,TOKEN..., e.g. t,61,305");
    if (!rows) throw Error(source + ": no rows after the header");
    // A track without keys would leave value_at nothing to return. The column in the message is c
    // + 2 because c counts from 0 and the time takes column 1.
    for (size_t c = 0; c < columns.size(); ++c)
        if (timeline.tracks[c].keys.empty())
            throw Error(source + ": the column of token " + std::to_string(columns[c].token) + " (column " +
                        std::to_string(c + 2) + ") has no value in any row");
    return timeline;
}

Timeline load_timeline(const std::string& path) { return parse_timeline(read_file(path, "flight file"), path); }

// Needs at least one key. With keys (0, 0) and (20, 130), t 5 gives 0 + 130 * 5 / 20 = 32.5. Where
// two keys share a time, that time itself already gives the later one's value.
double value_at(const Track& track, double t) {
    const auto& keys = track.keys;
    // The last key at or before t; before the first, the first.
    auto after = std::upper_bound(keys.begin(), keys.end(), t, [](double time, const auto& key) { return time < key.first; });
    if (after == keys.begin()) return keys.front().second;
    const auto& [t0, v0] = *(after - 1);
    if (after == keys.end()) return v0;
    const auto& [t1, v1] = *after;
    if (v0 == v1) return v0;  // also keeps infinities steady
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);  // t1 > t0: equal times are never both around t
}

ValueSet values_at(const Timeline& timeline, double t) {
    ValueSet set;
    for (const Track& track : timeline.tracks) set.set(track.token, value_at(track, t));
    return set;
}

std::vector<uint32_t> tokens_of(const Timeline& timeline) {
    std::vector<uint32_t> tokens;
    for (const Track& track : timeline.tracks) tokens.push_back(track.token);
    return tokens;
}

int update_count(const Timeline& timeline) {
    // The small addend keeps a product that rounding left just under a whole number from losing an
    // update. A flight from 0 to 0.5 s gives 9 + 1 = 10 updates, a single row gives 1.
    return int(std::floor((timeline.end - timeline.start) * updates_per_second + 1e-9)) + 1;
}

// Worked out from k each time rather than by adding steps, so rounding errors do not build up over
// a long flight.
double update_time(const Timeline& timeline, int k) { return timeline.start + k / updates_per_second; }

}  // namespace bench
