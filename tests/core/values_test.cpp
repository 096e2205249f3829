// Value sets as the designer writes and saves them, and the shipped moment in
// flight. Which of their tokens the built module reads is tested under Wine
// (tests/catalogue_module_test.cpp).
#include "bench/core/values.h"

#include <cmath>
#include <filesystem>

#include "bench/core/files.h"
#include "tests/core/errors_and_folders.h"

namespace {

TEST(ValueSets, ShippedFlightValuesAreTheFileAndAMomentInFlight) {
    const bench::ValueSet& flight = bench::flight_values();
    // The format accepts nan and inf, as the next test shows, so parsing alone does not prove the
    // shipped values finite.
    for (const auto& [token, value] : flight.values) EXPECT_TRUE(std::isfinite(value)) << token;
    // Token 416 is held in degrees Rankine: (75 + 273.15) × 1.8 = 626.67.
    EXPECT_NEAR(*flight.find(416), 626.67, 1e-9) << "written as 75 C";
    EXPECT_EQ(*flight.find(61), 130.0);
    for (uint32_t capacity : {290u, 292u, 298u, 384u}) EXPECT_GT(*flight.find(capacity), 0) << capacity;
    // The file beside the sources is what the bench carries.
    EXPECT_EQ(bench::read_file(BRENIK_SOURCE_DIR "/bench/flight.values", "values file"), bench::flight_values_text());
}

TEST(ValueSets, ReadCommentsBlankLinesUnitsAndLaterValuesWin) {
    const bench::ValueSet set =
        bench::parse_values("# heading\r\n\r\n61=130\r\n  416 = 75 C   # oil\n0x131=nan\n61=140\n77=-inf", "v.txt");
    // Five assignments leave four entries: the second 61 replaces the first one's value in place,
    // so 61 stays at index 0 with 140. The last line counts although no line end follows it.
    ASSERT_EQ(set.values.size(), 4u);
    EXPECT_EQ(set.values[0], (std::pair<uint32_t, double>{61, 140}));
    EXPECT_NEAR(set.values[1].second, 626.67, 1e-9);
    EXPECT_EQ(set.values[2].first, 305u);
    EXPECT_TRUE(std::isnan(set.values[2].second));
    EXPECT_EQ(set.values[3].second, -HUGE_VAL);
}

TEST(ValueSets, ErrorsNameTheSourceLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"61=130\n  61", "v.txt:2:3: write TOKEN=VALUE"},
        {"x=5", "v.txt:1:1: token \"x\" is not an integer (decimal or 0x-hex)"},
        {"0=5", "v.txt:1:1: token 0 is out of range: give 1 to 4294967295"},
        {"# c\n61= fast\r", "v.txt:2:5: value \"fast\" is not a number"},
        {"416=75 X", "v.txt:1:5: value \"75 X\": unit \"X\""},
        {"61=", "v.txt:1:4: value \"\" is not a number"},
        {"61=1e999", "v.txt:1:4: value \"1e999\" is too large: numbers go up to 1.8e308, or write inf"},
        {"61=1\x01" "30", "v.txt:1:5: control character 0x01 is not text; remove it"},
        {"# \x01\n 61 = 1\r3", "v.txt:2:8: control character 0x0D is not text"},
        {"\xFF\xFE" "6\0" "1\0=\0" "5\0", "v.txt: is saved as UTF-16; save it as ANSI or UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_values(c.text, "v.txt"); }, c.says));
    }
}

// What editors add, a byte-order mark and a DOS end of file, is no part of
// the values; control characters in comments are never read.
TEST(ValueSets, ReadWhatEditorsAddAndCommentsWhateverTheyHold) {
    // The mark stands in a literal of its own because a hex escape takes in as many hex digits as
    // follow, and would swallow the 61.
    const bench::ValueSet set = bench::parse_values("\xEF\xBB\xBF" "61=130 # \x07\x01\r\n \t\n416=75 C\x1a\x1a", "v.txt");
    ASSERT_EQ(set.values.size(), 2u);
    EXPECT_EQ(set.values[0], (std::pair<uint32_t, double>{61, 130}));
    EXPECT_TRUE(throws_error([] { bench::parse_values(std::string("61=1\0", 5), "v.txt"); },
                             "v.txt:1:5: a NUL byte (0x00) is not text"));
}

TEST(ValueSets, SavedSetsReadBackExactlyAndAFailedSaveSaysWhere) {
    const TempFolder folder("values");
    bench::ValueSet set;
    // Values that a careless number format would lose: 130.1 has no exact binary form, -0.0 needs
    // its sign, 1e-300 needs an exponent, and infinity and the NaN added below need words of their
    // own.
    for (const auto& [token, value] : std::vector<std::pair<uint32_t, double>>{
             {61, 130.1}, {416, 491.67 + 75 * 1.8}, {77, -0.0}, {999, 1e-300}, {305, HUGE_VAL}})
        set.set(token, value);
    set.set(320, std::nan(""));
    const std::string path = folder.path + "/saved.values";
    bench::save_values(path, set, "saved by the test");
    const bench::ValueSet back = bench::load_values(path);
    ASSERT_EQ(back.values.size(), set.values.size());
    for (size_t i = 0; i < set.values.size(); ++i) {
        EXPECT_EQ(back.values[i].first, set.values[i].first);
        const double a = back.values[i].second, b = set.values[i].second;
        // Equality is exact, with no tolerance. NaN is unequal even to itself, so it needs its own
        // test, and -0.0 equals 0.0, so the sign is compared separately.
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << set.values[i].first;
        EXPECT_EQ(std::signbit(a), std::signbit(b)) << set.values[i].first;
    }
    const std::string text = bench::format_values(set, "saved by the test");
    EXPECT_TRUE(contains(text, "# saved by the test\n")) << text;
    // The comment gives the stored 626.67 back in Celsius, while a token such as 999 is labelled
    // by its number alone.
    EXPECT_TRUE(contains(text, "# oil temperature, degrees Rankine (75.00 C)")) << text;
    EXPECT_TRUE(contains(text, "# token 999")) << text;
    // Saving again replaces the file whole and leaves no temporary file.
    set.set(61, 99);
    bench::save_values(path, set, "");
    EXPECT_EQ(*bench::load_values(path).find(61), 99.0);
    // The iterator leaves out "." and "..", so the one entry counted is saved.values.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()), 1);

    // The parent folder does not exist, so saving fails at creating the file and loading at
    // reading it; both errors must begin with the path the caller gave.
    const std::string nowhere = folder.path + "/no-such-folder/x.values";
    EXPECT_TRUE(throws_error([&] { bench::save_values(nowhere, set, ""); }, nowhere + ": cannot create the file"));
    EXPECT_TRUE(throws_error([&] { bench::load_values(nowhere); }, nowhere + ": cannot read"));
    EXPECT_TRUE(throws_error([&] { bench::load_values(folder.path); }, folder.path + ": is a folder, not a values file"));
}

}  // namespace
