#include "bench/sim/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "bench/core/catalogue.h"
#include "bench/core/picture_file.h"
#include "bench/sim/panel.h"
#include "bench/core/text.h"

namespace bench {

namespace {

struct Column {
    uint32_t token = 0;
    std::string unit;  // the column's unit, or empty for the simulator's
};

}  // namespace

Timeline parse_timeline(std::string_view text, const std::string& source) {
    Timeline timeline{.source = source, .tracks = {}, .start = 0, .end = 0};
    std::vector<Column> columns;
    size_t number = 0;
    bool header = false, rows = false;
    double last_time = 0;
    auto fail = [&](size_t column, size_t field, const std::string& what) {
        return Error(source + ", line " + std::to_string(number) + ", column " + std::to_string(field) +
                     (column ? " (character " + std::to_string(column) + ")" : "") + ": " + what);
    };
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') continue;
        const std::vector<Field> cells = split_commas(line);
        if (!header) {
            header = true;
            if (cells[0].text != "t")
                throw fail(cells[0].text_at + 1, 1,
                           "the first line must be the header: t (seconds), then one token per column, e.g. t,61,305");
            for (size_t c = 1; c < cells.size(); ++c) {
                const std::string_view cell = cells[c].text;
                const size_t space = cell.find_first_of(" \t");
                Column column;
                try {
                    column.token = parse_token(cell.substr(0, space));
                } catch (const Error& error) {
                    throw fail(cells[c].text_at + 1, c + 1, std::string(error.what()) + "; a header cell is TOKEN or TOKEN UNIT");
                }
                if (space != std::string_view::npos) {
                    column.unit = std::string(trim(cell.substr(space)));
                    if (!find_unit(column.token, column.unit)) {
                        const std::string units = unit_list(column.token);
                        throw fail(cells[c].text_at + 1, c + 1,
                                   "unit \"" + column.unit + "\" is not one token " + std::to_string(column.token) +
                                       " takes" + (units.empty() ? " (it takes plain numbers)" : ": " + units));
                    }
                }
                for (const Column& earlier : columns)
                    if (earlier.token == column.token)
                        throw fail(cells[c].text_at + 1, c + 1, "token " + std::to_string(column.token) + " has two columns");
                columns.push_back(column);
                timeline.tracks.push_back({.token = column.token, .keys = {}});
            }
            if (columns.empty()) throw fail(0, 1, "the header names no token: write t,TOKEN,TOKEN..., e.g. t,61,305");
            continue;
        }
        if (cells.size() != columns.size() + 1)
            throw fail(0, std::min(cells.size(), columns.size() + 1) + 1,
                       "this row has " + std::to_string(cells.size()) + " cells, the header " +
                           std::to_string(columns.size() + 1));
        double t = 0;
        try {
            t = parse_value(0, cells[0].text);
        } catch (const Error&) {
            throw fail(cells[0].text_at + 1, 1, "time \"" + std::string(cells[0].text) + "\" is not a number of seconds");
        }
        if (!std::isfinite(t) || t < 0)
            throw fail(cells[0].text_at + 1, 1, "time " + std::string(cells[0].text) + " must be a finite number of seconds, 0 or more");
        if (rows && t < last_time)
            throw fail(cells[0].text_at + 1, 1,
                       "time " + format_number(t) + " goes backwards (the row before is at " + format_number(last_time) + ")");
        if (!rows) timeline.start = t;
        rows = true;
        last_time = timeline.end = t;
        for (size_t c = 1; c < cells.size(); ++c) {
            if (cells[c].text.empty()) continue;
            const Column& column = columns[c - 1];
            try {
                timeline.tracks[c - 1].keys.emplace_back(t, parse_value(column.token, cells[c].text, column.unit));
            } catch (const Error& error) {
                throw fail(cells[c].text_at + 1, c + 1, "token " + std::to_string(column.token) + ": " + error.what());
            }
        }
    }
    if (!header) throw Error(source + ": no header line; the first line must be t,TOKEN,TOKEN..., e.g. t,61,305");
    if (!rows) throw Error(source + ": no rows after the header");
    for (size_t c = 0; c < columns.size(); ++c)
        if (timeline.tracks[c].keys.empty())
            throw Error(source + ": the column of token " + std::to_string(columns[c].token) + " (column " +
                        std::to_string(c + 2) + ") has no value in any row");
    return timeline;
}

Timeline load_timeline(const std::string& path) { return parse_timeline(read_text(path, "flight file"), path); }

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
    return int(std::floor((timeline.end - timeline.start) * updates_per_second + 1e-9)) + 1;
}

double update_time(const Timeline& timeline, int k) { return timeline.start + k / updates_per_second; }

void play(const Timeline& timeline, std::vector<GaugeRun>& runs, const std::function<void(int k)>& after) {
    apply(values_at(timeline, timeline.start));
    for (GaugeRun& run : runs) settle(run);
    const int updates = update_count(timeline);
    for (int k = 0; k < updates; ++k) {
        apply(values_at(timeline, update_time(timeline, k)));
        for (GaugeRun& run : runs) update(run);
        after(k);
    }
}

ReplayWritten write_replay(const Module& module, const Timeline& timeline, const std::vector<GaugeHeader*>& chosen,
                           const std::string& dir, int every, std::ostream* progress) {
    if (every < 1) throw Error("write every 1st or later update, not every " + std::to_string(every));
    std::error_code fault;
    std::filesystem::create_directories(dir, fault);
    if (fault) throw Error(dir + ": cannot make the folder for the frames: " + fault.message());
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel panel = start_panel(chosen.empty() ? gauges(module) : chosen, pictures);
    constexpr int caption = 22;  // band above the panel for the time
    ReplayWritten written;
    written.updates = update_count(timeline);
    const int digits = std::max(4, int(std::to_string(written.updates / every).size()));
    play(timeline, panel.runs, [&](int k) {
        if (k % every) return;
        const Image sheet = draw_panel(panel, pictures);
        Image frame(sheet.width, sheet.height + caption, sheet.at(0, 0));
        std::copy(sheet.pixels.begin(), sheet.pixels.end(), frame.pixels.begin() + long(caption) * frame.width);
        char text[64];
        std::snprintf(text, sizeof text, "t = %5.1f s", update_time(timeline, k));
        draw_text(frame, 12, 6, text, 0xe6e6dc, 2);
        std::snprintf(text, sizeof text, "frame-%0*d.png", digits, written.frames);
        const std::string path = dir + (dir.ends_with("/") || dir.ends_with("\\") ? "" : "/") + text;
        write_png(frame, path);
        if (written.first.empty()) written.first = path;
        written.last = path;
        ++written.frames;
        if (progress && written.frames % 50 == 0)
            *progress << "  " << written.frames << " of " << (written.updates + every - 1) / every << " frames\n"
                      << std::flush;
    });
    return written;
}

}  // namespace bench
