// "fuel_selector": the fuel cock. A click on one of the six labels records that
// position and sends its key event; the lever icon shows the recorded position.
#include "gauges/fuel_selector.h"

#include <utility>

#include "gauges/record_builders.h"
#include "gauges/gauges.h"
#include "gauges/boundary.h"

double STDCALL selector_icon_cb(IconElement* lever);

namespace {

using fuel_selector::Position;
using fuel_selector::settings;

// The position last clicked; only the click handlers write it.
constinit uint32_t selector_position = fuel_selector::all;

// One handler per position: record it, send its event, ignore the answer.
template <Position position>
int32_t STDCALL selector_click(MousePoint*, uint32_t) {
    selector_position = position;
    host_send_event(settings[position].event, 0);
    return 0;
}

constexpr MouseHandler selector_click_all = selector_click<fuel_selector::all>;
constexpr MouseHandler selector_click_nose_right = selector_click<fuel_selector::nose_right>;
constexpr MouseHandler selector_click_main_right = selector_click<fuel_selector::main_right>;
constexpr MouseHandler selector_click_off = selector_click<fuel_selector::off>;
constexpr MouseHandler selector_click_main_left = selector_click<fuel_selector::main_left>;
constexpr MouseHandler selector_click_nose_left = selector_click<fuel_selector::nose_left>;

// By position, in the order of the settings table.
constexpr std::array<MouseHandler, fuel_selector::position_count> handlers{
    selector_click_all,       selector_click_nose_right, selector_click_main_right,
    selector_click_off,       selector_click_main_left,  selector_click_nose_left,
};

constexpr MouseRect click_area(Position position) {
    return {
        .kind = mouse_area,
        .box = settings[position].box,
        .cursor = fuel_selector::cursor,
        .help_id = 0,
        .mouse_flags = fuel_selector::mouse_flags,
        .event_id = 0,  // the handler sends the event
        .handler = handlers[position],
        .data = nullptr,
    };
}

template <size_t... row>
constexpr std::array<MouseRect, fuel_selector::position_count + 3> selector_mouse_list(std::index_sequence<row...>) {
    return {
        mouse_row(mouse_open, fuel_selector::help_id),
        click_area(fuel_selector::mouse_order[row])...,
        mouse_row(mouse_close),
        mouse_row(mouse_end),
    };
}

constinit std::array<MouseRect, fuel_selector::position_count + 3> selector_mouse_rects =
    selector_mouse_list(std::make_index_sequence<fuel_selector::position_count>{});

constinit IconElement selector_lever = {
    .header = {
        .kind = element_icon,
        .resource_id = BMP_SELECTOR_LEVER,
        .position = {0, 0},
        .previous_position = {0, 0},
        .pivot_offset = no_offset,
        .gauge = &fuel_selector_gauge,
        .previous = nullptr,
        .children = nullptr,
        .failures = nullptr,
        .image_flags = image_moving,
        .special_flags = 0,
        .reserved = 0,
    },
    .source = module_var(0),
    .word_a = 0,
    .switch_mode = fuel_selector::lever_switch_mode,
    .words_b = {},
    .frame_count = fuel_selector::position_count,
    .words_c = {},
    .value_function = selector_icon_cb,
};

constinit ElementHeader* selector_plate_children[] = {&selector_lever.header, nullptr};

constinit StaticImageElement selector_plate = static_image({
    .resource_id = BMP_SELECTOR_PLATE,
    .position = {0, 0},
    .gauge = &fuel_selector_gauge,
    .children = selector_plate_children,
    .failures = nullptr,
    .image_flags = image_back_plate,
});

constinit ElementHeader* selector_elements[] = {&selector_plate.header, nullptr};

}  // namespace

constinit GaugeHeader fuel_selector_gauge =
    gauge_header("fuel_selector", selector_elements, selector_mouse_rects.data());

// The lever frame: the position last clicked, whatever element asks.
double STDCALL selector_icon_cb(IconElement*) { return double(selector_position); }
