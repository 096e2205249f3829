/*
 * Gathers the draw functions of the six gauges' art files into one list and matches them to the
 * registry rows by id, giving a table that tells how each picture is drawn. The join only appends
 * mismatches to the caller's list, so a test can examine them. The first call of pictures() runs
 * it on the real registry and ends the process with status 1 on a fault; later calls return the
 * same table.
 */
#include "art/drawings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

std::string id_text(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(id));
    return text;
}

std::vector<Picture> joined_registry() {
    std::vector<std::string> faults;
    std::vector<Picture> table = join(pictures::rows, all_draw_functions(), faults);
    if (faults.empty()) return table;
    for (const std::string& fault : faults) std::fprintf(stderr, "brenik-art: %s\n", fault.c_str());
    std::exit(1);
}

}  // namespace

std::vector<DrawFunction> all_draw_functions() {
    std::vector<DrawFunction> drawings;
    for (std::span<const DrawFunction> file :
         {airspeed_draw_functions(), tanks_draw_functions(), temps_draw_functions(), brake_draw_functions(),
          fuel_selector_draw_functions(), vaskfuel_draw_functions()})
        drawings.insert(drawings.end(), file.begin(), file.end());
    return drawings;
}

std::vector<Picture> join(std::span<const pictures::Row> rows, std::span<const DrawFunction> drawings,
                          std::vector<std::string>& faults) {
    // A repeating row does not count, so a function listed under a repeat's id is a fault although
    // the registry has that id.
    const auto drawn_row = [&](uint32_t id) {
        return std::any_of(rows.begin(), rows.end(), [&](const pictures::Row& r) { return r.id == id && !r.same_as; });
    };
    for (const DrawFunction& d : drawings)
        if (!drawn_row(d.id))
            faults.push_back("a draw function in art/ draws " + id_text(d.id) +
                             ", which gauges/pictures.h has no row for or gives as a repeat of another picture");
    std::vector<Picture> table;
    for (const pictures::Row& row : rows) {
        // A same_as of 0 means the row repeats nothing, so id 0 cannot be named as a source.
        const uint32_t source = row.same_as ? row.same_as : row.id;
        const auto of_source = [source](const DrawFunction& d) { return d.id == source; };
        const auto count = std::count_if(drawings.begin(), drawings.end(), of_source);
        const auto drawing = std::find_if(drawings.begin(), drawings.end(), of_source);
        if (!row.same_as && count != 1)
            faults.push_back("picture " + id_text(row.id) + " (" + row.name + ") has " +
                             (count ? std::to_string(count) + " draw functions" : std::string("no draw function")) +
                             " in art/; give it one");
        // Added even after a fault, so the table keeps one entry per row.
        table.push_back({row.id, row.name, row.bits, row.size, drawing == drawings.end() ? nullptr : drawing->draw});
    }
    return table;
}

std::span<const Picture> pictures() {
    // Static, so spans and pointers into the table stay valid after the call returns.
    static const std::vector<Picture> table = joined_registry();
    return table;
}

}  // namespace art
