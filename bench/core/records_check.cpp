/*
 * Walks a gauge module's records from its two exports down to bitmaps, calibration rows and mouse
 * rows, and throws a Refusal at the first rule broken. check_module starts at ImportTable and
 * Linkage and hands on to validate_gauges, which runs one GaugeWalk per listed gauge; the walk
 * recurses through the element lists and puts its references to the shared Checker. Checker::read
 * tests nothing itself, so place or rows has to accept an address before its record is used.
 * Nothing is repaired or collected: the outcome is the exports' addresses, or one exception with a
 * rule id and a message.
 */
#include "bench/core/records_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>

#include "bench/core/bitmap.h"
#include "bench/core/dib.h"
#include "bench/core/error.h"
#include "bench/core/hex.h"
#include "bench/core/records32.h"
#include "bench/core/refusal.h"

namespace bench {

namespace {

// The values serve as indexes into rule_ids, so a new rule goes in at the same place in both
// lists. count stays last: its value is then the number of rules before it.
enum class Rule {
    reference_not_empty,
    reference_inside_image,
    reference_in_section,
    routine_in_code,
    record_in_data,
    record_writable,
    record_inside_section,
    text_ends,
    text_length,
    text_not_empty,
    text_printable,
    list_ends,
    bitmap_present,
    bitmap_sound,
    top_list_not_empty,
    elements_at_most,
    element_listed_once,
    element_kind,
    element_owner,
    image_inside_canvas,
    needle_after_background,
    pivot_inside_background,
    pivot_offset_inside_needle,
    calibration_has_rows,
    calibration_fits_module,
    calibration_finite,
    calibration_not_pivot,
    icon_frames_at_most,
    mouse_kind,
    mouse_box_positive,
    mouse_box_inside_canvas,
    gauge_list_not_empty,
    gauges_at_most,
    gauge_names_unique,
    exports_present,
    import_table_rows,
    linkage_id,
    count
};

// fail() looks a rule's id up by position, not by searching, so the rows must stand in enum order;
// one row out of place would make refusals carry a neighbouring rule's id.
constexpr RuleId<Rule> rule_ids[] = {
    {Rule::reference_not_empty, "reference-not-empty"},
    {Rule::reference_inside_image, "reference-inside-image"},
    {Rule::reference_in_section, "reference-in-section"},
    {Rule::routine_in_code, "routine-in-code"},
    {Rule::record_in_data, "record-in-data"},
    {Rule::record_writable, "record-writable"},
    {Rule::record_inside_section, "record-inside-section"},
    {Rule::text_ends, "text-ends-in-section"},
    {Rule::text_length, "text-at-most-255"},
    {Rule::text_not_empty, "text-not-empty"},
    {Rule::text_printable, "text-printable"},
    {Rule::list_ends, "list-ends-in-section"},
    {Rule::bitmap_present, "bitmap-present"},
    {Rule::bitmap_sound, "bitmap-sound"},
    {Rule::top_list_not_empty, "top-list-not-empty"},
    {Rule::elements_at_most, "elements-at-most-256"},
    {Rule::element_listed_once, "element-listed-once"},
    {Rule::element_kind, "element-kind"},
    {Rule::element_owner, "element-owner"},
    {Rule::image_inside_canvas, "image-inside-canvas"},
    {Rule::needle_after_background, "needle-after-background"},
    {Rule::pivot_inside_background, "pivot-inside-background"},
    {Rule::pivot_offset_inside_needle, "pivot-offset-inside-needle"},
    {Rule::calibration_has_rows, "calibration-has-rows"},
    {Rule::calibration_fits_module, "calibration-fits-module"},
    {Rule::calibration_finite, "calibration-finite"},
    {Rule::calibration_not_pivot, "calibration-not-pivot"},
    {Rule::icon_frames_at_most, "icon-frames-at-most-256"},
    {Rule::mouse_kind, "mouse-kind"},
    {Rule::mouse_box_positive, "mouse-box-positive"},
    {Rule::mouse_box_inside_canvas, "mouse-box-inside-canvas"},
    {Rule::gauge_list_not_empty, "gauge-list-not-empty"},
    {Rule::gauges_at_most, "gauges-at-most-256"},
    {Rule::gauge_names_unique, "gauge-names-unique"},
    {Rule::exports_present, "exports-present"},
    {Rule::import_table_rows, "import-table-rows"},
    {Rule::linkage_id, "linkage-id"},
};
static_assert(rules_in_order(rule_ids));

// Built at compile time from rule_ids, so the two cannot drift apart. It has static storage, which
// lets record_rules hand out a span of it that stays valid for the whole run.
constexpr auto rule_names = [] {
    std::array<std::string_view, std::size(rule_ids)> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = rule_ids[i].id;
    return names;
}();

std::string address_text(uint64_t address) { return hex(address, 8); }
std::string id_text(uint32_t id) { return hex(id, 4); }

// What a reference needs of the section it points into. writable is the strictest of the two data
// kinds: the section must hold data and be writable as well, while data accepts read-only and
// writable sections alike.
enum class Kind { data, writable, code };

// The tests shared by the export checks and every GaugeWalk. It keeps references to the image and
// the path, not copies, so both must outlive it; the functions below create one on the stack for
// the length of a call.
struct Checker {
    const ImageView& image;
    const std::string& path;

    // The message reads "path: where: what". Since this never returns, callers go on after a
    // failed test as if it had held: place dereferences section after the null test, and rows ends
    // in a call to fail without a return.
    [[noreturn]] void fail(Rule rule, const std::string& where, const std::string& what) const {
        throw Refusal(rule_ids[size_t(rule)].id, path + ": " + where + ": " + what);
    }

    // A record read by value; place() has checked that it lies in the image.
    // (Bytes past the image's end read as zeros.)
    template <typename Record>
    Record read(uint64_t address) const {
        return image.read<Record>(address);
    }

    // Where `field` (a reference to a `size`-byte record) points, or a failure
    // naming what it points to instead.
    const Section& place(const std::string& where, const std::string& field, uint64_t address, uint64_t size, Kind kind) const {
        // The order of the tests decides which rule is reported, from the most general to the most
        // particular. The null test comes before the range test so that an unset field reads as
        // empty rather than as an address outside the image.
        if (!address) fail(Rule::reference_not_empty, where, field + " is empty");
        if (address < image.base || address >= image.end())
            fail(Rule::reference_inside_image, where,
                 field + " points to " + address_text(address) + ", outside the module's image (" + address_text(image.base) +
                     "-" + address_text(image.end()) + ")");
        // An address can lie between the image's bounds and still belong to no section, which is
        // why this is tested apart from the range above.
        const Section* section = image.section_of(address);
        if (!section)
            fail(Rule::reference_in_section, where,
                 field + " points to " + address_text(address) + ", in no section of the module");
        const char* holds = section->code() ? "code" : section->data() ? "data" : "neither code nor data";
        if (kind == Kind::code && !section->code())
            fail(Rule::routine_in_code, where,
                 field + " points to " + address_text(address) + " in section " + section->name + ", which holds " + holds +
                     ", not code");
        if (kind != Kind::code && !section->data())
            fail(Rule::record_in_data, where,
                 field + " points to " + address_text(address) + " in section " + section->name + ", which holds " + holds +
                     ", not data");
        if (kind == Kind::writable && !section->writable())
            fail(Rule::record_writable, where,
                 field + " points to " + address_text(address) + " in the read-only section " + section->name +
                     "; the simulator writes into this record");
        // The sum is taken in 64 bits, so a 32-bit address near the top of its range cannot wrap
        // round to a small one. For a section ending at 0x5000, a 24-byte record at 0x4FF0 would
        // end at 0x5008 and is refused, though its first byte lies inside.
        if (address + size > image.end_of(*section))
            fail(Rule::record_inside_section, where,
                 field + " points to a " + std::to_string(size) + "-byte record at " + address_text(address) +
                     " that runs past the end of section " + section->name);
        return *section;
    }

    // A routine reference: empty, or into code.
    void routine(const std::string& where, const std::string& field, Address32 address) const {
        // A routine's length is not known from the reference, so a size of 1 asks only that its
        // first byte lie in code. Zero passes, which makes every field checked this way optional.
        if (address) place(where, field, address, 1, Kind::code);
    }

    // A text reference: it ends inside its section and holds printable text.
    std::string text(const std::string& where, const std::string& field, Address32 address) const {
        // Only the first byte is placed here, as the length is still unknown; the scan below is
        // then held to what is left of the section.
        const Section& section = place(where, field, address, 1, Kind::data);
        const uint64_t room = image.end_of(section) - address;
        const auto* start = reinterpret_cast<const char*>(image.at(address, room).data());
        // The scan stops at the section's end or after 256 bytes, whichever is nearer. With 100
        // bytes left and no zero among them, length is 100, equal to room, and the text does not
        // end. With 5000 left and no zero in the first 256, length is 256 and the text is too
        // long. A text of 255 characters with its zero in byte 256 passes.
        const size_t length = strnlen(start, size_t(std::min<uint64_t>(room, 256)));
        // Tested before the 256 limit, because a text with exactly 256 bytes of room and no zero
        // meets both conditions and is to be reported as running out of its section.
        if (length == room)
            fail(Rule::text_ends, where, field + " at " + address_text(address) + " does not end within section " + section.name);
        if (length == 256) fail(Rule::text_length, where, field + " is longer than 255 characters");
        if (length == 0) fail(Rule::text_not_empty, where, field + " is an empty text");
        // The cast matters where char is signed: a byte of 0x80 or more would be negative and
        // count as below 0x20. With it, such bytes pass, and only 0x00-0x1F and 0x7F count as
        // control characters.
        for (size_t i = 0; i < length; ++i)
            if (static_cast<unsigned char>(start[i]) < 0x20 || start[i] == 0x7f)
                fail(Rule::text_printable, where,
                     field + " holds control character " + std::to_string(int(start[i])) + " at position " +
                         std::to_string(i + 1));
        return std::string(start, length);
    }

    // How many rows a list at `address` holds before its end row, the first
    // for which `last` holds; the end row must lie within the list's section.
    template <typename Row, typename Last>
    size_t rows(const std::string& where, const std::string& field, uint64_t address, Last last, Kind kind) const {
        // Placing one whole row first means room is at least 1 below. Even an empty list needs its
        // end row, so an address with less than a row left in its section is refused here.
        const Section& section = place(where, field, address, sizeof(Row), kind);
        // Whole rows only: with 10 bytes left, a list of 4-byte addresses has room for 2, and the
        // 2 bytes over are never read as part of a row.
        const uint64_t room = (image.end_of(section) - address) / sizeof(Row);
        // The index of the end row is also the number of rows before it, so a list that opens with
        // its end row gives 0. Callers may then read rows 0 to the result less one without placing
        // each again.
        for (uint64_t i = 0; i < room; ++i)
            if (last(read<Row>(address + i * sizeof(Row)))) return size_t(i);
        fail(Rule::list_ends, where,
             field + " at " + address_text(address) + " does not end within section " + section.name + " (" +
                 std::to_string(room) + " rows there, none of them the end row)");
    }

    // Gives an empty optional for a missing bitmap instead of failing, so that an icon's later
    // frames can be looked for without refusing the module.
    std::optional<Resource> find_bitmap(uint32_t id) const { return find_resource(image, resource_bitmap, id, resource_language); }

    // A bitmap resource: its size, or a failure naming the element.
    struct Size {
        int width, height;
    };
    // For bitmaps that must exist. The header is read for its size only after dib_fault has found
    // nothing to report, so the width and height returned come from a bitmap that passed that
    // test.
    Size bitmap(const std::string& where, uint32_t id) const {
        const std::optional<Resource> found = find_bitmap(id);
        if (!found)
            fail(Rule::bitmap_present, where,
                 "resource id " + id_text(id) + ": the module has no bitmap resource " + id_text(id) + " in language 1033");
        const std::string fault = dib_fault(found->bytes);
        if (!fault.empty()) fail(Rule::bitmap_sound, where, "bitmap " + id_text(id) + ": " + fault);
        const DibHeader info = dib_header(found->bytes);
        return {info.width, info.height};
    }
};

// ---- gauges ----------------------------------------------------------------

std::string point_text(Point point) {
    return std::string("(").append(std::to_string(point.x)) + ", " + std::to_string(point.y) + ")";
}

// The state of one gauge's walk, made afresh for each gauge, so numbering, seen and the background
// do not carry over. An element listed by two different gauges therefore escapes seen, but its
// owner field can match only one of their headers and element() refuses it under the other.
struct GaugeWalk {
    const Checker& check;
    uint64_t gauge;
    std::string name;
    std::set<uint64_t> seen;
    int count = 0;
    bool have_background = false;
    int bx = 0, by = 0, bw = 0, bh = 0;  // the background's box on the gauge

    // A point on the gauge lies on the background: from its top-left pixel
    // to its bottom-right one, both included.
    bool on_background(Point point) const {
        return point.x >= bx && point.y >= by && point.x < int64_t(bx) + bw && point.y < int64_t(by) + bh;
    }
    std::string background_text() const {
        return "the " + std::to_string(bw) + "x" + std::to_string(bh) + " background at " + point_text({bx, by});
    }

    // Calls element(), which calls back here for children, so the walk goes depth first: an
    // element, its children, then its next sibling. A child list may be empty; the top list may
    // not.
    void list(const std::string& where, const std::string& field, Address32 list, bool top) {
        const size_t entries = check.rows<Address32>(where, field, list, [](Address32 e) { return e == 0; }, Kind::data);
        if (top && entries == 0)
            check.fail(Rule::top_list_not_empty, where, field + " holds no element; a gauge's top list holds its background");
        for (size_t i = 0; i < entries; ++i) element(check.read<Address32>(list + i * sizeof(Address32)));
    }

    // Checks one element and everything below it. The running number taken here is its place in
    // drawing order across the whole gauge, children included, and appears in the messages.
    void element(Address32 address) {
        ++count;
        std::string where = name + ": element " + std::to_string(count);
        // Counting before anything is read also bounds the recursion: each level down takes a
        // number, so nesting cannot go deeper than 256 elements.
        if (count > 256) check.fail(Rule::elements_at_most, where, "more than 256 elements in one gauge");
        // The record's full size depends on its kind, which sits in the header. So the header
        // alone is placed first, then read, and the whole record is placed again below once the
        // kind has chosen the size.
        check.place(where, "reference", address, sizeof(ElementHeader32), Kind::writable);
        // An address met twice in one gauge is refused, whether it closes a loop or just stands in
        // two lists. Without this, a loop would run on until the limit of 256 and be reported as
        // too many elements.
        if (!seen.insert(address).second)
            check.fail(Rule::element_listed_once, where,
                       "element at " + address_text(address) + " is listed again (the element lists run in a cycle)");
        const ElementHeader32 element = check.read<ElementHeader32>(address);
        const char* kind = element.kind == element_static_image ? "image"
                           : element.kind == element_needle     ? "needle"
                           : element.kind == element_icon       ? "icon"
                                                                : nullptr;
        if (!kind)
            check.fail(Rule::element_kind, where,
                       "kind " + std::to_string(element.kind) + " is not one the bench draws (0 image, 1 needle, 4 icon)");
        where += std::string(" (") + kind + " " + id_text(element.resource_id) + ")";
        // kind is known to be one of the three by now, so the last branch stands for static images
        // alone.
        const size_t size = element.kind == element_needle ? sizeof(NeedleElement32)
                            : element.kind == element_icon ? sizeof(IconElement32)
                                                           : sizeof(StaticImageElement32);
        check.place(where, "record", address, size, Kind::writable);
        if (element.gauge != gauge)
            check.fail(Rule::element_owner, where,
                       "owning gauge points to " + address_text(element.gauge) + ", not to " + name + "'s header at " +
                           address_text(gauge));
        // The failure list is optional, and only its end row matters here: the count that rows
        // returns is dropped and the rows' contents are not judged.
        if (element.failures)
            check.rows<FailureRecord>(where, "failure list", element.failures, [](const FailureRecord& row) { return row.key == 0; },
                                      Kind::data);
        // For images and icons this is the bitmap's top-left corner; for needles the same field
        // holds the pivot, which is why needle() tests it by other rules.
        const Point at = element.position;
        if (element.kind == element_needle) {
            needle(where, check.read<NeedleElement32>(address));
        } else {
            const Checker::Size picture = check.bitmap(where, element.resource_id);
            if (element.kind == element_icon) icon(where, check.read<IconElement32>(address));
            // Either edge may hang over the gauge's origin, but the corner may not lie further out
            // than max_canvas, nor the right or bottom edge beyond it. The 64-bit sums keep a huge
            // position from overflowing into range.
            if (at.x < -max_canvas || at.y < -max_canvas || int64_t(at.x) + picture.width > max_canvas ||
                int64_t(at.y) + picture.height > max_canvas)
                check.fail(Rule::image_inside_canvas, where,
                           "position " + point_text(at) + " puts its " + std::to_string(picture.width) + "x" +
                               std::to_string(picture.height) + " bitmap outside the largest gauge the bench draws, " +
                               std::to_string(max_canvas) + "x" + std::to_string(max_canvas));
            // The first image or icon in drawing order becomes the background, and later ones
            // leave it alone. It is set after the canvas test, so its box has bounded numbers.
            if (!have_background) {
                have_background = true;
                bx = at.x, by = at.y, bw = picture.width, bh = picture.height;
            }
        }
        // Children come last, after the background is recorded, so a needle in the first image's
        // own child list already finds one.
        if (element.children) list(where, "child list", element.children, false);
    }

    void needle(const std::string& where, const NeedleElement32& needle) {
        const ElementHeader32& header = needle.header;
        // Has to come before the pivot test: until an image is seen, the background's width and
        // height are 0 and on_background would turn down every point with a misleading message.
        if (!have_background)
            check.fail(Rule::needle_after_background, where, "comes before any image; a gauge's first element is its background");
        const Checker::Size picture = check.bitmap(where, header.resource_id);
        const Point pivot = header.position, offset = header.pivot_offset;
        if (!on_background(pivot))
            check.fail(Rule::pivot_inside_background, where, "pivot " + point_text(pivot) + " lies outside " + background_text());
        // The offset is counted in the needle's own bitmap, not on the gauge: for a bitmap 12
        // wide, x may run from 0 to 11.
        if (offset.x < 0 || offset.y < 0 || offset.x >= picture.width || offset.y >= picture.height)
            check.fail(Rule::pivot_offset_inside_needle, where,
                       "pivot offset " + point_text(offset) + " lies outside its " + std::to_string(picture.width) + "x" +
                           std::to_string(picture.height) + " bitmap");
        check.routine(where, "value function", needle.value_function);
        if (needle.calibration_rows == 0)
            check.fail(Rule::calibration_has_rows, where, "calibration rows 0; a needle needs at least one row");
        const std::string field = "calibration table (" + std::to_string(needle.calibration_rows) + " rows)";
        // Widened before multiplying, since a row count near the 32-bit limit would wrap to a
        // small size and slip through the tests below.
        const uint64_t bytes = uint64_t(needle.calibration_rows) * sizeof(NonlinearityPoint);
        if (bytes > check.image.bytes.size())
            check.fail(Rule::calibration_fits_module, where, field + " is larger than the whole module");
        check.place(where, field, needle.calibration, bytes, Kind::data);
        for (uint32_t i = 0; i < needle.calibration_rows; ++i) {
            const auto row = check.read<NonlinearityPoint>(needle.calibration + uint64_t(i) * sizeof(NonlinearityPoint));
            const std::string at = "calibration row " + std::to_string(i + 1) + ": ";
            if (!std::isfinite(row.value))
                check.fail(Rule::calibration_finite, where,
                           at + "value " + std::to_string(row.value) + " is not a finite number");
            // A row's point is compared with the pivot in gauge coordinates. Equal points would
            // leave a vector of (0, 0) from pivot to point, which has no angle.
            if (row.point.x == pivot.x && row.point.y == pivot.y)
                check.fail(Rule::calibration_not_pivot, where,
                           at + "point " + point_text(row.point) + " is the pivot itself, which gives no direction");
        }
    }

    void icon(const std::string& where, const IconElement32& icon) {
        check.routine(where, "value function", icon.value_function);
        // The limit is tested before the loop, which would otherwise make a resource lookup for
        // each frame of any 32-bit count. Counts of 0 and 1 pass and leave the loop nothing to do.
        if (icon.frame_count > 256)
            check.fail(Rule::icon_frames_at_most, where, "frame count " + std::to_string(icon.frame_count) + " is more than 256");
        // Frame 0 is the element's own bitmap; a missing later frame is the
        // icon check's to report, one that exists must be sound.
        for (uint32_t frame = 1; frame < icon.frame_count; ++frame)
            if (check.find_bitmap(icon.header.resource_id + frame)) check.bitmap(where, icon.header.resource_id + frame);
    }

    // A gauge without a mouse list is accepted. Rows are numbered from 1 in messages, and the end
    // row is neither numbered nor checked.
    void mouse(const std::string& where, Address32 rows) {
        if (!rows) return;
        const size_t count =
            check.rows<MouseRect32>(where, "mouse list", rows, [](const MouseRect32& row) { return row.kind == mouse_end; }, Kind::data);
        for (size_t i = 0; i < count; ++i) {
            const auto row = check.read<MouseRect32>(rows + i * sizeof(MouseRect32));
            const std::string at = where + ": mouse row " + std::to_string(i + 1);
            if (row.kind > mouse_close)
                check.fail(Rule::mouse_kind, at, "kind " + std::to_string(row.kind) + " is not a mouse row kind (0 to 3)");
            const MouseBox& box = row.box;
            const std::string text = "box (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ") " +
                                     std::to_string(box.width) + "x" + std::to_string(box.height);
            // An area is clicked inside its box, which has pixels then; the
            // rows that open and close a list may leave theirs empty.
            const int least = row.kind == mouse_area ? 1 : 0;
            if (box.width < least || box.height < least)
                check.fail(Rule::mouse_box_positive, at,
                           text + (least ? " holds no pixel; an area is clicked inside its box" : " has a negative size"));
            // Each number is bounded by itself, so x + width stays at or below twice max_canvas.
            if (box.x < -max_canvas || box.y < -max_canvas || box.x > max_canvas || box.y > max_canvas ||
                box.width > max_canvas || box.height > max_canvas)
                check.fail(Rule::mouse_box_inside_canvas, at, text + " is not within " + std::to_string(max_canvas) + " pixels");
            check.routine(at, "handler", row.handler);
        }
    }

    // position is the gauge's 1-based place in Linkage, used only until the name is read. The
    // caller must have placed the gauge's header, and the name comes first because every later
    // message starts with it.
    void run(size_t position) {
        const GaugeHeader32 header = check.read<GaugeHeader32>(gauge);
        name = check.text("Linkage: gauge " + std::to_string(position), "name", header.name);
        for (Address32 routine : {header.query, header.initialize, header.update, header.draw, header.kill})
            check.routine(name, "lifecycle routine", routine);
        for (Address32 routine : {header.install, header.generate}) check.routine(name, "lifecycle routine", routine);
        list(name, "top element list", header.elements, true);
        mouse(name, header.mouse_rects);
    }
};

}  // namespace

std::span<const std::string_view> record_rules() { return rule_names; }

// Must pass before either export is read. The import table needs two rows, the service row and the
// end row. Of Linkage only the 24 bytes before the gauge list are asked for, since the list may be
// shorter than linkage_gauge_slots; validate_gauges measures it by its end row.
void validate_exports(const ImageView& image, const std::string& path, const ModuleRecords& records) {
    const Checker check{.image = image, .path = path};
    check.place("ImportTable", "record", records.import_table, 2 * sizeof(ImportRow32), Kind::writable);
    check.place("Linkage", "record", records.linkage, offsetof(ModuleLinkage32, gauges), Kind::data);
}

void validate_gauges(const ImageView& image, const std::string& path, uint64_t linkage_address) {
    const Checker check{.image = image, .path = path};
    // This copies the record with all its gauge slots, but only the fields ahead of them are used:
    // the slots may reach past the list's real end, so the gauges are read one by one below.
    const auto linkage = check.read<ModuleLinkage32>(linkage_address);
    check.routine("Linkage", "start routine", linkage.init);
    check.routine("Linkage", "stop routine", linkage.deinit);
    const uint64_t list = linkage_address + offsetof(ModuleLinkage32, gauges);
    const size_t count = check.rows<Address32>("Linkage", "gauge list", list, [](Address32 g) { return g == 0; }, Kind::data);
    if (count == 0) check.fail(Rule::gauge_list_not_empty, "Linkage", "gauge list holds no gauge; a module lists at least one");
    if (count > 256)
        check.fail(Rule::gauges_at_most, "Linkage", "gauge list holds " + std::to_string(count) + " gauges, more than 256");
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const Address32 gauge = check.read<Address32>(list + i * sizeof(Address32));
        check.place("Linkage", "gauge " + std::to_string(i + 1), gauge, sizeof(GaugeHeader32), Kind::writable);
        GaugeWalk walk{.check = check, .gauge = gauge, .name = {}, .seen = {}};
        walk.run(i + 1);
        // Names are compared exactly, case included. A gauge listed twice is caught here too,
        // since its second walk yields the same name.
        if (!names.insert(walk.name).second)
            check.fail(Rule::gauge_names_unique, "Linkage",
                       "gauge " + std::to_string(i + 1) + " is named \"" + walk.name + "\" like an earlier one");
    }
}

// The order is part of the contract: both exports found, their records placed, the import rows and
// module id recognised, and only then the gauges walked. The addresses are returned only if all of
// it held.
ModuleRecords check_module(const ImageView& image, const std::string& path) {
    auto refuse = [&](Rule rule, const std::string& what) { throw Refusal(rule_ids[size_t(rule)].id, path + ": " + what); };
    const ModuleRecords records{.import_table = find_export(image, "ImportTable", path), .linkage = find_export(image, "Linkage", path)};
    // When both exports are missing, the message names Linkage, because only a present Linkage
    // makes it name ImportTable.
    if (!records.import_table || !records.linkage)
        refuse(Rule::exports_present, std::string("does not export ") + (records.linkage ? "ImportTable" : "Linkage") +
                                          "; a gauge module exports both ImportTable and Linkage");
    validate_exports(image, path, records);
    const Checker check{.image = image, .path = path};
    const auto first = check.read<ImportRow32>(records.import_table);
    const auto end = check.read<ImportRow32>(records.import_table + sizeof(ImportRow32));
    // Exactly one service row is accepted: the second row has to be the end row already.
    if (first.service_id != panel_services_id || end.service_id != 0)
        refuse(Rule::import_table_rows, "ImportTable rows are not the panel-services row (0x0000000F) and the end row (0)");
    const auto linkage = check.read<ModuleLinkage32>(records.linkage);
    if (linkage.module_id != module_linkage_id)
        refuse(Rule::linkage_id, "Linkage has module id " + hex(linkage.module_id) + ", expected 0x13");
    validate_gauges(image, path, records.linkage);
    return records;
}

}  // namespace bench
