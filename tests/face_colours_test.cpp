// The colours of every face's numerals, words and marks, read from the module's
// bitmaps and compared with colours written out here, one table for all
// faces. Where the ink lies comes from the gauges' headers (their text boxes)
// or is written out here (numerals set at computed places, a few pixels of a
// mark or band).
// The ink in a box is its pixel that stands out most from the dial: the one
// the ink covers fully, whatever the antialiased pixels around it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using FaceColours = ModuleTest;

struct Ink {
    const char* what;
    std::vector<PixelRect> boxes;  // on the face picture; each holds this ink on the dial
    uint32_t colour;               // 0xRRGGBB
};

struct Face {
    uint32_t id;
    uint32_t dial;  // 0xRRGGBB, what the ink stands out from
    std::vector<Ink> inks;
};

int difference(uint32_t a, uint32_t b) {
    return std::max({std::abs(bench::red(a) - bench::red(b)), std::abs(bench::green(a) - bench::green(b)),
                     std::abs(bench::blue(a) - bench::blue(b))});
}

template <typename... Texts>
std::vector<PixelRect> boxes_of(const Texts&... lists) {
    std::vector<PixelRect> out;
    auto add = [&](const auto& list) {
        for (const DialText& t : list) out.push_back(t.box);
    };
    (add(lists), ...);
    return out;
}

// A tank caption's rows, across the middle of the face.
PixelRect caption_box(const tanks::Caption& c) { return {.left = 48, .top = c.top, .right = 108, .bottom = c.bottom}; }

std::vector<PixelRect> selector_labels() {
    std::vector<PixelRect> out;
    for (const fuel_selector::Setting& s : fuel_selector::settings) out.push_back(s.label.box);
    return out;
}

// The tank faces' numerals, 0 to 100 along the upper scale, then the lower one.
const std::vector<PixelRect> upper_numerals = {
    {32, 48, 37, 55}, {55, 26, 68, 34}, {81, 24, 94, 31}, {104, 42, 117, 49}, {105, 62, 126, 70}};
const std::vector<PixelRect> lower_numerals = {
    {30, 86, 36, 94}, {39, 106, 52, 114}, {61, 124, 74, 132}, {87, 123, 100, 130}, {103, 102, 123, 109}};

const std::vector<Face>& faces() {
    static const std::vector<Face> table = {
        {BMP_AIRSPEED_FACE, 0x131313,
         {{"numerals and captions",
           boxes_of(airspeed::outer_numerals, airspeed::inner_numerals, airspeed::captions), 0xfafafa},
          {"marks", {{13, 72, 19, 74}, {138, 83, 144, 85}, {63, 135, 65, 141}}, 0xfafafa}}},
        {BMP_FUEL0_FACE, 0x3a424a,
         {{"numerals 25 to 100", {{28, 46, 41, 54}, {81, 20, 94, 27}, {122, 64, 135, 71}, {92, 118, 113, 125}},
           0xffffff},
          {"numeral 0", {{32, 106, 38, 114}}, 0xfe2205},
          {"caption", {caption_box(tanks::main_caption)}, 0xffffff},
          {"band from 25 to 100", {{143, 77, 145, 79}, {77, 12, 79, 14}}, 0xffffff},
          {"band below 25", {{31, 124, 33, 126}}, 0xfe2205}}},
        {BMP_FUEL1_FACE, 0x3a424a,
         {{"numerals", [] {
               std::vector<PixelRect> both = upper_numerals;
               both.insert(both.end(), lower_numerals.begin(), lower_numerals.end());
               return both;
           }(), 0xffffff},
          {"captions", {caption_box(tanks::left_caption), caption_box(tanks::nose_caption)}, 0xffffff},
          {"bands from 25 to 100", {{77, 13, 79, 15}, {77, 142, 79, 144}}, 0xffffff},
          {"bands below 25", {{21, 45, 23, 47}, {21, 109, 23, 111}}, 0xb02a0b}}},
        {BMP_FUEL2_FACE, 0x3a424a,
         {{"numerals", upper_numerals, 0xffffff},
          {"caption", {caption_box(tanks::right_caption)}, 0xffffff},
          {"band from 25 to 100", {{77, 13, 79, 15}}, 0xffffff},
          {"band below 25", {{21, 45, 23, 47}}, 0xb02a0b}}},
        {BMP_OIL_FACE, 0x394149,
         {{"numerals and captions", boxes_of(oiltemp::numerals, oiltemp::captions), 0xdfe0e1},
          {"arc and marks", {{25, 72, 30, 84}, {127, 72, 131, 84}, {72, 25, 84, 29}}, 0xb4bbb5}}},
        {BMP_RAD_FACE, 0x3a424a,
         {{"numerals and captions", boxes_of(radtemp::numerals, radtemp::captions), 0xdfe0e1},
          {"arc and marks", {{129, 72, 133, 84}, {72, 23, 84, 27}}, 0xb4bbb5}}},
        {BMP_BRAKE_FACE, 0x1d1d25,
         {{"numerals and words",
           boxes_of(brake::main_numerals, std::vector<DialText>{brake::main_caption}, brake::port_texts,
                    brake::starb_texts),
           0xfdfdfd},
          {"BRAKES marks", {{31, 50, 33, 52}, {50, 31, 52, 33}, {75, 25, 77, 27}, {100, 31, 102, 33}, {119, 50, 121, 52}},
           0xfdfdfd},
          {"BRAKES arc", {{23, 69, 23, 73}}, 0x2d8628}}},
        {BMP_SELECTOR_PLATE, 0x2a3042, {{"labels", selector_labels(), 0xf2f8e4}}},
        {BMP_CONTENTS_FACE, 0x3a424a,
         {{"captions", boxes_of(std::vector<DialText>{vaskfuel::flight_caption, vaskfuel::ground_caption}), 0xf2f8e4},
          {"numerals",
           {{21, 60, 26, 66}, {36, 41, 46, 47}, {60, 30, 70, 36}, {86, 30, 96, 36}, {109, 41, 120, 47},
            {128, 60, 137, 66}, {55, 70, 58, 74}, {95, 70, 104, 74}},
           0xf2f8e4},
          {"band", {{77, 47, 79, 49}}, 0xf2f8e4}}},
        {BMP_CONTENTS_COVER, 0x292729, {{"lettering", {vaskfuel::plate_lettering.box}, 0xf2f8e4}}},
    };
    return table;
}

TEST_F(FaceColours, NumeralsWordsAndMarksAreInkedInTheirColours) {
    for (const Face& face : faces()) {
        const bench::Bitmap bitmap = picture(face.id);
        for (const Ink& ink : face.inks) {
            for (const PixelRect& box : ink.boxes) {
                SCOPED_TRACE(testing::Message() << "face " << hex(face.id) << ", " << ink.what << " in (" << box.left
                                                << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")");
                ASSERT_LT(box.right, bitmap.width);
                ASSERT_LT(box.bottom, bitmap.height);
                uint32_t fullest = face.dial;
                for (int y = box.top; y <= box.bottom; ++y)
                    for (int x = box.left; x <= box.right; ++x)
                        if (difference(bitmap.at(x, y), face.dial) > difference(fullest, face.dial))
                            fullest = bitmap.at(x, y);
                EXPECT_TRUE(near_colour(fullest, ink.colour, 6));
            }
        }
    }
}

}  // namespace
