// A GoogleTest program that ends badly on purpose, for cmake/run-test.sh's own
// test (runner_test.sh): each suite runs a passing case, then one that faults,
// ends the program early or hangs, then a case that never gets to run. Built
// but never run as a test itself. Choose a suite with --gtest_filter.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A pointer the compiler cannot see through, so that the read stays a read.
int* volatile bad_pointer = nullptr;

TEST(Passes, First) { EXPECT_EQ(1 + 1, 2); }
TEST(Passes, Second) { EXPECT_NE(1, 2); }

TEST(BadPointer, Passes) { EXPECT_EQ(1 + 1, 2); }
TEST(BadPointer, ReadsAddressZero) { EXPECT_EQ(*bad_pointer, 0); }
TEST(BadPointer, NeverRuns) { EXPECT_EQ(1, 1); }

TEST(ExitsEarly, Passes) { EXPECT_EQ(1 + 1, 2); }
TEST(ExitsEarly, EndsTheProgramWithStatusZero) { std::exit(0); }
TEST(ExitsEarly, NeverRuns) { EXPECT_EQ(1, 1); }

TEST(Hangs, Passes) { EXPECT_EQ(1 + 1, 2); }
TEST(Hangs, NeverReturns) {
    for (volatile bool forever = true; forever;) {
    }
}
TEST(Hangs, NeverRuns) { EXPECT_EQ(1, 1); }

}  // namespace
