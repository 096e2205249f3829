// Joining the picture registry with the art files' draw functions.
#include "art/drawings.h"

#include <gtest/gtest.h>

namespace {

using art::DrawFunction;
using art::Picture;

art::Image one() { return art::Image{}; }
art::Image other() { return art::Image{}; }

// The third row repeats the first, so a list with one function each for 0x10 and 0x20 joins
// without faults.
constexpr pictures::Row rows[] = {
    {.id = 0x10, .name = "first", .size = {2, 2}, .bits = 8},
    {.id = 0x20, .name = "second", .size = {2, 2}, .bits = 8},
    {.id = 0x30, .name = "copy of first", .size = {2, 2}, .bits = 8, .same_as = 0x10},
};

TEST(Drawings, EveryDrawnRowTakesItsOneDrawingAndACopyItsSources) {
    // Listed in the opposite order to the rows, so a join by position instead of id would fail the
    // checks below.
    const DrawFunction drawings[] = {{0x20, other}, {0x10, one}};
    std::vector<std::string> faults;
    const std::vector<Picture> table = art::join(rows, drawings, faults);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].id, 0x10u);
    EXPECT_EQ(table[0].draw, one);
    EXPECT_EQ(table[1].draw, other);
    EXPECT_EQ(table[2].id, 0x30u);
    EXPECT_EQ(table[2].draw, one) << "a copy is drawn by its source's function";
}

TEST(Drawings, MissingTwiceAndExtraDrawingsAreEachNamed) {
    struct Case {
        const char* what;
        std::vector<DrawFunction> drawings;
        std::string fault;  // part of the one fault expected
    };
    // Each case breaks one rule and must give exactly one fault. In the last, 0x30 has a row, but
    // as a repeat: the function is refused while the row itself still takes the one for 0x10.
    const Case cases[] = {
        {"a row with no drawing", {{0x10, one}}, "0x0020 (second) has no draw function"},
        {"a row drawn twice", {{0x10, one}, {0x20, other}, {0x20, one}}, "0x0020 (second) has 2 draw functions"},
        {"a drawing of no row", {{0x10, one}, {0x20, other}, {0x40, one}}, "draws 0x0040"},
        {"a drawing of a copied row", {{0x10, one}, {0x20, other}, {0x30, other}}, "draws 0x0030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> faults;
        art::join(rows, c.drawings, faults);
        // An assertion, because faults[0] is read next.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

// Joins the real data directly, so mismatches become test failures instead of ending the process
// as pictures() would.
TEST(Drawings, RegistryAndArtFilesJoin) {
    std::vector<std::string> faults;
    const std::vector<Picture> table = art::join(pictures::rows, art::all_draw_functions(), faults);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    ASSERT_EQ(table.size(), pictures::rows.size());
    for (const Picture& p : table) EXPECT_NE(p.draw, nullptr) << p.name;
}

}  // namespace
