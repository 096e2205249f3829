// Filling words into lines, as the help and the install notes are printed:
// each line within the width, words kept whole and in order, runs of spaces
// taken as one.
#include "bench/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Fill, WordsFillLinesUpToTheWidthAndStayWhole) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* text;
        size_t width;
        Lines lines;
    } cases[] = {
        {"", 10, {""}},
        {"one two three", 13, {"one two three"}},
        {"one two three", 12, {"one two", "three"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 6, {"one", "two", "three"}},
        {"  one   two  ", 7, {"one two"}},
        {"a longerthanwidth b", 5, {"a", "longerthanwidth", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(bench::fill(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
}

}  // namespace
