// The mirrors of bench/core/records32.h laid out exactly as model/records.h's
// records in the 32-bit build, which is the layout modules are built with:
// the same size, every field at the same offset.
#include <cstddef>

#include "bench/core/records32.h"

namespace bench {
namespace {

// The comparison is made while compiling, so a mismatch stops the build and nothing is left to do
// at run time. #mirror and #record turn the arguments into text, so the message names the pair
// that differs.
#define SAME_SIZE(mirror, record) static_assert(sizeof(mirror) == sizeof(record), #mirror " is not the size of " #record)
// Equal sizes do not prove equal layouts: swapping two 4-byte fields leaves sizeof unchanged but
// moves both offsets. The field must have the same name in both records, and only its place is
// compared, not its type.
#define SAME_FIELD(mirror, record, field) \
    static_assert(offsetof(mirror, field) == offsetof(record, field), #mirror "." #field " is not where " #record " has it")

SAME_SIZE(MouseRect32, MouseRect);
SAME_FIELD(MouseRect32, MouseRect, kind);
SAME_FIELD(MouseRect32, MouseRect, box);
SAME_FIELD(MouseRect32, MouseRect, cursor);
SAME_FIELD(MouseRect32, MouseRect, help_id);
SAME_FIELD(MouseRect32, MouseRect, mouse_flags);
SAME_FIELD(MouseRect32, MouseRect, event_id);
// A function pointer takes 4 bytes in a 32-bit build and 8 in a 64-bit one, so the record's layout
// depends on the build's pointer width.
SAME_FIELD(MouseRect32, MouseRect, handler);
SAME_FIELD(MouseRect32, MouseRect, data);

// A field added to both records needs a line of its own here: the size check still passes when
// both grow alike, and the offset of a field not listed is not compared.
SAME_SIZE(ElementHeader32, ElementHeader);
SAME_FIELD(ElementHeader32, ElementHeader, kind);
SAME_FIELD(ElementHeader32, ElementHeader, resource_id);
SAME_FIELD(ElementHeader32, ElementHeader, position);
SAME_FIELD(ElementHeader32, ElementHeader, previous_position);
SAME_FIELD(ElementHeader32, ElementHeader, pivot_offset);
SAME_FIELD(ElementHeader32, ElementHeader, gauge);
SAME_FIELD(ElementHeader32, ElementHeader, previous);
SAME_FIELD(ElementHeader32, ElementHeader, children);
SAME_FIELD(ElementHeader32, ElementHeader, failures);
SAME_FIELD(ElementHeader32, ElementHeader, image_flags);
SAME_FIELD(ElementHeader32, ElementHeader, special_flags);
SAME_FIELD(ElementHeader32, ElementHeader, reserved);

SAME_SIZE(StaticImageElement32, StaticImageElement);
// Checks only where the header starts; the fields inside it are covered by the ElementHeader lines
// above.
SAME_FIELD(StaticImageElement32, StaticImageElement, header);
SAME_FIELD(StaticImageElement32, StaticImageElement, sim_words);

SAME_SIZE(NeedleElement32, NeedleElement);
SAME_FIELD(NeedleElement32, NeedleElement, header);
SAME_FIELD(NeedleElement32, NeedleElement, source);
// If this block were one word short in the mirror and a later one a word too long, the size would
// still match, but the fields between them would fail their offset checks.
SAME_FIELD(NeedleElement32, NeedleElement, sim_words_a);
SAME_FIELD(NeedleElement32, NeedleElement, calibration);
SAME_FIELD(NeedleElement32, NeedleElement, calibration_rows);
SAME_FIELD(NeedleElement32, NeedleElement, max_travel);
SAME_FIELD(NeedleElement32, NeedleElement, sim_words_b);
SAME_FIELD(NeedleElement32, NeedleElement, value_function);
SAME_FIELD(NeedleElement32, NeedleElement, sim_words_c);

SAME_SIZE(IconElement32, IconElement);
SAME_FIELD(IconElement32, IconElement, header);
SAME_FIELD(IconElement32, IconElement, source);
SAME_FIELD(IconElement32, IconElement, word_a);
SAME_FIELD(IconElement32, IconElement, switch_mode);
SAME_FIELD(IconElement32, IconElement, words_b);
SAME_FIELD(IconElement32, IconElement, frame_count);
SAME_FIELD(IconElement32, IconElement, words_c);
SAME_FIELD(IconElement32, IconElement, value_function);

SAME_SIZE(GaugeHeader32, GaugeHeader);
SAME_FIELD(GaugeHeader32, GaugeHeader, version);
SAME_FIELD(GaugeHeader32, GaugeHeader, name);
SAME_FIELD(GaugeHeader32, GaugeHeader, elements);
SAME_FIELD(GaugeHeader32, GaugeHeader, query);
SAME_FIELD(GaugeHeader32, GaugeHeader, install);
SAME_FIELD(GaugeHeader32, GaugeHeader, initialize);
SAME_FIELD(GaugeHeader32, GaugeHeader, update);
SAME_FIELD(GaugeHeader32, GaugeHeader, generate);
SAME_FIELD(GaugeHeader32, GaugeHeader, draw);
SAME_FIELD(GaugeHeader32, GaugeHeader, kill);
SAME_FIELD(GaugeHeader32, GaugeHeader, reserved);
SAME_FIELD(GaugeHeader32, GaugeHeader, default_size);
SAME_FIELD(GaugeHeader32, GaugeHeader, sim_words_a);
SAME_FIELD(GaugeHeader32, GaugeHeader, mouse_rects);
// For a field at the end of a record, the offset fixes where it starts and SAME_SIZE limits where
// it can end.
SAME_FIELD(GaugeHeader32, GaugeHeader, sim_words_b);

SAME_SIZE(ImportRow32, ImportRow);
SAME_FIELD(ImportRow32, ImportRow, service_id);
SAME_FIELD(ImportRow32, ImportRow, services);

SAME_SIZE(ModuleLinkage32, ModuleLinkage);
SAME_FIELD(ModuleLinkage32, ModuleLinkage, module_id);
SAME_FIELD(ModuleLinkage32, ModuleLinkage, init);
SAME_FIELD(ModuleLinkage32, ModuleLinkage, deinit);
SAME_FIELD(ModuleLinkage32, ModuleLinkage, reserved);
SAME_FIELD(ModuleLinkage32, ModuleLinkage, gauges);

#undef SAME_SIZE
#undef SAME_FIELD

}  // namespace
}  // namespace bench
