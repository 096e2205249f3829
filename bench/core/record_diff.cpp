/*
 * Turns the gauge records of a module image into plain field lists, and words what differs between
 * two builds as lines of text. read_gauges follows addresses from the linkage record through
 * Reader to gauges, their elements and their mouse rows, copying what it finds. gauge_differences
 * takes two gauges read that way and compares them by position, every line going through Lines,
 * which adds the place in front and drops equal values. Bitmaps take a separate path:
 * bitmap_resource_differences works on the two images' resources directly and needs no gauges read
 * first.
 */
#include "bench/core/record_diff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "bench/core/catalogue.h"
#include "bench/core/dib.h"
#include "bench/core/hex.h"
#include "bench/core/picture_diff.h"
#include "bench/core/records32.h"

namespace bench {

namespace {

// ---- reading ---------------------------------------------------------------

// Reads records that check_module has placed inside the image; bytes past
// its end read as zeros.
struct Reader {
    // Held by reference, so a Reader must not outlive the image it was made from.
    const ImageView& image;

    template <typename Record>
    Record read(uint64_t address) const {
        return image.read<Record>(address);
    }

    // The rows of a list before its end row, the first for which `last` holds.
    template <typename Row, typename Last>
    std::vector<Row> rows(uint64_t address, Last last) const {
        std::vector<Row> found;
        // Address 0 stands for no list and gives no rows.
        if (!address) return found;
        // A row is read only if it fits whole before the image's end, so a list without an end row
        // still stops. With 4-byte rows and an end at 0x1000 the last row read is at 0xffc. The
        // 64-bit address keeps the sum from wrapping near the top of the 32-bit range.
        for (uint64_t at = address; at + sizeof(Row) <= image.end(); at += sizeof(Row)) {
            const Row row = read<Row>(at);
            if (last(row)) break;
            found.push_back(row);
        }
        return found;
    }

    // Appends the elements of one list, each followed at once by its child list, so `out` is in
    // depth-first order. `parent` is the number, counted from 1, of the element that owns the
    // list, or 0 for the top list. For a top list A, B where A has the child C, `out` becomes A,
    // C, B with parents 0, 1, 0.
    void list(Address32 address, int parent, std::vector<ElementFields>& out) const {
        for (Address32 element : rows<Address32>(address, [](Address32 e) { return e == 0; })) {
            const ElementHeader32 header = read<ElementHeader32>(element);
            ElementFields fields;
            fields.kind = header.kind;
            fields.resource_id = header.resource_id;
            fields.parent = parent;
            fields.position = header.position;
            fields.pivot_offset = header.pivot_offset;
            fields.image_flags = header.image_flags;
            fields.failures = rows<FailureRecord>(header.failures, [](const FailureRecord& r) { return r.key == 0; });
            if (header.kind == element_needle) {
                const auto needle = read<NeedleElement32>(element);
                fields.token = needle.source.token;
                // Only whether a function is set is kept, not its address, so a build that merely
                // moved the function shows no difference.
                fields.value_function = needle.value_function != 0;
                fields.max_travel = needle.max_travel;
                // This table has a row count instead of an end row, so rows() does not serve here.
                for (uint32_t i = 0; i < needle.calibration_rows; ++i)
                    fields.calibration.push_back(read<NonlinearityPoint>(needle.calibration + uint64_t(i) * sizeof(NonlinearityPoint)));
            } else if (header.kind == element_icon) {
                const auto icon = read<IconElement32>(element);
                fields.token = icon.source.token;
                fields.value_function = icon.value_function != 0;
                fields.frame_count = icon.frame_count;
                fields.switch_mode = icon.switch_mode;
            }
            out.push_back(std::move(fields));
            // The element is already in `out`, so out.size() is its own number counted from 1.
            // Recursing before the push would give its children the wrong parent and list them
            // ahead of it.
            if (header.children) list(header.children, int(out.size()), out);
        }
    }

    // Stops at a zero byte, at the image's end or after 256 characters, whichever comes first; a
    // longer name is cut there.
    std::string text(Address32 address) const {
        std::string found;
        for (uint64_t at = address; at < image.end() && found.size() < 256; ++at) {
            const char c = char(image.bytes[size_t(at - image.base)]);
            if (!c) break;
            found += c;
        }
        return found;
    }
};

// ---- comparing -------------------------------------------------------------

std::string point_text(Point p) {
    // Two ints of at most 11 characters each, 4 of punctuation and the closing zero make 27, so 32
    // is enough.
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", int(p.x), int(p.y));
    return text;
}
std::string box_text(const MouseBox& b) {
    // Four ints of at most 11 characters, 6 of punctuation and the closing zero make 51.
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d) %dx%d", int(b.x), int(b.y), int(b.width), int(b.height));
    return text;
}
std::string failure_text(const FailureRecord& row) {
    return "key " + std::to_string(row.key) + " action " + std::to_string(row.action);
}
std::string present(bool there) { return there ? "present" : "none"; }

// The lines of one place ("GAUGE: WHERE"), each field once.
struct Lines {
    // Shared by every Lines made for a narrower place, so all of them append to one list in the
    // order the comparisons run.
    std::vector<std::string>& out;
    std::string where;

    void field(const std::string& what, const std::string& old_text, const std::string& new_text) const {
        // Values are compared as text, so two that print alike count as equal. An empty `what`
        // leaves out the word and its space, for rows whose text already names its parts.
        if (old_text != new_text) out.push_back(where + ": " + (what.empty() ? "" : what + " ") + old_new(old_text, new_text));
    }
    template <typename Number>
    void number(const std::string& what, Number old_value, Number new_value) const {
        field(what, std::to_string(old_value), std::to_string(new_value));
    }
    // Two lists of rows: their lengths, then each row both have.
    template <typename Row, typename Each>
    void rows(const std::string& what, const std::vector<Row>& old_rows, const std::vector<Row>& new_rows, Each each) const {
        // Rows are paired by index, so one inserted at the front shifts the rest. Old rows A, B
        // against new rows X, A, B give the count 2 against 3, then row 1 as A against X and row 2
        // as B against A; the third new row shows only in the count.
        number(what + "s", old_rows.size(), new_rows.size());
        for (size_t i = 0; i < std::min(old_rows.size(), new_rows.size()); ++i)
            each(Lines{out, where + ": " + what + " " + std::to_string(i + 1)}, old_rows[i], new_rows[i]);
    }
};

std::string kind_name(uint32_t kind) {
    return kind == element_needle         ? "needle"
           : kind == element_icon         ? "icon"
           : kind == element_static_image ? "image"
                                          : "element";
}

std::string parent_text(int parent) { return parent ? "the child list of element " + std::to_string(parent) : "the top list"; }

void compare_element(const Lines& at, const ElementFields& o, const ElementFields& n) {
    at.field("kind", kind_name(o.kind), kind_name(n.kind));
    if (o.kind != n.kind) return;  // the rest means something else for another kind
    at.field("resource id", hex(o.resource_id, 4), hex(n.resource_id, 4));
    // The parent is a number in depth-first order, so an element added earlier in the gauge can
    // change this line though the owner is the same.
    at.field("listed in", parent_text(o.parent), parent_text(n.parent));
    at.field(o.kind == element_needle ? "pivot" : "position", point_text(o.position), point_text(n.position));
    if (o.kind == element_needle) at.field("pivot offset", point_text(o.pivot_offset), point_text(n.pivot_offset));
    at.field("image flags", hex(o.image_flags), hex(n.image_flags));
    at.rows("failure row", o.failures, n.failures, [](const Lines& row, const FailureRecord& a, const FailureRecord& b) {
        row.field("", failure_text(a), failure_text(b));
    });
    // Other kinds have no source fields; Reader::list leaves them at their defaults.
    if (o.kind != element_needle && o.kind != element_icon) return;
    at.field("source token", token_with_name(o.token), token_with_name(n.token));
    at.field("value function", present(o.value_function), present(n.value_function));
    if (o.kind == element_needle) {
        at.number("max travel", o.max_travel, n.max_travel);
        at.rows("calibration row", o.calibration, n.calibration,
                [](const Lines& row, const NonlinearityPoint& a, const NonlinearityPoint& b) {
                    row.field("value", format_number(a.value), format_number(b.value));
                    row.field("point", point_text(a.point), point_text(b.point));
                    row.field("degrees", format_number(a.degrees), format_number(b.degrees));
                });
    } else {
        at.number("frame count", o.frame_count, n.frame_count);
        at.number("switch mode", o.switch_mode, n.switch_mode);
    }
}

void compare_mouse_row(const Lines& row, const MouseFields& a, const MouseFields& b) {
    row.number("kind", a.kind, b.kind);
    row.field("box", box_text(a.box), box_text(b.box));
    row.number("cursor", a.cursor, b.cursor);
    row.field("help id", hex(a.help_id, 4), hex(b.help_id, 4));
    row.field("flags", hex(a.mouse_flags, 8), hex(b.mouse_flags, 8));
    row.field("event", describe_event(a.event_id), describe_event(b.event_id));
    row.field("handler", present(a.handler), present(b.handler));
}

// What is wrong with a bitmap resource, or "" when it is sound.
std::string bitmap_fault(const std::optional<Resource>& found) {
    return found ? dib_fault(found->bytes) : "missing";
}

}  // namespace

std::vector<GaugeFields> read_gauges(const ImageView& image, uint64_t linkage) {
    const Reader reader{image};
    std::vector<GaugeFields> found;
    // The zero-ended list of gauge addresses begins inside the linkage record itself, so the
    // field's own address is the start of the list, not a pointer to be followed.
    const uint64_t list = linkage + offsetof(ModuleLinkage32, gauges);
    for (Address32 address : reader.rows<Address32>(list, [](Address32 g) { return g == 0; })) {
        const auto header = reader.read<GaugeHeader32>(address);
        GaugeFields gauge{.name = reader.text(header.name), .elements = {}, .mouse = {}};
        reader.list(header.elements, 0, gauge.elements);
        for (const MouseRect32& row : reader.rows<MouseRect32>(header.mouse_rects, [](const MouseRect32& r) { return r.kind == mouse_end; }))
            gauge.mouse.push_back({.kind = row.kind,
                                   .box = row.box,
                                   .cursor = row.cursor,
                                   .help_id = row.help_id,
                                   .mouse_flags = row.mouse_flags,
                                   .event_id = row.event_id,
                                   .handler = row.handler != 0});
        found.push_back(std::move(gauge));
    }
    return found;
}

std::string element_name(uint32_t kind, uint32_t resource_id) { return kind_name(kind) + " " + hex(resource_id, 4); }

std::vector<std::string> element_labels(const GaugeFields& gauge) {
    std::vector<std::string> labels;
    std::map<std::string, int> uses;
    // Counts every label before any is changed, since the first of several equal labels can be
    // known as a duplicate only once all are seen.
    for (const ElementFields& element : gauge.elements) ++uses[labels.emplace_back(element_name(element.kind, element.resource_id))];
    // Labels used once stay as they are. "icon A", "needle B", "icon A" become "icon A (element
    // 1)", "needle B", "icon A (element 3)", with the same numbers that parents are given by.
    for (size_t i = 0; i < labels.size(); ++i)
        if (uses[labels[i]] > 1) labels[i] += " (element " + std::to_string(i + 1) + ")";
    return labels;
}

// Gauges are matched by name alone, so a renamed one appears as both removed and added, with
// removals listed first.
std::vector<std::string> gauges_added_or_removed(const std::vector<GaugeFields>& old_gauges,
                                                 const std::vector<GaugeFields>& new_gauges) {
    auto has = [](const std::vector<GaugeFields>& gauges, const std::string& name) {
        return std::any_of(gauges.begin(), gauges.end(), [&](const GaugeFields& g) { return g.name == name; });
    };
    std::vector<std::string> lines;
    for (const GaugeFields& gauge : old_gauges)
        if (!has(new_gauges, gauge.name)) lines.push_back("gauge " + gauge.name + " removed");
    for (const GaugeFields& gauge : new_gauges)
        if (!has(old_gauges, gauge.name)) lines.push_back("gauge " + gauge.name + " added");
    return lines;
}

// The caller chooses which two gauges belong together; their names are not compared, and the old
// one's name and labels head the lines.
std::vector<std::string> gauge_differences(const GaugeFields& old_gauge, const GaugeFields& new_gauge) {
    std::vector<std::string> lines;
    const Lines gauge{lines, old_gauge.name};
    gauge.number("elements", old_gauge.elements.size(), new_gauge.elements.size());
    const std::vector<std::string> labels = element_labels(old_gauge);
    // Elements beyond the shorter list show only in the count above. The bound also keeps
    // labels[i] in range, as there is one label for each old element.
    for (size_t i = 0; i < std::min(old_gauge.elements.size(), new_gauge.elements.size()); ++i)
        compare_element(Lines{lines, old_gauge.name + ": " + labels[i]}, old_gauge.elements[i], new_gauge.elements[i]);
    gauge.rows("mouse row", old_gauge.mouse, new_gauge.mouse, compare_mouse_row);
    return lines;
}

std::vector<std::string> bitmap_resource_differences(const ImageView& old_image, const ImageView& new_image) {
    std::vector<uint32_t> ids = resource_ids(old_image, resource_bitmap);
    for (uint32_t id : resource_ids(new_image, resource_bitmap)) ids.push_back(id);
    // unique drops only neighbouring repeats, so the ids must be sorted first: 1, 3 and 1, 2
    // become 1, 1, 2, 3 and then 1, 2, 3.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string> lines;
    for (uint32_t id : ids) {
        const std::string name = "bitmap " + hex(id, 4);
        const std::optional<Resource> old_found = find_resource(old_image, resource_bitmap, id, resource_language);
        const std::optional<Resource> new_found = find_resource(new_image, resource_bitmap, id, resource_language);
        if (!old_found && !new_found) continue;  // in another language only
        if (!new_found) {
            lines.push_back(name + " removed");
            continue;
        }
        if (!old_found) {
            lines.push_back(name + " added");
            continue;
        }
        // Equal bytes end the matter before any check or decoding, so a fault that both builds
        // share byte for byte is not reported.
        if (std::equal(old_found->bytes.begin(), old_found->bytes.end(), new_found->bytes.begin(), new_found->bytes.end())) continue;
        const std::string old_fault = bitmap_fault(old_found), new_fault = bitmap_fault(new_found);
        // Both must be sound before either is decoded below. One faulty side is enough for a line,
        // with "sound" standing for the other.
        if (!old_fault.empty() || !new_fault.empty()) {
            lines.push_back(name + ": " + old_new(old_fault.empty() ? "sound" : old_fault, new_fault.empty() ? "sound" : new_fault));
            continue;
        }
        std::string text;
        for (const std::string& phrase : bitmap_differences(decode_dib(old_found->bytes), decode_dib(new_found->bytes)))
            text += (text.empty() ? "" : "; ") + phrase;
        // No phrases means that the bytes differ in something the decoded pictures do not show,
        // which still gets a line.
        lines.push_back(name + ": " + (text.empty() ? "its bytes differ, not its picture" : text));
    }
    return lines;
}

}  // namespace bench
